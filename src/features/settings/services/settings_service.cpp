/*
 * Turns the REST calls of the settings area into Result values. The writes share one path: each
 * builds its JSON body, starts the request and passes the running task to write(), which maps the
 * reply or the error. The two reads check the status and the shape of the body themselves before
 * parsing it. Failure texts differ accordingly: a refused write prefers the server's own message,
 * while a refused read uses a fixed text.
 */
#include "features/settings/services/settings_service.h"

#include "services/api_client.h"

namespace kelvora {
namespace {

const QString kNetworkError = QStringLiteral("Network error");

// Uses the error's own text; an empty one is replaced so that the user does not get a blank
// message.
Failure transportFailure(const ApiError& e)
{
    return Failure(e.message().isEmpty() ? kNetworkError : e.message());
}

// A write refused with a reply: the server's `message`, else the operation's own text.
Failure writeFailure(const ApiResponse& r, const QString& text)
{
    return Failure(readOptAnyText(r.data, "message").value_or(text), r.statusCode);
}

// An ApiError may still carry a reply, and its `message` then says more than the transport text.
// Without a reply, or with one that has no message, transportFailure() decides.
Failure writeError(const ApiError& e)
{
    if (e.response())
        if (auto message = readOptAnyText(e.response()->data, "message"))
            return Failure(*message);
    return transportFailure(e);
}

// Both parameters are taken by value because the coroutine's frame outlives the caller's
// expression; a reference to a temporary text would dangle after the first suspension.
QCoro::Task<Result<void>> write(QCoro::Task<ApiResponse> call, QString failureText)
{
    try {
        // An ApiError raised inside the call surfaces at this co_await, so it has to sit within
        // the try.
        const ApiResponse r = co_await std::move(call);
        if (r.statusCode != 200)
            co_return writeFailure(r, failureText);
        co_return Success{};
    } catch (const ApiError& e) {
        co_return writeError(e);
    }
}

} // namespace

// A 200 reply whose body is not an object also becomes a Failure and still carries status 200, so
// callers must go by the Result and not by the code.
QCoro::Task<Result<StoreSettingsResponse>> SettingsService::getStoreSettings()
{
    const QString failure = QStringLiteral("Failed to load store settings");
    try {
        const ApiResponse r = co_await m_api.get("/api/store-settings");
        // A body that is not an object (empty, or some other reply) cannot be the settings.
        if (r.statusCode != 200 || !r.data.is_object())
            co_return Failure(failure, r.statusCode);
        StoreSettingsResponse settings = StoreSettingsResponse::fromJson(r.data);
        co_return Success{settings};
    } catch (const ApiError& e) {
        co_return transportFailure(e);
    }
}

QCoro::Task<Result<void>> SettingsService::updateStoreSettings(UpdateStoreSettingsRequest request)
{
    json body = request.toJson();
    co_return co_await write(m_api.put("/api/store-settings", std::move(body)),
                             QStringLiteral("Failed to update settings"));
}

// An empty array is a valid answer and gives Success with an empty list; a body that is no array
// is a Failure.
QCoro::Task<Result<std::vector<StaffResponse>>> SettingsService::getStaffList()
{
    const QString failure = QStringLiteral("Failed to load staff");
    try {
        const ApiResponse r = co_await m_api.get("/api/users");
        if (r.statusCode != 200 || !r.data.is_array())
            co_return Failure(failure, r.statusCode);
        std::vector<StaffResponse> staff;
        staff.reserve(r.data.size());
        for (const auto& item : r.data)
            staff.push_back(StaffResponse::fromJson(item));
        co_return Success{staff};
    } catch (const ApiError& e) {
        co_return transportFailure(e);
    }
}

QCoro::Task<Result<void>> SettingsService::createStaff(CreateStaffRequest request)
{
    json body = request.toJson();
    co_return co_await write(m_api.post("/api/users", std::move(body)), QStringLiteral("Failed to create staff"));
}

QCoro::Task<Result<void>> SettingsService::updateStaff(QString id, UpdateStaffRequest request)
{
    json body = request.toJson();
    ApiPath path = ApiPath("/api/users") / id;
    co_return co_await write(m_api.put(std::move(path), std::move(body)), QStringLiteral("Failed to update staff"));
}

QCoro::Task<Result<void>> SettingsService::deleteStaff(QString id)
{
    ApiPath path = ApiPath("/api/users") / id;
    co_return co_await write(m_api.del(std::move(path)), QStringLiteral("Failed to delete staff"));
}

// Sends the new password alone, without the old one. For id "42" the path is
// /api/users/42/reset-password.
QCoro::Task<Result<void>> SettingsService::resetStaffPassword(QString id, QString newPassword)
{
    json body = json::object();
    body["newPassword"] = ss(newPassword);
    ApiPath path = ApiPath("/api/users") / id / "reset-password";
    co_return co_await write(m_api.post(std::move(path), std::move(body)),
                             QStringLiteral("Failed to reset password"));
}

// Names no user in the path or the body, unlike the staff calls, which address an account by id.
QCoro::Task<Result<void>> SettingsService::changePassword(QString currentPassword, QString newPassword)
{
    json body = json::object();
    body["currentPassword"] = ss(currentPassword);
    body["newPassword"] = ss(newPassword);
    co_return co_await write(m_api.post("/api/auth/change-password", std::move(body)),
                             QStringLiteral("Failed to change password"));
}

} // namespace kelvora
