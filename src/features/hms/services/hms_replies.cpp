/*
 * Turns a server reply into a result or a failure with readable text, and builds the requests that
 * ask for it. The readers test the status before the shape of the body, so an error object is
 * never returned as data. The two calls that send only pair such a reader with exchange, which
 * awaits the client and catches what is thrown.
 */
#include "features/hms/services/hms_replies.h"

namespace kelvora::hms {

QString exceptionText(const QString& message) { return QStringLiteral("Exception: ") + message; }

QString withoutExceptionPrefix(QString text)
{
    const int at = text.indexOf(QLatin1String("Exception: "));
    // 11 is the length of the prefix with its colon and space. The search covers the whole text,
    // so a prefix in the middle is cut too.
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

QString replyMessage(const ApiResponse& r, const QString& fallback, bool useTitle)
{
    if (r.data.is_object()) {
        // An empty message still counts; just a missing or null one leads on to the title.
        if (const json* m = jsonField(r.data, "message"); m && !m->is_null())
            return jsonText(*m);
        if (useTitle)
            if (const json* t = jsonField(r.data, "title"); t && !t->is_null())
                return jsonText(*t);
    }
    return fallback;
}

ApiRequest request(QByteArray method, ApiPath path, ApiQuery query, std::optional<json> body)
{
    ApiRequest req;
    req.method = std::move(method);
    req.path = std::move(path);
    req.query = std::move(query);
    req.body = std::move(body);
    return req;
}

bool refused(const ApiResponse& r) { return r.statusCode >= 400; }

Failure refusedStatus(const ApiResponse& r)
{
    const QString fallback = QStringLiteral("Request failed (%1)").arg(r.statusCode);
    return Failure(exceptionText(replyMessage(r, fallback)), r.statusCode);
}

Result<json> objectBody(const ApiResponse& r)
{
    if (refused(r))
        return refusedStatus(r);
    if (!r.data.is_object())
        return Failure(exceptionText(QStringLiteral("type error: the reply is not an object")), r.statusCode);
    return Success{r.data};
}

QCoro::Task<Result<json>> rawObject(ApiClient& api, ApiRequest req)
{
    return exchange<json>(api, std::move(req), [](const ApiResponse& r) { return objectBody(r); });
}

QCoro::Task<Result<void>> done(ApiClient& api, ApiRequest req)
{
    return exchange<void>(api, std::move(req), [](const ApiResponse& r) -> Result<void> {
        if (refused(r))
            return refusedStatus(r);
        return Success<void>{};
    });
}

} // namespace kelvora::hms
