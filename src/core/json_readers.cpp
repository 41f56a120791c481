/*
 * Reads single values and named members out of parsed JSON under two policies. The lenient readers
 * convert what they can (numeric text to a number, a number to text) and give nullopt, null, a
 * default or the caller's fallback for the rest; the strict and required ones throw when a member
 * has the wrong kind, and the required ones also when it is absent. Lookup by name goes through
 * jsonField in both families, and the strict one treats a JSON null as absent. No state is kept
 * between calls, and a returned json pointer or reference points into the object passed in, so it
 * lasts no longer than that object.
 */
#include "core/json_readers.h"
#include "core/json_whole.h"

#include "core/clock.h"
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kelvora {
namespace {

// The result is a view into the caller's characters, so it must not outlive them. A text of blanks
// only gives an empty view, which both number parsers then refuse.
std::string_view trimmed(std::string_view s)
{
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    // Both ends are inclusive, hence the + 1: " 42 " has first 1 and last 2, so two characters are
    // kept.
    return s.substr(first, last - first + 1);
}

// Strips one leading sign; from_chars takes '-' but not '+'.
std::string_view unsigned_part(std::string_view s, bool& negative)
{
    negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    return s;
}

// Keeps infinities and NaN out of later sums and comparisons, where one such value would spread to
// every result.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// Reads the whole text as a decimal integer or gives nullopt: "+7" is 7, while "12.5", "7 kg" and
// a value beyond 64 bits are refused, neither cut nor clamped.
std::optional<qint64> parseInteger(std::string_view text)
{
    const auto t = trimmed(text);
    bool negative = false;
    const auto body = unsigned_part(t, negative);
    // One sign is already stripped, so a second one makes the text invalid. Without this test
    // "+-5" would pass from_chars as -5.
    if (body.empty() || body.front() == '+' || body.front() == '-')
        return std::nullopt;
    // Parse with the sign so that the most negative value still fits.
    std::string digits = negative ? "-" : "";
    digits.append(body);
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // must be compared as well: "12abc" stops after "12".
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2) and clamps to the ends of qint64,
// because casting a double outside that range is undefined behaviour.
qint64 truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr auto lo = std::numeric_limits<qint64>::min();
    constexpr auto hi = std::numeric_limits<qint64>::max();
    if (value <= static_cast<double>(lo))
        return lo;
    // The highest qint64, 2^63 - 1, has no exact double and becomes 2^63, which no longer fits.
    // The comparison therefore includes equality, so that 2^63 itself never reaches the cast.
    if (value >= static_cast<double>(hi))
        return hi;
    return static_cast<qint64>(std::trunc(value));
}

} // namespace

// Shares parseInteger's rules on blanks and signs, but from_chars gets the text without its sign,
// which is put back at the end.
std::optional<double> realFromText(std::string_view text)
{
    bool negative = false;
    const auto body = unsigned_part(trimmed(text), negative);
    if (body.empty() || body.front() == '+' || body.front() == '-')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Tested before the error code, because an out-of-range number such as "1e999" is still
    // consumed to its end and goes on to the next test, while "abc" stops at its start and "1.5x"
    // before the x.
    if (end != body.data() + body.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range || !std::isfinite(value))
        return 0.0; // "1e999", "nan", "inf": read, but never as a non-finite value
    if (ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

// Booleans, null, lists and objects are no number and give nullopt. Numeric text counts, so
// callers that must tell "5" from 5 check the kind first, as readOptNumber does.
std::optional<double> jsonNumber(const json& value)
{
    switch (value.type()) {
    case json::value_t::number_float:
        return finiteOrZero(value.get<double>());
    case json::value_t::number_integer:
        return static_cast<double>(value.get<std::int64_t>());
    case json::value_t::number_unsigned:
        return static_cast<double>(value.get<std::uint64_t>());
    case json::value_t::string:
        return realFromText(value.get_ref<const std::string&>());
    default:
        return std::nullopt;
    }
}

// Zero here can mean a real 0 or a value that is no number; jsonNumber keeps the two apart.
double jsonDouble(const json& value) { return jsonNumber(value).value_or(0.0); }

// Gives 0 for whatever cannot be read. Number and text differ: the number 12.5 is truncated to 12,
// but the text "12.5" is no integer and gives 0.
qint64 jsonInt(const json& value)
{
    switch (value.type()) {
    case json::value_t::number_integer:
        return value.get<std::int64_t>();
    // The parser stores a non-negative integer as unsigned, so this is the usual case for a count
    // or an id. The comparison is made unsigned, before the cast, so that 2^63 clamps to the
    // highest qint64 instead of turning negative.
    case json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
            ? std::numeric_limits<qint64>::max()
            : static_cast<qint64>(u);
    }
    case json::value_t::number_float:
        return truncated(value.get<double>());
    case json::value_t::string:
        return parseInteger(value.get_ref<const std::string&>()).value_or(0);
    default:
        return 0;
    }
}

// Null both when the member is absent and when the value is not an object at all, so callers may
// pass any JSON value without checking it. A member that holds JSON null is still returned;
// jsonGiven filters that out.
const json* jsonField(const json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool jsonIsMissing(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    return !v || v->is_null();
}

const json* jsonGiven(const json& object, std::string_view key)
{
    const json* v = jsonField(object, key);
    return v && !v->is_null() ? v : nullptr;
}

// The order of the keys is their precedence. A key holding null is passed over, but the first
// non-null value wins whatever its kind, even an empty text.
const json* jsonFirstGiven(const json& object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (const json* v = jsonGiven(object, key))
            return v;
    return nullptr;
}

// A text of blanks counts as text; numbers do not, though readOptString would turn them into text.
bool hasText(const json& object, std::string_view key)
{
    const json* v = jsonField(object, key);
    return v && v->is_string() && !v->get_ref<const std::string&>().empty();
}

// A member of another kind reads as absent here, where strictOptList throws.
const json* readOptList(const json& object, std::string_view key)
{
    const json* v = jsonField(object, key);
    return v && v->is_array() ? v : nullptr;
}

// The message is "total is missing" or "total is not a number". The kind is stored even when the
// message leaves it out.
JsonKindError::JsonKindError(std::string_view key, const char* kind, bool missing)
    : std::runtime_error(std::string(key) + (missing ? std::string(" is missing") : " is not " + std::string(kind))),
      m_key(key), m_kind(kind), m_missing(missing)
{
}

// Judges the stored kind, not the value: 3 passes and 3.0 throws, as the parser keeps it as a
// real. strictOptWhole accepts both.
std::optional<qint64> strictOptInt(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_integer())
        throw JsonKindError(key, "an integer");
    return jsonInt(*v);
}

std::optional<qint64> strictOptWhole(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_float()) {
        const double real = v->get<double>();
        // Reals are taken only up to 9.0e15, which lies below 2^53 (about 9.007e15), the point up
        // to which a double holds every whole number exactly. So 3.0 gives 3, while 3.5 and 1e16
        // throw. Members stored as integers do not pass through this bound.
        if (!std::isfinite(real) || real != std::trunc(real) || std::fabs(real) > 9.0e15)
            throw JsonKindError(key, "a whole number");
        return static_cast<qint64>(real);
    }
    if (!v->is_number_integer())
        throw JsonKindError(key, "a whole number");
    return jsonInt(*v);
}

// A wrong kind already throws inside strictOptNumber, so an empty result here means absent or
// null, which is reported as missing. requiredText and requiredFlag work the same way.
double requiredNumber(const json& object, std::string_view key)
{
    if (auto v = strictOptNumber(object, key))
        return *v;
    throw JsonKindError(key, "a number", true);
}

// The reference points into the object, so passing a temporary leaves it dangling once the full
// expression ends.
const json& requiredList(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (!v)
        throw JsonKindError(key, "a list", true);
    if (!v->is_array())
        throw JsonKindError(key, "a list");
    return *v;
}

QString requiredText(const json& object, std::string_view key)
{
    if (auto v = strictOptText(object, key))
        return *v;
    throw JsonKindError(key, "a text", true);
}

bool requiredFlag(const json& object, std::string_view key)
{
    if (auto v = strictOptFlag(object, key))
        return *v;
    throw JsonKindError(key, "true or false", true);
}

QDateTime requiredDateTime(const json& object, std::string_view key)
{
    const QString text = requiredText(object, key);
    if (auto moment = parseIsoDateTime(text))
        return *moment;
    // This is a plain std::runtime_error, not a JsonKindError: the member is a text, but not a
    // readable date. A handler for JsonKindError alone does not catch it.
    throw std::runtime_error(std::string(key) + " is not a date");
}

const json* strictOptObject(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (v && !v->is_object())
        throw JsonKindError(key, "an object");
    return v;
}

const json* strictOptList(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (v && !v->is_array())
        throw JsonKindError(key, "a list");
    return v;
}

// Only an absent or null member gives nullopt. An empty text is present and unreadable, so it
// throws.
std::optional<QDateTime> strictOptDateTime(const json& object, std::string_view key)
{
    const std::optional<QString> text = strictOptText(object, key);
    if (!text)
        return std::nullopt;
    if (auto moment = parseIsoDateTime(*text))
        return moment;
    throw std::runtime_error(std::string(key) + " is not a date");
}

std::optional<double> strictOptNumber(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw JsonKindError(key, "a number");
    // Integers are converted too, and beyond 2^53 they round to the nearest double;
    // strictOptNumberText keeps their digits.
    return finiteOrZero(v->get<double>());
}

// Takes the number as text without passing integers through a double, which would turn
// 9007199254740993 into 9007199254740992.
std::optional<QString> strictOptNumberText(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw JsonKindError(key, "a number");
    return jsonText(*v);
}

std::optional<QString> strictOptText(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw JsonKindError(key, "a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<bool> strictOptFlag(const json& object, std::string_view key)
{
    const json* v = jsonGiven(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        throw JsonKindError(key, "true or false");
    return v->get<bool>();
}

// The fallback covers an absent or null member only; a wrong kind still throws. strictText and
// strictFlag follow the same rule.
double strictNumber(const json& object, std::string_view key, double fallback)
{
    return strictOptNumber(object, key).value_or(fallback);
}

QString strictText(const json& object, std::string_view key, const QString& fallback)
{
    return strictOptText(object, key).value_or(fallback);
}

bool strictFlag(const json& object, std::string_view key, bool fallback)
{
    return strictOptFlag(object, key).value_or(fallback);
}

// A text comes out bare, without JSON quotes or escapes, whereas texts inside a list or object
// keep theirs. JSON null gives the word "null", so callers that want nothing for it test first, as
// readOptAnyText does.
QString jsonText(const json& value)
{
    switch (value.type()) {
    case json::value_t::string:
        return qs(value.get_ref<const std::string&>());
    case json::value_t::number_float:
        return formatReal(value.get<double>());
    default: // integers, booleans, null, lists and objects in their JSON form
        return qs(value.dump());
    }
}

double readDouble(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    return v ? jsonDouble(*v) : 0.0;
}

qint64 readInt(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    return v ? jsonInt(*v) : 0;
}

// The fallback also replaces null and text that is no number. An out-of-range text such as "1e999"
// counts as read, so it gives 0 and not the fallback.
double readDoubleOr(const json& object, std::string_view key, double fallback)
{
    const auto* v = jsonField(object, key);
    return v ? jsonNumber(*v).value_or(fallback) : fallback;
}

std::optional<double> readOptDouble(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    if (!v)
        return std::nullopt;
    return jsonNumber(*v); // numbers and numeric text; anything else is no number
}

// Unlike readInt, this tells an unreadable text (nullopt) from a real 0.
std::optional<qint64> readOptInt(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return jsonInt(*v);
    if (v->is_string())
        return parseInteger(v->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<double> readOptNumber(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return jsonDouble(*v);
}

std::optional<QString> readOptAnyText(const json& object, std::string_view key)
{
    if (jsonIsMissing(object, key))
        return std::nullopt;
    // The lookup cannot give null here, since jsonIsMissing has just ruled out an absent member.
    return jsonText(*jsonField(object, key));
}

QString readAnyText(const json& object, std::string_view key)
{
    return readOptAnyText(object, key).value_or(QString());
}

// An empty text also gives way to the fallback, whereas readString returns it as it is.
QString readAnyTextOr(const json& object, std::string_view key, const QString& fallback)
{
    const QString text = readAnyText(object, key);
    return text.isEmpty() ? fallback : text;
}

// Lists, objects and null give nullopt, where readOptAnyText would print a list or object as JSON.
// A boolean becomes "true" or "false".
std::optional<QString> readOptString(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_string() || v->is_number() || v->is_boolean())
        return jsonText(*v);
    return std::nullopt;
}

QString readString(const json& object, std::string_view key, const QString& fallback)
{
    return readOptString(object, key).value_or(fallback);
}

// Numbers count as true unless zero. Text must be true or false in any letter case, with blanks
// around it allowed: " TRUE " is true, but "1" and "yes" give nullopt.
std::optional<bool> readOptBool(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return jsonDouble(*v) != 0.0;
    if (v->is_string()) {
        const auto text = qs(v->get_ref<const std::string&>()).trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

// An empty text counts as found and ends the search, while null, a list or an object lets the next
// key have its turn.
QString readFirstString(const json& object, std::initializer_list<std::string_view> keys, const QString& fallback)
{
    for (std::string_view key : keys)
        if (auto text = readOptString(object, key))
            return *text;
    return fallback;
}

bool readBool(const json& object, std::string_view key, bool fallback)
{
    return readOptBool(object, key).value_or(fallback);
}

// Only a JSON true or false counts. The number 1 and the text "true" give the fallback, where
// readBool would accept both.
bool readFlag(const json& object, std::string_view key, bool fallback)
{
    const auto* v = jsonField(object, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

QVariant jsonVariant(const json& value)
{
    switch (value.type()) {
    case json::value_t::string:
        return qs(value.get_ref<const std::string&>());
    case json::value_t::number_integer:
        return QVariant(qint64(value.get<std::int64_t>()));
    case json::value_t::number_unsigned:
        return QVariant(qint64(value.get<std::uint64_t>()));
    case json::value_t::number_float:
        return QVariant(value.get<double>());
    case json::value_t::boolean:
        return QVariant(value.get<bool>());
    case json::value_t::null:
        // A null variant that still has the QString type, so it is valid but null. readVariant
        // gives an invalid QVariant for an absent member, which lets callers tell the two apart.
        return QVariant(QMetaType(QMetaType::QString));
    default:
        return qs(value.dump());
    }
}

QVariant readVariant(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    return v ? jsonVariant(*v) : QVariant();
}

std::optional<QDateTime> readDateTime(const json& object, std::string_view key)
{
    const auto* v = jsonField(object, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return parseIsoDateTime(qs(v->get_ref<const std::string&>()));
}

// An unreadable date gives the current time just as an absent one does; callers that must notice
// the difference use readDateTime.
QDateTime readDateTimeOrNow(const json& object, std::string_view key)
{
    if (std::optional<QDateTime> read = readDateTime(object, key))
        return *std::move(read);
    return Clock::now();
}

namespace {

// The server's own form, "2026-03-05T10:00:00Z" or with milliseconds "2026-03-05T10:00:00.120Z", and
// the same without the "Z" (local time), read without Qt's general ISO parser, which costs more than
// the rest of a record's reading. The same value Qt gives; anything else (an offset, other digits, a
// day or hour out of range) is left to Qt.
std::optional<QDateTime> isoStampFast(const QString& text)
{
    qsizetype n = text.size();
    const bool utc = n > 0 && text[n - 1] == u'Z';
    if (utc)
        --n;
    // The bare form has 19 characters, and ".120" adds 4. This test must come before the fixed
    // positions below are read, as a shorter text would be indexed past its end.
    if (n != 19 && n != 23)
        return std::nullopt;
    // Gives -1 when a character is not an ASCII digit, which the single test on all fields below
    // catches. At most four digits are asked for, so the value cannot overflow.
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    if (n == 23 && text[19] != u'.')
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    const int ms = n == 23 ? digits(20, 3) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || ms < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    // A date such as 2026-02-30, or hour 24, has the right shape but no valid QDate or QTime, and
    // goes on to Qt's parser.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, utc ? Qt::UTC : Qt::LocalTime);
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString& raw)
{
    // Trimmed before the fast reader sees it, because that one counts characters and expects the
    // separators at fixed places; a single leading blank would send every stamp the slow way.
    const QString text = raw.trimmed();
    if (std::optional<QDateTime> fast = isoStampFast(text))
        return fast;
    auto dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

// Only nullopt is written as null, so an empty text stays distinct from no text.
json jsonTextOrNull(const std::optional<QString>& text)
{
    return text ? json(ss(*text)) : json(nullptr);
}

} // namespace kelvora
