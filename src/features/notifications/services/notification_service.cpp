/*
 * Turns calls on the tenant's notifications into HTTP requests and their outcomes into Results.
 * The list call checks the status and shape of the reply and hands its JSON object on unparsed.
 * The mark and delete calls drop the reply, so getting past the await without an ApiError counts
 * as success. The service holds no state besides its reference to the client.
 */
#include "features/notifications/services/notification_service.h"

#include "services/api_client.h"

namespace kelvora {

const Provider<NotificationService> notificationServiceProvider{
    QStringLiteral("notificationService"),
    [](Ref& ref) { return std::make_unique<NotificationService>(ref.watch(httpClientProvider)); }};

namespace {

QString transportText(const ApiError& e)
{
    return e.message().isEmpty() ? QStringLiteral("Network error") : e.message();
}

// A request that carries no body at all (not even "null").
ApiRequest bodiless(QByteArray method, ApiPath path)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    return request;
}

} // namespace

QCoro::Task<Result<json>> NotificationService::getNotifications(int page, std::optional<QString> type)
{
    ApiQuery query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("pageSize"), QString::number(kPageSize));
    // Without a type the parameter is left out altogether rather than sent empty.
    if (type)
        query.add(QStringLiteral("type"), *type);
    try {
        const ApiResponse r = co_await m_api.get("/api/notifications", std::move(query));
        // A 200 whose body is, say, a list also ends here, so a Success holds an object and
        // callers need not check again.
        if (r.statusCode != 200 || !r.data.is_object())
            co_return Failure(QStringLiteral("Failed to fetch notifications"), r.statusCode);
        json body = r.data;
        co_return Success{std::move(body)};
    } catch (const ApiError& e) {
        // The message in the server's own error reply comes first. Without one the exception's
        // text is used, or "Network error" where that is empty.
        if (e.response() && e.response()->data.is_object())
            if (auto m = readOptAnyText(e.response()->data, "message"))
                co_return Failure(*m);
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<void>> NotificationService::markAsRead(QString id)
{
    ApiPath path = ApiPath("/api/notifications") / id / "read";
    try {
        co_await m_api.send(bodiless("PUT", std::move(path)));
        co_return Success{};
    } catch (const ApiError& e) {
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<void>> NotificationService::markAllAsRead()
{
    try {
        co_await m_api.send(bodiless("PUT", "/api/notifications/read-all"));
        co_return Success{};
    } catch (const ApiError& e) {
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<void>> NotificationService::deleteNotification(QString id)
{
    ApiPath path = ApiPath("/api/notifications") / id;
    try {
        co_await m_api.del(std::move(path));
        co_return Success{};
    } catch (const ApiError& e) {
        co_return Failure(transportText(e));
    }
}

} // namespace kelvora
