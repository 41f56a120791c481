#pragma once

// How the returns services turn a reply or a transport error into a Failure, one rule for both.

#include "core/result.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <string_view>
#include <vector>

namespace kelvora::returns_replies {

// A reply of `status` with a body that is not null.
bool hasBody(const ApiResponse& reply, int status);

// The body's `message` as text when the body is an object with a non-null one.
std::optional<QString> bodyMessage(const json& body);

// The Failure of a transport error: with `serverMessageFirst`, the `message` of the error's reply body
// when it has one; else the error's own text; "Network error" when that is empty. No status.
Failure transportFailure(const ApiError& error, bool serverMessageFirst = false);

// The Failure of a reply of the right status whose body could not be read (a list that is not one, a
// number sent as text): the operation's text and what was wrong, with the status.
Failure shapeFailure(const QString& fixedText, const std::exception& error, int status);

// Awaits `request` and reads a reply of `okStatus` with `read`. Another status, or a null body, fails
// with `failText` (with `messageFirst`, the body's `message` when it has one) and the status; a body
// `read` cannot take fails through shapeFailure; a transport error through transportFailure.
template <class T>
QCoro::Task<Result<T>> readReply(QCoro::Task<ApiResponse> request, int okStatus, QString failText,
                                 std::function<T(const json&)> read, bool messageFirst = false)
{
    ApiResponse reply;
    try {
        reply = co_await std::move(request);
    } catch (const ApiError& e) {
        co_return transportFailure(e, messageFirst);
    }
    if (!hasBody(reply, okStatus)) {
        if (messageFirst)
            if (auto message = bodyMessage(reply.data))
                co_return Failure(*message, reply.statusCode);
        co_return Failure(failText, reply.statusCode);
    }
    try {
        co_return Success<T>{read(reply.data)};
    } catch (const std::exception& e) {
        co_return shapeFailure(failText, e, reply.statusCode);
    }
}

// An object as `Record::fromJson` reads it; throws JsonKindError naming `what` for anything else.
template <class Record>
Record readObject(const json& body, std::string_view what)
{
    if (!body.is_object())
        throw JsonKindError(what, "an object");
    return Record::fromJson(body);
}

// Each element of a list as `Record::fromJson` reads it; throws JsonKindError when `list` is no list.
template <class Record>
std::vector<Record> readRecords(const json& list, std::string_view key)
{
    if (!list.is_array())
        throw JsonKindError(key, "a list");
    std::vector<Record> records;
    records.reserve(list.size());
    for (const json& element : list) {
        if (!element.is_object())
            throw JsonKindError(key, "a list of objects");
        records.push_back(Record::fromJson(element));
    }
    return records;
}

} // namespace kelvora::returns_replies
