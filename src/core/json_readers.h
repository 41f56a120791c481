#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <stdexcept>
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
// The member `key` when it is there and not null, else nullptr.
const json* jsonGiven(const json& object, std::string_view key);
// The first of the keys that is there and not null (a capitalised spelling before its lower-camel one),
// else nullptr.
const json* jsonFirstGiven(const json& object, std::initializer_list<std::string_view> keys);
// The member is a text that is not empty (no other kind counts).
bool hasText(const json& object, std::string_view key);
// The member when it is a list, else nullptr (anything else counts as no list).
const json* readOptList(const json& object, std::string_view key);

// Readers of one member of an object, for the `fromJson` of every record. An absent member, a null and a
// value of no fitting kind give the fallback (or nullopt for the optional readers).
double readDouble(const json& object, std::string_view key);
// As readDouble, with `fallback` for an absent member, a null and a value that is no number; a non-finite
// number still reads 0.
double readDoubleOr(const json& object, std::string_view key, double fallback);
qint64 readInt(const json& object, std::string_view key);
std::optional<double> readOptDouble(const json& object, std::string_view key);
std::optional<qint64> readOptInt(const json& object, std::string_view key);
// Numbers only: the member when it is a number; anything else (a numeric text included) nullopt.
std::optional<double> readOptNumber(const json& object, std::string_view key);

// The one text of a value read as text: a text as it is; an integer its digits; a real its shortest
// round-trip form with at least one decimal (18.0 -> "18.0", 12.5 -> "12.5", as formatReal writes it);
// anything else in its JSON form (true, null, [1,2]).
QString jsonText(const json& value);

// Text: a string as it is; a number or boolean as jsonText writes it (18.0 stays "18.0"). A list or
// object gives the fallback (nullopt).
QString readString(const json& object, std::string_view key, const QString& fallback = {});
std::optional<QString> readOptString(const json& object, std::string_view key);
// A member of any kind as jsonText writes it (a list or object in its JSON form); absent or null
// nullopt (readAnyText: "").
std::optional<QString> readOptAnyText(const json& object, std::string_view key);
QString readAnyText(const json& object, std::string_view key);
// As readOptAnyText, with `fallback` for absent, null and an empty text.
QString readAnyTextOr(const json& object, std::string_view key, const QString& fallback);
// The text of the first of the keys that readOptString reads; the fallback when none does.
QString readFirstString(const json& object, std::initializer_list<std::string_view> keys,
                        const QString& fallback = {});

// Boolean: true/false; a number is true when not zero; the texts "true"/"false" in any letter case.
bool readBool(const json& object, std::string_view key, bool fallback = false);
std::optional<bool> readOptBool(const json& object, std::string_view key);
// Boolean only: the member when it is true or false; anything else (absent, null, 1, "true") the fallback.
bool readFlag(const json& object, std::string_view key, bool fallback = false);

// A value as a database value: texts, numbers and booleans as they are, null as a null text, objects
// and lists as their JSON text.
QVariant jsonVariant(const json& value);
// A member as a database value: absent gives an invalid QVariant, null a null one.
QVariant readVariant(const json& object, std::string_view key);

// ISO 8601 date or date-time text; nullopt when absent or unreadable.
std::optional<QDateTime> readDateTime(const json& object, std::string_view key);
// readDateTime, or the clock's present moment (local time) when the date is missing or unreadable. The
// clock is read only then: reading it costs a time-zone lookup, which thousands of records must not pay.
QDateTime readDateTimeOrNow(const json& object, std::string_view key);
// The same reading of a text already in hand.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// A member of a record that must have its own kind holds another ("price is not a number").
// A member that must be there is absent or null ("id is missing", with `missing()` set).
class JsonKindError : public std::runtime_error {
public:
    JsonKindError(std::string_view key, const char* kind, bool missing = false);
    bool missing() const { return m_missing; }
    const std::string& key() const { return m_key; }
    // "a number", "a text", "true or false".
    const std::string& kind() const { return m_kind; }

private:
    std::string m_key;
    std::string m_kind;
    bool m_missing = false;
};

// Strict readers, for records whose members must have their own kind (a queued sale, a medicine, a
// document being printed): an absent member or a null gives nullopt, a value of another kind throws
// JsonKindError.
std::optional<double> strictOptNumber(const json& object, std::string_view key);
std::optional<QString> strictOptText(const json& object, std::string_view key);
std::optional<bool> strictOptFlag(const json& object, std::string_view key);
// Integers only ("an integer"): a real such as 3.0 throws too.
std::optional<qint64> strictOptInt(const json& object, std::string_view key);
// An object or a list member ("an object", "a list"); absent or null nullptr.
const json* strictOptObject(const json& object, std::string_view key);
const json* strictOptList(const json& object, std::string_view key);
// A text holding an ISO 8601 date or date-time (parseIsoDateTime); a text that is no date throws
// std::runtime_error ("dueDate is not a date"), another kind JsonKindError.
std::optional<QDateTime> strictOptDateTime(const json& object, std::string_view key);
// Members that must be there: as the strict readers, and absent or null throws JsonKindError too.
double requiredNumber(const json& object, std::string_view key);
QString requiredText(const json& object, std::string_view key);
bool requiredFlag(const json& object, std::string_view key);
QDateTime requiredDateTime(const json& object, std::string_view key);
// A list member that must be there ("items is missing", "items is not a list").
const json& requiredList(const json& object, std::string_view key);
// The same with a fallback for absent and null.
double strictNumber(const json& object, std::string_view key, double fallback = 0.0);
QString strictText(const json& object, std::string_view key, const QString& fallback = {});
bool strictFlag(const json& object, std::string_view key, bool fallback = false);
// A number member as text (jsonText: 2 -> "2", 2.0 -> "2.0"); absent or null nullopt; another kind
// throws JsonKindError.
std::optional<QString> strictOptNumberText(const json& object, std::string_view key);

// A text member to write: the text, or null for none.
json jsonTextOrNull(const std::optional<QString>& text);

// Conversions between wire text (UTF-8) and QString.
inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

} // namespace kelvora
