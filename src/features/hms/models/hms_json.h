#pragma once

// The reading rules of every hospital record. A rule that fails throws (JsonKindError for a value of the
// wrong kind or a missing required one), which fails the whole record; the lenient rules never throw.
//
//   text           any value's text form (42 -> "42", 72.0 -> "72.0", true -> "true"); absent or null: none
//   string         a JSON string; absent or null: none; another kind fails
//   number         a JSON number (integer or decimal); absent or null: none; another kind fails
//   integer        a JSON integer; 72.0 written as a decimal fails
//   boolean        true or false; absent or null: none; another kind fails
//   date           a JSON string holding an ISO 8601 date or date-time; absent or null: none; another kind
//                  or a text that does not parse fails. No zone: local time; "Z" or an offset: UTC
//   lenient date   the value's text form parsed as a date; anything that does not parse: none
//   object         a nested record; absent or null: none; not an object, or a failing record, fails
//   lenient object a nested record only when the value is an object; anything else: none
//   list           absent or null: empty; otherwise an array of objects, each read; any failure fails
//
// The required forms fail on absent and null too (a required number is core/json_readers.h's
// requiredNumber).

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvora::hms {

std::optional<QString> text(const json& o, std::string_view key);
QString text(const json& o, std::string_view key, const QString& fallback);

std::optional<QString> string(const json& o, std::string_view key);
QString string(const json& o, std::string_view key, const QString& fallback);
QString requiredString(const json& o, std::string_view key);

std::optional<double> number(const json& o, std::string_view key);
double number(const json& o, std::string_view key, double fallback);

std::optional<qint64> integer(const json& o, std::string_view key);

std::optional<bool> boolean(const json& o, std::string_view key);
bool boolean(const json& o, std::string_view key, bool fallback);

std::optional<QDateTime> date(const json& o, std::string_view key);
QDateTime requiredDate(const json& o, std::string_view key);
std::optional<QDateTime> lenientDate(const json& o, std::string_view key);
// lenientDate, or the clock's present moment when there is none (the clock read only then).
QDateTime lenientDateOrNow(const json& o, std::string_view key);

// An ISO 8601 date or date-time; no zone is local time, "Z" or an offset is UTC. None when it does not parse.
std::optional<QDateTime> parseDate(const QString& text);

template <class T>
std::optional<T> object(const json& o, std::string_view key)
{
    const json* v = jsonField(o, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_object())
        throw JsonKindError(key, "an object");
    return T::fromJson(*v);
}

template <class T>
std::optional<T> lenientObject(const json& o, std::string_view key)
{
    const json* v = jsonField(o, key);
    if (!v || !v->is_object())
        return std::nullopt;
    return T::fromJson(*v);
}

template <class T>
std::vector<T> list(const json& o, std::string_view key)
{
    const json* v = jsonField(o, key);
    std::vector<T> out;
    if (!v || v->is_null())
        return out;
    if (!v->is_array())
        throw JsonKindError(key, "a list");
    out.reserve(v->size());
    for (const json& element : *v) {
        if (!element.is_object())
            throw JsonKindError(key, "a list of objects");
        out.push_back(T::fromJson(element));
    }
    return out;
}

// The all-zero id that requests carry where there is no real one.
inline const QString kNoId = QStringLiteral("00000000-0000-0000-0000-000000000000");

// A first and a last name joined by one blank and trimmed (an absent part counts as empty).
QString joinedName(const json& o);

} // namespace kelvora::hms
