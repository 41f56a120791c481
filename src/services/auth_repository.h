#pragma once

#include "core/result.h"
#include "models/auth.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

namespace kelvora {

// The sign-in family below /api/auth/. Every call answers with a Result: the server's refusals and the
// shared client's errors (5xx, time-out, no connection) become a Failure without a status. An
// unreadable reply is not caught: it reaches the caller as an exception.
class AuthRepository {
public:
    explicit AuthRepository(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<LoginResponseDto>> login(LoginRequestDto request);
    // Success carries the reply body as it came (null when there was none).
    QCoro::Task<Result<json>> signup(SignupRequestDto request);
    QCoro::Task<Result<LoginResponseDto>> verifySignupOtp(VerifyOtpRequestDto request);
    QCoro::Task<Result<json>> resendSignupOtp(ResendOtpRequestDto request);
    QCoro::Task<Result<json>> forgotPassword(ForgotPasswordRequestDto request);
    QCoro::Task<Result<json>> resetPassword(ResetPasswordRequestDto request);

    // The message of a reply that does not count as success: the body's `message` or `error` text, else
    // "Server error " and the status.
    static QString extractErrorMessage(const ApiResponse& response);
    // The message of an error of the shared client: the body's `message` or `error`, a text body cut to
    // 200 characters, the error's own message, else "Request failed (<status or unknown>)".
    static QString extractClientError(const ApiError& error);

private:
    QCoro::Task<ApiResponse> call(ApiPath path, json body);

    ApiClient& m_api;
};

inline const Provider<AuthRepository> authRepositoryProvider{
    QStringLiteral("authRepository"),
    [](Ref& ref) { return std::make_unique<AuthRepository>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
