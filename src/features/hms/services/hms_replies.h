#pragma once

// How the hospital service reads its replies. Every operation sends one request through the shared client
// and reads the reply in one of these ways; what fails is a Failure whose message is the error's text:
// "Exception: " and the message for what the operation raises itself (a refused status, a reply of the
// wrong shape, a record that cannot be read), the shared client's own text for what it raises (5xx, no
// connection, an expired session).
//
//   lenient list  an array: each element read in order (one that is not an object, or does not read,
//                 fails); any other body, an error reply included, is an empty list
//   strict list   the body must be an array; a status of 400 or more fails with the server's message
//   object        the body must be an object, read as raw JSON or with a record's reader
//   done          the reply is not read
// The object and done kinds fail on a status of 400 or more with the body's `message`, else its
// `title`, else "Request failed (<status>)", so an error reply is never taken for data or for success.

#include "core/result.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace kelvora::hms {

// "Exception: " followed by the message: the text of an error the hospital layer raises.
QString exceptionText(const QString& message);
// The text without its first "Exception: ".
QString withoutExceptionPrefix(QString text);

// The message of an error reply: the body's non-null `message`, else its non-null `title` (when
// `useTitle`), else the fallback.
QString replyMessage(const ApiResponse& r, const QString& fallback, bool useTitle = true);

// A request with a method, a path, and optionally a query and a body.
ApiRequest request(QByteArray method, ApiPath path, ApiQuery query = {}, std::optional<json> body = std::nullopt);

// Sends the request and hands the reply to `read`; ApiError and anything `read` throws become a Failure.
template <class T>
QCoro::Task<Result<T>> exchange(ApiClient& api, ApiRequest req, std::function<Result<T>(const ApiResponse&)> read);

// Readers of the reply kinds.
Failure refusedStatus(const ApiResponse& r);
bool refused(const ApiResponse& r);

template <class T>
std::vector<T> readElements(const json& array)
{
    std::vector<T> out;
    out.reserve(array.size());
    for (const json& element : array) {
        if (!element.is_object())
            throw std::runtime_error("type error: an element of the list is not an object");
        if constexpr (std::is_same_v<T, json>)
            out.push_back(element);
        else
            out.push_back(T::fromJson(element));
    }
    return out;
}

template <class T>
QCoro::Task<Result<std::vector<T>>> lenientList(ApiClient& api, ApiRequest req)
{
    return exchange<std::vector<T>>(api, std::move(req), [](const ApiResponse& r) -> Result<std::vector<T>> {
        if (!r.data.is_array())
            return Success{std::vector<T>{}};
        return Success{readElements<T>(r.data)};
    });
}

template <class T>
QCoro::Task<Result<std::vector<T>>> strictList(ApiClient& api, ApiRequest req)
{
    return exchange<std::vector<T>>(api, std::move(req), [](const ApiResponse& r) -> Result<std::vector<T>> {
        if (r.data.is_array())
            return Success{readElements<T>(r.data)};
        if (refused(r))
            return refusedStatus(r);
        return Failure(exceptionText(QStringLiteral("type error: the reply is not a list")), r.statusCode);
    });
}

// The body as an object; nullopt with `failure` set otherwise.
Result<json> objectBody(const ApiResponse& r);

template <class T>
QCoro::Task<Result<T>> record(ApiClient& api, ApiRequest req)
{
    return exchange<T>(api, std::move(req), [](const ApiResponse& r) -> Result<T> {
        Result<json> body = objectBody(r);
        if (body.isFailure())
            return body.failure();
        return Success{T::fromJson(body.data())};
    });
}

QCoro::Task<Result<json>> rawObject(ApiClient& api, ApiRequest req);
QCoro::Task<Result<void>> done(ApiClient& api, ApiRequest req);

// --- the one place that awaits the client ---

template <class T>
QCoro::Task<Result<T>> exchange(ApiClient& api, ApiRequest req, std::function<Result<T>(const ApiResponse&)> read)
{
    try {
        const ApiResponse r = co_await api.send(std::move(req));
        Result<T> result = read(r);
        co_return result;
    } catch (const ApiError& e) {
        co_return Failure(e.message(), e.statusCode() ? std::optional(e.statusCode()) : std::nullopt);
    } catch (const std::exception& e) {
        co_return Failure(exceptionText(QString::fromUtf8(e.what())));
    }
}

} // namespace kelvora::hms
