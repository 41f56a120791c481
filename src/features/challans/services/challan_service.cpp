/*
 * Turns calls on the challan endpoints into Results. A repository method builds its request and a
 * ReplyRule, then awaits readReply when it wants the body or readDone when the status is enough.
 * Both turn a caught ApiError into a failure, then test the status; only after that does readReply
 * look at the body. The readers throw when the JSON has the wrong shape and rely on readReply to
 * catch that and word the failure.
 */
#include "features/challans/services/challan_service.h"

#include <algorithm>

namespace kelvora {

// The first key that is present and not null wins: {"message": null, "title": "Bad Request"} gives
// "Bad Request". The branches exclude each other, so an object with none of the keys goes straight
// to the status text without trying the raw body.
QString challanReplyError(const ApiResponse& reply)
{
    const json& body = reply.data;
    if (body.is_object()) {
        for (const char* key : {"message", "title", "error"})
            if (const json* value = jsonField(body, key); value && !value->is_null())
                return jsonText(*value);
    } else if (body.is_string()) {
        if (const auto& text = body.get_ref<const std::string&>(); !text.empty())
            return qs(text);
    } else if (!reply.isJson && !reply.body.trimmed().isEmpty()) {
        return reply.text();
    }
    // Reached too for a JSON array, an empty JSON string or a blank body, so there is still a text
    // to show: a 502 with an empty body gives "Server error 502".
    return QStringLiteral("Server error %1").arg(reply.statusCode);
}

QString challanNetworkError(const ApiError& error, const QString& action)
{
    // A transport error may come without a reply, so that is tested before the body is read. Only
    // a string counts as the message here; a number or null falls through to the error's own text.
    if (error.response())
        if (const json* message = jsonField(error.response()->data, "message"); message && message->is_string())
            return qs(message->get<std::string>());
    if (!error.message().isEmpty())
        return error.message();
    return QStringLiteral("Network error: failed to %1").arg(action);
}

namespace {

// How one operation judges its reply.
struct ReplyRule {
    std::vector<int> okStatuses;
    QString action;                 // "fetch challans": the end of the network error's text
    // Affects failures made from a reply; a transport failure is built without a status whatever
    // this says.
    bool failureHasStatus = false;  // the failure carries the reply's status
    QString noBodyText;             // a success status without a body: this text (else the reply's error)
};

bool isOk(const ReplyRule& rule, int status)
{
    return std::find(rule.okStatuses.begin(), rule.okStatuses.end(), status) != rule.okStatuses.end();
}

Failure replyFailure(const ReplyRule& rule, const ApiResponse& reply, QString message)
{
    return rule.failureHasStatus ? Failure(std::move(message), reply.statusCode) : Failure(std::move(message));
}

// Awaits `request` and reads a success's body with `read`. A body `read` cannot take becomes a failure
// naming what was wrong instead of an exception.
template <class T, class Read>
QCoro::Task<Result<T>> readReply(QCoro::Task<ApiResponse> request, ReplyRule rule, Read read)
{
    // The request, rule and reader are parameters by value, so they live in the coroutine's frame
    // and outlast the suspension below.
    ApiResponse reply;
    try {
        // An exception other than ApiError is not caught here and goes on to whoever awaits this
        // coroutine.
        reply = co_await std::move(request);
    } catch (const ApiError& e) {
        co_return Failure(challanNetworkError(e, rule.action));
    }
    if (!isOk(rule, reply.statusCode))
        co_return replyFailure(rule, reply, challanReplyError(reply));
    // Tested after the status, so a refused reply keeps its own error text. With noBodyText empty,
    // a 200 with an empty body reads "Server error 200".
    if (reply.data.is_null())
        co_return replyFailure(rule, reply, rule.noBodyText.isEmpty() ? challanReplyError(reply) : rule.noBodyText);
    try {
        co_return Success<T>{read(reply.data)};
    } catch (const std::exception& e) {
        co_return replyFailure(rule, reply, QStringLiteral("Failed to %1: %2").arg(rule.action, QString::fromUtf8(e.what())));
    }
}

// Like readReply but blind to the body: an accepted status alone is success, so a 204, which has
// no body, gives true rather than a no-body failure.
QCoro::Task<Result<bool>> readDone(QCoro::Task<ApiResponse> request, ReplyRule rule)
{
    ApiResponse reply;
    try {
        reply = co_await std::move(request);
    } catch (const ApiError& e) {
        co_return Failure(challanNetworkError(e, rule.action));
    }
    if (!isOk(rule, reply.statusCode))
        co_return replyFailure(rule, reply, challanReplyError(reply));
    co_return Success<bool>{true};
}

// Call it through readReply, which catches the throw. The kind check comes first so that a list or
// a string is reported as such before fromJson looks for fields.
ChallanDetail readChallan(const json& body)
{
    if (!body.is_object())
        throw JsonKindError("challan", "an object");
    return ChallanDetail::fromJson(body);
}

// A bare list of rows, or an object whose `items` is that list (an object without `items`: no rows).
template <class Row>
std::vector<Row> readRows(const json& body)
{
    const json* list = &body;
    if (body.is_object()) {
        if (jsonIsMissing(body, "items"))
            return {};
        list = &body.at("items");
    }
    if (!list->is_array())
        throw JsonKindError("items", "a list");
    std::vector<Row> rows;
    rows.reserve(list->size());
    for (const json& row : *list) {
        // One bad entry fails the whole list: the rows read so far are dropped with the exception,
        // so a caller does not get a partial list.
        if (!row.is_object())
            throw JsonKindError("items", "a list of objects");
        rows.push_back(Row::fromJson(row));
    }
    return rows;
}

ReconcileResponse readReconcile(const json& body)
{
    if (!body.is_object())
        throw JsonKindError("reconciliation", "an object");
    return ReconcileResponse::fromJson(body);
}

// A request without a body at all (not even {}).
ApiRequest bodiless(QByteArray method, ApiPath path)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    return request;
}

// The incoming path is the outgoing one with a fixed segment before the id: "7" gives
// /api/challan/7 here and /api/challan/incoming/7 below.
ApiPath outgoing(const QString& id) { return ApiPath("/api/challan") / id; }
ApiPath incoming(const QString& id) { return ApiPath("/api/challan/incoming") / id; }

} // namespace

QCoro::Task<Result<std::vector<ChallanListItem>>> ChallanRepository::getChallans(int page, QString search, QString status)
{
    ApiQuery query;
    query.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(pageSize));
    if (!search.isEmpty())
        query.add(QStringLiteral("search"), search);
    // Only the exact text "All" switches the filter off; an empty status is still added to the
    // query.
    if (status != QLatin1String("All"))
        query.add(QStringLiteral("status"), status);
    const ReplyRule rule{{200}, QStringLiteral("fetch challans")};
    co_return co_await readReply<std::vector<ChallanListItem>>(m_api.get(ApiPath("/api/challan"), query), rule,
                                                               &readRows<ChallanListItem>);
}

QCoro::Task<Result<ChallanDetail>> ChallanRepository::createChallan(json body)
{
    // A 201 without a body fails with createdWithoutBody and 201, while a 400 fails with the
    // server's text and 400.
    const ReplyRule rule{{200, 201}, QStringLiteral("create challan"), true, createdWithoutBody};
    co_return co_await readReply<ChallanDetail>(m_api.post(ApiPath("/api/challan"), std::move(body)), rule, &readChallan);
}

QCoro::Task<Result<ChallanDetail>> ChallanRepository::updateChallan(QString id, json body)
{
    const ReplyRule rule{{200}, QStringLiteral("update challan"), true, updatedWithoutBody};
    co_return co_await readReply<ChallanDetail>(m_api.put(outgoing(id), std::move(body)), rule, &readChallan);
}

QCoro::Task<Result<ChallanDetail>> ChallanRepository::getChallanById(QString id)
{
    const ReplyRule rule{{200}, QStringLiteral("fetch challan detail")};
    co_return co_await readReply<ChallanDetail>(m_api.get(outgoing(id)), rule, &readChallan);
}

QCoro::Task<Result<bool>> ChallanRepository::deleteChallan(QString id)
{
    const ReplyRule rule{{200, 204}, QStringLiteral("delete challan")};
    co_return co_await readDone(m_api.del(outgoing(id)), rule);
}

QCoro::Task<Result<bool>> ChallanRepository::cancelChallan(QString id)
{
    const ReplyRule rule{{200, 204}, QStringLiteral("cancel challan")};
    co_return co_await readDone(m_api.send(bodiless("PATCH", outgoing(id) / QStringLiteral("cancel"))), rule);
}

QCoro::Task<Result<std::vector<IncomingChallanListItem>>> ChallanRepository::getIncomingChallans(QString status)
{
    ApiQuery query;
    if (status != QLatin1String("All"))
        query.add(QStringLiteral("status"), status);
    const ReplyRule rule{{200}, QStringLiteral("fetch incoming challans")};
    co_return co_await readReply<std::vector<IncomingChallanListItem>>(
        m_api.get(ApiPath("/api/challan/incoming"), query), rule, &readRows<IncomingChallanListItem>);
}

QCoro::Task<Result<ChallanDetail>> ChallanRepository::getIncomingChallanById(QString id)
{
    const ReplyRule rule{{200}, QStringLiteral("fetch incoming challan detail")};
    co_return co_await readReply<ChallanDetail>(m_api.get(incoming(id)), rule, &readChallan);
}

QCoro::Task<Result<ChallanDetail>> ChallanRepository::updateIncomingChallan(QString id, json body)
{
    // No noBodyText is given, so a 200 without a body fails with the general reply text, though
    // still carrying 200.
    const ReplyRule rule{{200}, QStringLiteral("update incoming challan"), true};
    co_return co_await readReply<ChallanDetail>(m_api.put(incoming(id), std::move(body)), rule, &readChallan);
}

QCoro::Task<Result<bool>> ChallanRepository::deleteIncomingChallan(QString id)
{
    const ReplyRule rule{{200, 204}, QStringLiteral("delete incoming challan")};
    co_return co_await readDone(m_api.del(incoming(id)), rule);
}

QCoro::Task<Result<ReconcileResponse>> ChallanRepository::reconcileChallan(QString id, json body)
{
    const ReplyRule rule{{200}, QStringLiteral("reconcile challan"), true};
    co_return co_await readReply<ReconcileResponse>(m_api.post(incoming(id) / QStringLiteral("reconcile"), std::move(body)),
                                                    rule, &readReconcile);
}

QCoro::Task<Result<bool>> ChallanRepository::unreconcileIncomingChallan(QString id)
{
    // Unlike the delete and cancel calls, a refusal here carries its status, so the caller can
    // tell a 404 from a 409.
    const ReplyRule rule{{200, 204}, QStringLiteral("unreconcile incoming challan"), true};
    co_return co_await readDone(m_api.send(bodiless("POST", incoming(id) / QStringLiteral("unreconcile"))), rule);
}

} // namespace kelvora
