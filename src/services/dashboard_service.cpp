#include "services/dashboard_service.h"

#include "core/json_parse.h"

namespace kelvora::dashboard {

namespace {

// The server's `message` of an error reply, else "Server error (<status>)".
QString errorText(const ApiResponse& reply)
{
    if (const json* message = jsonField(reply.data, "message"); message && message->is_string())
        if (QString text = qs(message->get<std::string>()); !text.trimmed().isEmpty())
            return text;
    return QStringLiteral("Server error (%1)").arg(reply.statusCode);
}

} // namespace

Result<DashboardStats> DashboardService::read(const ApiResponse& reply)
{
    if (reply.statusCode < 200 || reply.statusCode > 299)
        return Failure(errorText(reply), reply.statusCode);
    json body = reply.data;
    if (!reply.isJson) {
        // A reply not marked as JSON is read as JSON text; nothing at all is no JSON either.
        JsonParseResult parsed = parseJson(reply.body);
        if (!parsed.ok())
            return Failure(invalidReply, reply.statusCode);
        body = std::move(parsed.value);
    }
    if (body.is_null())
        return Failure(emptyReply, reply.statusCode);
    try {
        return Success{DashboardStats::fromJson(body)};
    } catch (const std::exception&) {
        return Failure(invalidReply, reply.statusCode);
    }
}

QCoro::Task<Result<DashboardStats>> DashboardService::getDashboardStats()
{
    ApiResponse reply;
    try {
        reply = co_await m_client().get(ApiPath("/api/dashboard"));
    } catch (const ApiError& e) {
        co_return Failure(e.message(), e.statusCode() ? std::optional(e.statusCode()) : std::nullopt);
    }
    co_return read(reply);
}

} // namespace kelvora::dashboard
