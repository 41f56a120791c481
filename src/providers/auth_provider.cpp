/*
 * Runs sign-in, sign-up, code and password requests as coroutines and publishes their progress as
 * AuthState. A request marks the state as loading, then settle() turns its outcome into a value or
 * an error text, and the caller completes the state on success. Sign-up and a forgotten password
 * leave a pending email and subdomain, which the code and reset calls need. A reply that signs the
 * user in is stored as a session and applied to the server configuration; logout takes both back.
 */
#include "providers/auth_provider.h"
#include "core/guarded.h"

#include "config/api_config_notifier.h"
#include "providers/api_config_provider.h"
#include "providers/navigation_provider.h"
#include "providers/session_service_provider.h"
#include "services/auth_repository.h"
#include "services/heartbeat_service.h"

#include <QtDebug>

namespace kelvora {

const Provider<AuthNotifier> authProvider{QStringLiteral("auth"), [](Ref& ref) {
                                              return std::make_unique<AuthNotifier>(ref.watch(authRepositoryProvider),
                                                                                    ref.watch(apiConfigProvider),
                                                                                    ref.container());
                                          }};

// Takes the first "Exception: " (11 characters) out of the text, so "Exception: No connection" is
// shown as "No connection".
QString errorText(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

AuthNotifier::AuthNotifier(AuthRepository& repository, ApiConfigNotifier& apiConfig, ProviderContainer& container)
    : m_repository(repository), m_apiConfig(apiConfig), m_container(container)
{
}

void AuthNotifier::clearMessages()
{
    update([&](AuthState& s) {
        s.error.reset();
        s.successMessage.reset();
    });
}

void AuthNotifier::setError(const QString& message)
{
    update([&](AuthState& s) {
        s.isLoading = false;
        s.error = message;
    });
}

void AuthNotifier::startLoading()
{
    update([&](AuthState& s) {
        s.isLoading = true;
        s.error.reset();
        s.successMessage.reset();
    });
}

void AuthNotifier::saveAndApplySession(const LoginResponseDto& reply)
{
    // One copy serves both the stored session and setAuthenticated(), so the token is stored and
    // used with the same server.
    const QString baseUrl = m_apiConfig.state().baseUrl;
    StoredSession stored;
    stored.accessToken = reply.accessToken;
    stored.refreshToken = reply.refreshToken;
    stored.email = reply.email;
    stored.subdomain = reply.subdomain;
    stored.tenantId = reply.tenantId;
    stored.userFullName = reply.userFullName;
    stored.role = reply.role;
    stored.phone = reply.phone;
    stored.pharmacyName = reply.pharmacyName;
    stored.baseUrl = baseUrl;
    m_container.read(sessionServiceProvider).saveSession(stored);
    // Nothing of the previous user reaches the new one.
    m_container.discard(Lifetime::signedIn);
    m_container.read(navigationIndexProvider).setState(NavigationIndex::dashboard);
    // Comes last, so the session is stored and the dashboard selected before the configuration is
    // told that the user is signed in.
    m_apiConfig.setAuthenticated(baseUrl, reply.accessToken);
}

// Returns the reply's value, or nothing after a failure, an exception or the end of this notifier.
// On success isLoading stays true for the caller to clear; on an error setError() clears it.
template <typename T>
QCoro::Task<std::optional<T>> AuthNotifier::settle(QCoro::Task<Result<T>> request)
{
    Guarded<AuthNotifier> self(this);
    std::optional<T> reply;
    try {
        Result<T> result = co_await std::move(request);
        // The notifier may be destroyed while the request is out, so no member is touched before
        // this check; the empty reply makes the callers return without touching them either.
        if (!self)
            co_return reply;
        if (result.isFailure())
            setError(result.failure().message);
        else
            reply = result.data();
    } catch (const std::exception& error) {
        if (self)
            setError(errorText(error));
    }
    co_return reply;
}

bool AuthNotifier::signIn(const std::optional<LoginResponseDto>& reply)
{
    if (!reply)
        return false;
    update([&](AuthState& s) {
        s.isLoading = false;
        s.authData = *reply;
    });
    saveAndApplySession(*reply);
    return true;
}

template <typename T>
QCoro::Task<bool> AuthNotifier::awaitCodeFor(QString email, QString subdomain, QCoro::Task<Result<T>> request)
{
    // The reply's content is dropped: only its arrival matters. The pending pair is set after
    // success alone, so a failed request leaves an earlier pair in place.
    if (!co_await settle(std::move(request)))
        co_return false;
    update([&](AuthState& s) {
        s.isLoading = false;
        s.pendingEmail = email;
        s.pendingSubdomain = subdomain;
    });
    co_return true;
}

QCoro::Task<bool> AuthNotifier::login(LoginRequestDto request)
{
    startLoading();
    if (!signIn(co_await settle(m_repository.login(std::move(request)))))
        co_return false;
    // The heartbeat starts with a sign-in; a failure there does not undo it.
    try {
        m_container.read(heartbeatServiceProvider).start();
    } catch (const std::exception& error) {
        qWarning().noquote() << "[AUTH] Heartbeat not started:" << error.what();
    }
    co_return true;
}

QCoro::Task<bool> AuthNotifier::signup(SignupRequestDto request)
{
    startLoading();
    // Copied before the request is moved into the repository call, which may leave its strings
    // empty.
    const QString email = request.email;
    const QString subdomain = request.subdomain;
    co_return co_await awaitCodeFor(email, subdomain, m_repository.signup(std::move(request)));
}

QCoro::Task<bool> AuthNotifier::verifyOtp(QString otp)
{
    // Without a pending pair it returns false at once: no request goes out and the state, error
    // included, stays as it was.
    if (!state().pendingEmail || !state().pendingSubdomain)
        co_return false;
    VerifyOtpRequestDto request{*state().pendingEmail, *state().pendingSubdomain, otp};
    startLoading();
    co_return signIn(co_await settle(m_repository.verifySignupOtp(std::move(request))));
}

QCoro::Task<bool> AuthNotifier::resendOtp()
{
    if (!state().pendingEmail || !state().pendingSubdomain)
        co_return false;
    ResendOtpRequestDto request{*state().pendingEmail, *state().pendingSubdomain};
    startLoading();
    if (!co_await settle(m_repository.resendSignupOtp(std::move(request))))
        co_return false;
    update([&](AuthState& s) {
        s.isLoading = false;
        s.successMessage = QString::fromLatin1(otpSentMessage);
    });
    co_return true;
}

QCoro::Task<bool> AuthNotifier::forgotPassword(ForgotPasswordRequestDto request)
{
    startLoading();
    const QString email = request.email;
    const QString subdomain = request.subdomain;
    co_return co_await awaitCodeFor(email, subdomain, m_repository.forgotPassword(std::move(request)));
}

QCoro::Task<bool> AuthNotifier::resetPassword(QString resetCode, QString newPassword)
{
    if (!state().pendingEmail || !state().pendingSubdomain)
        co_return false;
    ResetPasswordRequestDto request{*state().pendingEmail, *state().pendingSubdomain, resetCode, newPassword};
    startLoading();
    if (!co_await settle(m_repository.resetPassword(std::move(request))))
        co_return false;
    // Clearing the pending pair ends the reset: another call returns false until a new code
    // request succeeds. A failed attempt keeps the pair, so the user can try another code.
    update([&](AuthState& s) {
        s.isLoading = false;
        s.successMessage = QString::fromLatin1(passwordResetMessage);
        s.pendingEmail.reset();
        s.pendingSubdomain.reset();
    });
    co_return true;
}

QCoro::Task<void> AuthNotifier::logout()
{
    // Everything here is synchronous: the stored sign-in is removed before the token leaves the server
    // configuration, and the root view switches to the sign-in screen with the last step.
    Guarded<AuthNotifier> self(this);
    // Taken as locals because the discard below may destroy this notifier; the later steps then no
    // longer read its members.
    ProviderContainer& container = m_container;
    ApiConfigNotifier& apiConfig = m_apiConfig;
    // The check keeps logout from creating a heartbeat service only to stop it.
    if (container.exists(heartbeatServiceProvider))
        container.read(heartbeatServiceProvider).stop();
    container.discard(Lifetime::signedIn);
    container.read(sessionServiceProvider).clearSession();
    apiConfig.clearAuth();
    if (self)
        setState(AuthState{});
    co_return;
}

} // namespace kelvora
