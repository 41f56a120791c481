#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/auth.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kelvora {

class ApiConfigNotifier;
class AuthRepository;

// Progress and messages of the sign-in flows, for the sign-in screen.
struct AuthState {
    bool isLoading = false;
    std::optional<QString> error;
    std::optional<QString> successMessage;
    // The reply of the last successful sign-in or verified sign-up.
    std::optional<LoginResponseDto> authData;
    // The account a sign-up code or a reset code was sent for.
    std::optional<QString> pendingEmail;
    std::optional<QString> pendingSubdomain;

    friend bool operator==(const AuthState&, const AuthState&) = default;
};

// The one place where a user becomes signed in or signed out. Every flow but logout starts by setting
// isLoading and clearing both messages, ends by clearing isLoading, reports a failure in `error` and
// returns whether it worked. Once disposed, a flow that was waiting for the server changes nothing more
// and returns false.
class AuthNotifier : public StateNotifier<AuthState> {
    Q_OBJECT
public:
    AuthNotifier(AuthRepository& repository, ApiConfigNotifier& apiConfig, ProviderContainer& container);

    QCoro::Task<bool> login(LoginRequestDto request);
    QCoro::Task<bool> signup(SignupRequestDto request);
    QCoro::Task<bool> verifyOtp(QString otp);
    QCoro::Task<bool> resendOtp();
    QCoro::Task<bool> forgotPassword(ForgotPasswordRequestDto request);
    QCoro::Task<bool> resetPassword(QString resetCode, QString newPassword);
    // Stops the heartbeat, discards the user's data, removes the stored sign-in and the token.
    QCoro::Task<void> logout();

    void clearMessages();
    void setError(const QString& message);

    static constexpr const char* otpSentMessage = "OTP sent successfully.";
    static constexpr const char* passwordResetMessage = "Password reset successfully.";

private:
    void startLoading();
    // Waits for a request of a flow. A refusal or an error is reported in `error` and gives nothing; a
    // reply is given while isLoading is still set, for the flow to write its own state. Nothing is
    // given once the notifier is gone.
    template <typename T>
    QCoro::Task<std::optional<T>> settle(QCoro::Task<Result<T>> request);
    // Ends a flow that signs the user in: keeps the reply and applies its session. False without one.
    bool signIn(const std::optional<LoginResponseDto>& reply);
    // Ends a flow that sent a code to an account: the account is held for the code's entry.
    template <typename T>
    QCoro::Task<bool> awaitCodeFor(QString email, QString subdomain, QCoro::Task<Result<T>> request);
    void saveAndApplySession(const LoginResponseDto& reply);

    AuthRepository& m_repository;
    ApiConfigNotifier& m_apiConfig;
    ProviderContainer& m_container;
};

extern const Provider<AuthNotifier> authProvider;

// The text of an unexpected error as the forms show it: its first "Exception: " removed.
QString errorText(const std::exception& error);

} // namespace kelvora
