#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

// Wire JSON keeps key order and tells 3 from 3.0.
using json = nlohmann::ordered_json;

// Every real read from the wire goes through these: a value that is not finite (the texts "nan", "inf",
// "1e999", or a NaN or infinity put into a document by code) reads as 0, so no price, quantity or rate
// ever carries one.

// A number's value, or the value of a text that is a real (surrounding blanks and one sign allowed);
// nullopt for anything else (null, a boolean, a text that is no number, a list, an object).
std::optional<double> jsonNumber(const json& value);

// A text that is a real, read as jsonNumber reads it.
std::optional<double> realFromText(std::string_view text);

// Lenient real: null 0; a real its value; an integer widened; a text parsed as a real (surrounding blanks
// allowed, anything that does not parse 0); anything else 0.
double jsonDouble(const json& value);

// Lenient integer: null 0; an integer its value; a real truncated toward zero; a text parsed as a whole
// integer (a fraction or no number gives 0); anything else 0.
qint64 jsonInt(const json& value);

// The member `key` of an object, or nullptr when `object` is no object or has no such member.
const json* jsonField(const json& object, std::string_view key);

// The member is absent or null.
bool jsonIsMissing(const json& object, std::string_view key);

// Readers of one member of an object, for the `fromJson` of every record. An absent member, a null and a
// value of no fitting kind give the fallback (or nullopt for the optional readers).
double readDouble(const json& object, std::string_view key);
// As readDouble, with `fallback` for an absent member, a null and a value that is no number; a non-finite
// number still reads 0.
double readDoubleOr(const json& object, std::string_view key, double fallback);
qint64 readInt(const json& object, std::string_view key);
std::optional<double> readOptDouble(const json& object, std::string_view key);
std::optional<qint64> readOptInt(const json& object, std::string_view key);

// Text: a string as it is; a number or boolean in its JSON form (18.0 stays "18.0").
QString readString(const json& object, std::string_view key, const QString& fallback = {});
std::optional<QString> readOptString(const json& object, std::string_view key);

// Boolean: true/false; a number is true when not zero; the texts "true"/"false" in any letter case.
bool readBool(const json& object, std::string_view key, bool fallback = false);
std::optional<bool> readOptBool(const json& object, std::string_view key);

// ISO 8601 date or date-time text; nullopt when absent or unreadable.
std::optional<QDateTime> readDateTime(const json& object, std::string_view key);

// Strict readers, for records whose members must have their own kind (a queued sale, a medicine): an
// absent member or a null gives nullopt, a value of another kind throws std::runtime_error
// ("<key> is not a number").
std::optional<double> strictOptNumber(const json& object, const char* key);
std::optional<QString> strictOptText(const json& object, const char* key);
std::optional<bool> strictOptFlag(const json& object, const char* key);

// Conversions between wire text (UTF-8) and QString.
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

} // namespace kelvora
