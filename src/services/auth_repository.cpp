/*
 * Posts the sign-in family's requests and turns their replies into Results. Each public operation
 * sends through call(), hands the pending task to expectLoginReply or expectStatus, which judge
 * the status and read the body, and wraps that in guarded(), which turns the shared client's
 * errors into Failures. The text of a Failure comes from extractErrorMessage when a reply came
 * back normally and from extractClientError when an ApiError was thrown. Nothing is stored between
 * calls: whatever a sign-in yields goes back in its Result.
 */
#include "services/auth_repository.h"

#include <stdexcept>

namespace kelvora {

namespace {

// The server's `message`, else its `error`; nothing when both are absent or null. A value of another
// kind than text makes the body unreadable.
std::optional<QString> serverText(const json& body)
{
    try {
        if (auto message = strictOptText(body, "message"))
            return message;
        return strictOptText(body, "error");
    } catch (const JsonKindError& e) {
        // Thrown as a std::runtime_error because guarded() catches ApiError only, so it passes
        // through to the caller.
        throw std::runtime_error(std::string("The server's reply could not be read: ") + e.what());
    }
}

// JSON `null` counts as no body, so a 200 carrying it fails a sign-in before any field is read.
bool hasBody(const ApiResponse& response)
{
    return response.isJson ? !response.data.is_null() : !response.body.isEmpty();
}

// The body as it came: the decoded JSON, a text body as a JSON string, null when empty.
json bodyAsItCame(const ApiResponse& response)
{
    if (response.isJson)
        return response.data;
    if (response.body.isEmpty())
        return nullptr;
    // Built from a std::string, the value is a JSON string and nothing is parsed: the text 12
    // becomes "12", not a number.
    return json(response.body.toStdString());
}

// Takes the task by value, so it lives in this coroutine's frame until it finishes. An exception
// thrown inside it is kept by the task and comes out at the co_await, which is why that line has
// to stay inside the try.
template <class T>
QCoro::Task<Result<T>> guarded(QCoro::Task<Result<T>> task)
{
    try {
        Result<T> result = co_await task;
        co_return result;
    } catch (const ApiError& error) {
        // An unreadable body or a refused path is no error of the connection: it reaches the caller.
        if (error.kind() == ApiError::Kind::Unreadable || error.kind() == ApiError::Kind::Invalid)
            throw;
        co_return Failure(AuthRepository::extractClientError(error));
    }
}

QCoro::Task<Result<LoginResponseDto>> expectLoginReply(QCoro::Task<ApiResponse> call)
{
    const ApiResponse response = co_await call;
    // A 201 is a Failure here, unlike in signup.
    if (response.statusCode != 200 || !hasBody(response))
        co_return Failure(AuthRepository::extractErrorMessage(response));
    LoginResponseDto reply = LoginResponseDto::fromJson(response.data);
    co_return Success{reply};
}

// Only signup passes acceptCreated as true; the other operations take 200 alone.
QCoro::Task<Result<json>> expectStatus(QCoro::Task<ApiResponse> call, bool acceptCreated)
{
    const ApiResponse response = co_await call;
    if (response.statusCode == 200 || (acceptCreated && response.statusCode == 201)) {
        json body = bodyAsItCame(response);
        co_return Success{body};
    }
    co_return Failure(AuthRepository::extractErrorMessage(response));
}

} // namespace

QCoro::Task<ApiResponse> AuthRepository::call(ApiPath path, json body)
{
    ApiResponse response = co_await m_api.post(std::move(path), std::move(body));
    co_return response;
}

QCoro::Task<Result<LoginResponseDto>> AuthRepository::login(LoginRequestDto request)
{
    return guarded(expectLoginReply(call(ApiPath("/api/auth/login"), request.toJson())));
}

QCoro::Task<Result<json>> AuthRepository::signup(SignupRequestDto request)
{
    return guarded(expectStatus(call(ApiPath("/api/auth/signup"), request.toJson()), true));
}

QCoro::Task<Result<LoginResponseDto>> AuthRepository::verifySignupOtp(VerifyOtpRequestDto request)
{
    return guarded(expectLoginReply(call(ApiPath("/api/auth/verify-signup-otp"), request.toJson())));
}

QCoro::Task<Result<json>> AuthRepository::resendSignupOtp(ResendOtpRequestDto request)
{
    return guarded(expectStatus(call(ApiPath("/api/auth/resend-signup-otp"), request.toJson()), false));
}

QCoro::Task<Result<json>> AuthRepository::forgotPassword(ForgotPasswordRequestDto request)
{
    return guarded(expectStatus(call(ApiPath("/api/auth/forgot-password"), request.toJson()), false));
}

QCoro::Task<Result<json>> AuthRepository::resetPassword(ResetPasswordRequestDto request)
{
    return guarded(expectStatus(call(ApiPath("/api/auth/reset-password"), request.toJson()), false));
}

QString AuthRepository::extractErrorMessage(const ApiResponse& response)
{
    if (response.isJson && response.data.is_object()) {
        if (auto text = serverText(response.data))
            return *text;
    }
    return QStringLiteral("Server error %1").arg(response.statusCode);
}

// A JSON object without text ends at the error's own message or plain "Request failed". JSON of
// another kind, such as an array, skips both body branches and can reach the form with the status.
QString AuthRepository::extractClientError(const ApiError& error)
{
    if (const auto& response = error.response()) {
        if (response->isJson && response->data.is_object()) {
            if (auto text = serverText(response->data))
                return *text;
            if (!error.message().isEmpty())
                return error.message();
            return QStringLiteral("Request failed");
        }
        if (!response->isJson && !response->body.isEmpty()) {
            const QString text = response->text();
            if (text.size() <= 200)
                return text;
            // Cut at 200 characters, never inside a surrogate pair.
            qsizetype cut = 200;
            // With a pair at indexes 199 and 200, at(199) is its high half, so cut drops to 199
            // and the whole character goes.
            if (text.at(cut - 1).isHighSurrogate())
                --cut;
            return text.left(cut) + QStringLiteral("...");
        }
    }
    if (!error.message().isEmpty())
        return error.message();
    // A status of 0 is shown as "unknown".
    return QStringLiteral("Request failed (%1)")
        .arg(error.statusCode() ? QString::number(error.statusCode()) : QStringLiteral("unknown"));
}

} // namespace kelvora
