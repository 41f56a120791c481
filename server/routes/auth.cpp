// The sign-in family below /api/auth/: sign-in, token refresh, sign-up with an e-mailed code, a new
// code, forgotten and reset password, and the password change of a signed-in user.
// Errors are {"message": text}; the client shows that text as it is.
// Anybody may call these, so guessing is bounded: an account (known or not, alike) cannot sign in for a
// while after a few wrong passwords, nor an address after many; an unknown address costs a password
// hash as a known one does, so the time taken tells nothing; codes are bounded by OneTimeCodes.

#include "auth/account_store.h"
#include "auth/crypto.h"
#include "auth/one_time_codes.h"
#include "auth/token_service.h"
#include "core/document_store.h"
#include "core/log.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/store_records.h"

#include <QDateTime>

#include <algorithm>

namespace kelvora::server {

namespace {

// Counted in QString's UTF-16 units, on the text as typed, by sign-up, reset and change. Sign-in
// does not check it, so raising it leaves shorter existing passwords usable. The 6 is also written
// out in the three refusal messages, which must change along with it.
constexpr int kMinPasswordLength = 6;
// A record here stands for a sign-up still waiting for its code: it holds the form's fields and
// the password's hash. The tenant and its owner are created from it in verifySignupOtp, not
// before.
const QString kSignups = QStringLiteral("pending_signups");
const QString kResets = QStringLiteral("password_resets");

Response badBody()
{
    return Response::error(400, QStringLiteral("Invalid request body"));
}

// One answer for an unknown address, a wrong password, a sub-domain that is not the account's and
// an account whose tenant or profile is gone, so the reply does not tell which of them it was.
Response invalidCredentials()
{
    return Response::error(401, QStringLiteral("Invalid email or password"));
}

// Retry-After takes whole seconds, so the wait is rounded up: 1,500 ms gives (1500 + 999) / 1000 =
// 2. Rounded down, a client that waits exactly that long would come back too early.
Response tooMany(const QString& message, qint64 waitMs)
{
    Response refused = Response::error(429, message);
    refused.headers = {{"Retry-After", QByteArray::number((waitMs + 999) / 1000)}};
    return refused;
}

// A refused issue() gives no code and no remaining time, so the whole window is named as the wait,
// turned from seconds into milliseconds for tooMany. The hour in the text is fixed and does not
// follow the constant.
Response tooManyCodes()
{
    return tooMany(QStringLiteral("Too many codes were sent to this address. Please try again in an hour."),
                   OneTimeCodes::kIssueWindowSeconds * 1000);
}

// Used for sub-domains, which are looked up and compared in this form: " GreenLife " becomes
// "greenlife". Sign-in, forgotten password and reset take an empty result as "no sub-domain
// given".
QString lowerText(const json& body, const char* key)
{
    return textField(body, key).trimmed().toLower();
}

// The reply of a sign-in and of a verified sign-up: both tokens and the user's profile.
Response sessionReply(ServerContext& ctx, const json& tenant, const json& profile)
{
    // Each sign-in is a session of its own: its refresh tokens carry the session's id from one to the next.
    const auto account = ctx.accounts.account(textField(profile, "email"));
    // The members are filled by position, and the first five are texts, so a swapped pair would
    // still compile: user id, tenant id, e-mail, role, session id, then the session epoch. The
    // epoch is the account's at this moment, or 0 when the account is not found.
    const AuthUser user{textField(profile, "id"), textField(tenant, "id"), textField(profile, "email"),
                        textField(profile, "role"), randomToken(16),
                        account ? AccountStore::sessionEpoch(*account) : 0};
    // Both tokens are issued from the same user value and so belong to the same session. An
    // account that is not found counts as verified here.
    const json reply{
        {"accessToken", toStd(ctx.tokens.issueAccessToken(user))},
        {"refreshToken", toStd(ctx.tokens.issueRefreshToken(user))},
        {"email", toStd(user.email)},
        {"subdomain", toStd(textField(tenant, "subdomain"))},
        {"tenantId", toStd(user.tenantId)},
        {"userFullName", toStd(textField(profile, "fullName"))},
        {"role", toStd(user.role)},
        {"phone", toStd(textField(profile, "phone"))},
        {"pharmacyName", toStd(textField(tenant, "name"))},
        {"tenantKind", toStd(textField(tenant, "kind"))},
        {"isEmailVerified", !account || AccountStore::emailVerified(*account)},
    };
    return Response::ofJson(reply);
}

// The order matters: the throttles come before the password, so a blocked address costs no hash
// and even the right password is refused until the wait is over. The state of the tenant and
// profile is looked at only after the password matched.
Response login(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString email = AccountStore::normalizeEmail(textField(*body, "email"));
    const QString password = textField(*body, "password");
    const QString subdomain = lowerText(*body, "subdomain");
    if (email.isEmpty() || password.isEmpty())
        return Response::error(400, QStringLiteral("Email and password are required"));
    // The sub-domain is optional. An unknown one is answered before the throttles are touched, so
    // a mistyped sub-domain does not count as a failed sign-in.
    if (!subdomain.isEmpty() && !ctx.accounts.tenant(subdomain))
        return Response::error(404, QStringLiteral("Tenant not found"));

    Throttles& throttles = ctx.throttles;
    if (throttles.signInFailuresByPeer.isFull(request.peer))
        return tooMany(QStringLiteral("Too many failed sign-ins. Please try again in a minute."),
                       throttles.signInFailuresByPeer.waitMs(request.peer));
    if (throttles.signInFailures.isFull(email)) {
        const qint64 wait = throttles.signInFailures.waitMs(email);
        // Minutes are rounded up: 61,000 ms gives (61000 + 59999) / 60000 = 2. The lower bound of
        // 1 avoids "0 minutes" when the wait runs out between isFull and waitMs. Retry-After still
        // gets the unrounded wait.
        return tooMany(QStringLiteral("Too many failed sign-in attempts. Please try again in %1 minutes.")
                           .arg(std::max<qint64>(1, (wait + 59'999) / 60'000)),
                       wait);
    }
    const auto account = ctx.accounts.account(email);
    if (!account)
        verifyAgainstNothing(password);
    if (!account || !ctx.accounts.checkPassword(*account, password)) {
        // Unknown addresses are counted just like known ones; otherwise being locked out would
        // itself show that an account exists.
        throttles.signInFailures.count(email);
        throttles.signInFailuresByPeer.count(request.peer);
        logLine(QStringLiteral("[auth] failed sign-in for %1").arg(email));
        return invalidCredentials();
    }
    // Only the account's own count is cleared. The peer's count stays, so signing in to one
    // account does not wipe out the failures the same peer made on others.
    throttles.signInFailures.forget(email);
    // The plain password is at hand only during a request like this one, so an outdated hash can
    // be renewed only now that the password has proved right.
    if (needsRehash(textField(*account, "passwordHash")))
        ctx.accounts.setPassword(email, password);  // made with fewer iterations than hashes are now
    const QString tenantId = textField(*account, "tenantId");
    // A tenant's id is its sub-domain, as the calls in verifySignupOtp also assume, so the two can
    // be compared directly.
    if (!subdomain.isEmpty() && subdomain != tenantId)
        return invalidCredentials();
    const auto tenant = ctx.accounts.tenant(tenantId);
    const auto profile = ctx.accounts.user(tenantId, textField(*account, "userId"));
    if (!tenant || !profile)
        return invalidCredentials();
    // A profile without the member counts as active. The distinct 403 comes this late so that only
    // somebody who gave the right password learns that the account is disabled.
    if (!flagOf(*profile, "isActive", true))
        return Response::error(403, QStringLiteral("Account is disabled"));
    // The whole profile is written back with the new time, not just the one member. The reply is
    // made from the profile as it was read, which lacks only this time.
    json seen = *profile;
    seen["lastLoginAt"] = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    ctx.store.put(tenantId, QStringLiteral("users"), textField(seen, "id"), seen);
    logLine(QStringLiteral("[auth] %1 signed in to %2").arg(email, tenantId));
    return sessionReply(ctx, *tenant, *profile);
}

Response refresh(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString token = textField(*body, "refreshToken");
    if (token.isEmpty())
        return Response::error(400, QStringLiteral("refreshToken is required"));
    const auto owner = ctx.tokens.consumeRefreshToken(token);
    if (!owner)
        return Response::error(401, QStringLiteral("Invalid or expired refresh token"));
    // The token only tells whose session it is. The profile is read again, so a changed role or
    // e-mail reaches the new tokens, and a user disabled since sign-in stops here with the same
    // answer as for a bad token.
    const auto profile = ctx.accounts.user(owner->tenantId, owner->userId);
    if (!profile || !flagOf(*profile, "isActive", true))
        return Response::error(401, QStringLiteral("Invalid or expired refresh token"));
    const auto account = ctx.accounts.account(textField(*profile, "email"));
    // Keeps the session id of the token handed in, where sessionReply makes a new one.
    // changePassword picks out the session to keep by this id, so it must stay the same across
    // refreshes.
    const AuthUser user{owner->userId, owner->tenantId, textField(*profile, "email"), textField(*profile, "role"),
                        owner->sessionId, account ? AccountStore::sessionEpoch(*account) : 0};
    return Response::ofJson(json{{"accessToken", toStd(ctx.tokens.issueAccessToken(user))},
                                 {"refreshToken", toStd(ctx.tokens.issueRefreshToken(user))}});
}

// Creates neither tenant nor account: the checked fields are stored beside a one-time code, and
// verifySignupOtp builds both from them once the code comes back.
Response signup(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString pharmacyName = textField(*body, "pharmacyName").trimmed();
    const QString subdomain = lowerText(*body, "subdomain");
    const QString ownerName = textField(*body, "ownerName").trimmed();
    const QString email = AccountStore::normalizeEmail(textField(*body, "email"));
    const QString phone = textField(*body, "phone").trimmed();
    // Left untrimmed, unlike the other fields: spaces are part of a password, and sign-in also
    // takes it as typed.
    const QString password = textField(*body, "password");
    if (pharmacyName.isEmpty() || subdomain.isEmpty() || ownerName.isEmpty() || email.isEmpty() || phone.isEmpty()
        || password.isEmpty())
        return Response::error(400, QStringLiteral("All fields are required"));
    if (!AccountStore::isValidSubdomain(subdomain))
        return Response::error(400, QStringLiteral("Invalid subdomain"));
    if (!email.contains('@'))
        return Response::error(400, QStringLiteral("Invalid email address"));
    if (password.size() < kMinPasswordLength)
        return Response::error(400, QStringLiteral("Password must be at least 6 characters"));
    // An early refusal only. The pending sign-up reserves neither the sub-domain nor the address,
    // so verifySignupOtp asks both questions again.
    if (ctx.accounts.tenant(subdomain))
        return Response::error(409, QStringLiteral("Subdomain already taken"));
    if (ctx.accounts.account(email))
        return Response::error(409, QStringLiteral("Email already registered"));

    OneTimeCodes codes(ctx.store, kSignups);
    // The password is kept only as its hash while the sign-up waits. verifySignupOtp reads these
    // members by the same names, so a renamed one must change in both places.
    const std::optional<QString> code = codes.issue(email, json{{"pharmacyName", toStd(pharmacyName)},
                                                 {"subdomain", toStd(subdomain)},
                                                 {"ownerName", toStd(ownerName)},
                                                 {"phone", toStd(phone)},
                                                 {"passwordHash", toStd(hashPassword(password))}});
    if (!code)
        return tooManyCodes();
    ctx.sendCode(email, QStringLiteral("signup"), *code);
    return Response::message(QStringLiteral("Verification code sent to your email"), 201);
}

Response verifySignupOtp(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString email = AccountStore::normalizeEmail(textField(*body, "email"));
    const QString subdomain = lowerText(*body, "subdomain");
    const QString otp = textField(*body, "otp").trimmed();
    OneTimeCodes codes(ctx.store, kSignups);
    const auto pending = codes.pending(email);
    // The sub-domain is compared before the code is checked. A missing sign-up, another sub-domain
    // and a wrong code all get the same text.
    if (!pending || textField(pending->at("data"), "subdomain") != subdomain)
        return Response::error(400, QStringLiteral("Invalid or expired OTP"));
    const auto record = codes.check(email, otp);
    if (!record)
        return Response::error(400, QStringLiteral("Invalid or expired OTP"));

    // A reference into the record, which therefore has to live until the transaction below has
    // read it.
    const json& data = record->at("data");
    // Somebody may have taken the sub-domain or the address while the code was on its way.
    if (ctx.accounts.tenant(subdomain))
        return Response::error(409, QStringLiteral("Subdomain already taken"));
    if (ctx.accounts.account(email))
        return Response::error(409, QStringLiteral("Email already registered"));
    // Tenant, owner and the used code's removal go together. Were they separate, a failure in
    // between could leave a tenant nobody can sign in to, its sub-domain taken for the next try.
    const auto [tenant, profile] = ctx.store.transaction([&] {
        json newTenant = ctx.accounts.createTenant(subdomain, textField(data, "pharmacyName"), QStringLiteral("pharmacy"));
        AccountStore::NewUser owner;
        owner.fullName = textField(data, "ownerName");
        owner.email = email;
        owner.phone = textField(data, "phone");
        owner.role = QStringLiteral("TenantAdmin");
        // Already hashed in signup, so it is handed over as it is; hashing it again would make the
        // chosen password fail.
        owner.passwordHash = textField(data, "passwordHash");
        json newProfile = ctx.accounts.createUser(subdomain, owner);
        codes.remove(email);
        return std::pair{newTenant, newProfile};
    });
    logLine(QStringLiteral("[auth] new tenant %1 registered by %2").arg(subdomain, email));
    return sessionReply(ctx, tenant, profile);
}

Response resendSignupOtp(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString email = AccountStore::normalizeEmail(textField(*body, "email"));
    const QString subdomain = lowerText(*body, "subdomain");
    OneTimeCodes codes(ctx.store, kSignups);
    const auto pending = codes.pending(email);
    if (!pending || textField(pending->at("data"), "subdomain") != subdomain)
        return Response::error(404, QStringLiteral("No pending sign-up for this email"));
    // Issues a new code over the data already stored, so the user does not have to fill in the
    // form or choose a password again.
    const std::optional<QString> code = codes.issue(email, pending->at("data"));
    if (!code)
        return tooManyCodes();
    ctx.sendCode(email, QStringLiteral("signup"), *code);
    return Response::message(QStringLiteral("OTP sent successfully"));
}

Response forgotPassword(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString email = AccountStore::normalizeEmail(textField(*body, "email"));
    const QString subdomain = lowerText(*body, "subdomain");
    if (email.isEmpty())
        return Response::error(400, QStringLiteral("Email is required"));
    if (!subdomain.isEmpty() && !ctx.accounts.tenant(subdomain))
        return Response::error(404, QStringLiteral("Tenant not found"));
    // The same answer whether or not the address has an account, so that the form cannot be used to find
    // out who has one.
    const auto account = ctx.accounts.account(email);
    // An account of another tenant than the one named gets no code, yet the reply is the same as
    // for a match.
    if (account && (subdomain.isEmpty() || textField(*account, "tenantId") == subdomain)) {
        OneTimeCodes codes(ctx.store, kResets);
        // Past the codes' limit nothing is sent, and the answer stays the same.
        if (const std::optional<QString> code = codes.issue(email, json::object()))
            ctx.sendCode(email, QStringLiteral("password reset"), *code);
    }
    return Response::message(QStringLiteral("If the account exists, a reset code has been sent to the email"));
}

Response resetPassword(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString email = AccountStore::normalizeEmail(textField(*body, "email"));
    const QString subdomain = lowerText(*body, "subdomain");
    const QString resetCode = textField(*body, "resetCode");
    const QString newPassword = textField(*body, "newPassword");
    // Checked before the code, so a password that is too short is refused without trying the reset
    // code.
    if (newPassword.size() < kMinPasswordLength)
        return Response::error(400, QStringLiteral("Password must be at least 6 characters"));
    const auto account = ctx.accounts.account(email);
    if (!account || (!subdomain.isEmpty() && textField(*account, "tenantId") != subdomain))
        return Response::error(400, QStringLiteral("Invalid or expired reset code"));
    OneTimeCodes codes(ctx.store, kResets);
    if (!codes.check(email, resetCode))
        return Response::error(400, QStringLiteral("Invalid or expired reset code"));
    // One transaction, so that a new password is never stored while the old sessions and refresh
    // tokens live on, nor the code used up without the password changing.
    ctx.store.transaction([&] {
        ctx.accounts.setPassword(email, newPassword);
        ctx.accounts.markEmailVerified(email);  // the code reached the mailbox
        codes.remove(email);
        // Whoever knew the old password is signed out at once.
        ctx.accounts.endSessions(email);
        // Refresh tokens are found by user id, while the password and the sessions go by e-mail.
        // Without a session id, as here, no session is spared.
        ctx.tokens.revokeRefreshTokens(textField(*account, "userId"));
    });
    logLine(QStringLiteral("[auth] password reset for %1").arg(email));
    return Response::message(QStringLiteral("Password reset successfully"));
}

Response changePassword(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return badBody();
    const QString currentPassword = textField(*body, "currentPassword");
    const QString newPassword = textField(*body, "newPassword");
    if (currentPassword.isEmpty() || newPassword.isEmpty())
        return Response::error(400, QStringLiteral("Current and new password are required"));
    // request.user is read without a check, which relies on the route being registered with
    // Access::Tenant.
    const auto profile = ctx.accounts.user(request.tenantId(), request.user->userId);
    // The account is found through the profile's present e-mail, not the one in the token, which
    // may be older.
    const auto account = profile ? ctx.accounts.account(textField(*profile, "email")) : std::nullopt;
    if (!account)
        return Response::error(401, QStringLiteral("Unauthorized"));
    if (!ctx.accounts.checkPassword(*account, currentPassword))
        return Response::error(401, QStringLiteral("Current password is incorrect"));
    if (newPassword.size() < kMinPasswordLength)
        return Response::error(400, QStringLiteral("Password must be at least 6 characters"));
    ctx.store.transaction([&] {
        ctx.accounts.setPassword(textField(*account, "email"), newPassword);
        // The user's other sign-ins end at once; this one goes on.
        ctx.accounts.endSessions(textField(*account, "email"), request.user->sessionId);
        ctx.tokens.revokeRefreshTokens(request.user->userId, request.user->sessionId);
    });
    return Response::message(QStringLiteral("Password changed successfully"));
}

void registerAuthRoutes(ServerContext& ctx)
{
    // Turns a function that takes the context into a handler of the request alone. The function
    // pointer is captured by value because the parameter is gone once bind returns; the context is
    // held by reference and must outlive the routes.
    auto bind = [&ctx](Response (*handler)(ServerContext&, Request&)) {
        return [&ctx, handler](Request& request) { return handler(ctx, request); };
    };
    const auto post = [&ctx](const char* path, Access access, RecordShape members, auto handler) {
        ctx.router.post(QString::fromLatin1(path), access, BodyRule::record(members), std::move(handler));
    };
    post("/api/auth/login", Access::Public, kSignInMembers, bind(login));
    post("/api/auth/refresh", Access::Public, kTokenRefreshMembers, bind(refresh));
    post("/api/auth/signup", Access::Public, kSignUpMembers, bind(signup));
    post("/api/auth/verify-signup-otp", Access::Public, kSignUpCodeMembers, bind(verifySignupOtp));
    post("/api/auth/resend-signup-otp", Access::Public, kAddressMembers, bind(resendSignupOtp));
    post("/api/auth/forgot-password", Access::Public, kAddressMembers, bind(forgotPassword));
    post("/api/auth/reset-password", Access::Public, kPasswordResetMembers, bind(resetPassword));
    // The one route here that needs a signed-in user. The others serve callers who may have no
    // valid access token yet, refresh included.
    post("/api/auth/change-password", Access::Tenant, kPasswordChangeMembers, bind(changePassword));
}

}  // namespace

// The last argument is the place of a demo seeding function; this family has none.
KELVORA_ROUTE_FAMILY(auth, registerAuthRoutes, nullptr)

}  // namespace kelvora::server
