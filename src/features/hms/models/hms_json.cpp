/*
 * Supplies the field readers that the records' fromJson functions are built from, as thin layers
 * over the shared JSON readers. Which reader a record picks decides whether one bad field falls
 * back to a default or throws and costs the whole record. Dates of both kinds pass through
 * parseDate, so the zone is settled in one place.
 */
#include "features/hms/models/hms_json.h"

#include "core/clock.h"

namespace kelvora::hms {

std::optional<QString> text(const json& o, std::string_view key) { return readOptAnyText(o, key); }

QString text(const json& o, std::string_view key, const QString& fallback)
{
    return readOptAnyText(o, key).value_or(fallback);
}

std::optional<QString> string(const json& o, std::string_view key) { return strictOptText(o, key); }

QString string(const json& o, std::string_view key, const QString& fallback)
{
    return strictOptText(o, key).value_or(fallback);
}

QString requiredString(const json& o, std::string_view key) { return requiredText(o, key); }

std::optional<double> number(const json& o, std::string_view key) { return strictOptNumber(o, key); }

double number(const json& o, std::string_view key, double fallback)
{
    return strictOptNumber(o, key).value_or(fallback);
}

std::optional<qint64> integer(const json& o, std::string_view key) { return strictOptInt(o, key); }

std::optional<bool> boolean(const json& o, std::string_view key) { return strictOptFlag(o, key); }

bool boolean(const json& o, std::string_view key, bool fallback) { return strictOptFlag(o, key).value_or(fallback); }

std::optional<QDateTime> parseDate(const QString& raw)
{
    std::optional<QDateTime> parsed = parseIsoDateTime(raw);
    if (!parsed)
        return std::nullopt;
    // Only a fixed offset needs converting: 10:00+05:30 becomes 04:30 UTC. Other values are
    // returned as they were parsed.
    if (parsed->timeSpec() == Qt::OffsetFromUTC)
        return parsed->toUTC();
    return parsed;
}

std::optional<QDateTime> date(const json& o, std::string_view key)
{
    const std::optional<QString> raw = strictOptText(o, key);
    if (!raw)
        return std::nullopt;
    std::optional<QDateTime> parsed = parseDate(*raw);
    // Throwing here keeps the meaning of none narrow: the field was absent or null, not
    // unreadable.
    if (!parsed)
        throw JsonKindError(key, "a date");
    return parsed;
}

QDateTime requiredDate(const json& o, std::string_view key)
{
    if (std::optional<QDateTime> d = date(o, key))
        return *d;
    // An unreadable text has already thrown inside date, so only an absent or null field gets this
    // far.
    throw JsonKindError(key, "a date", true);
}

std::optional<QDateTime> lenientDate(const json& o, std::string_view key)
{
    const std::optional<QString> raw = readOptAnyText(o, key);
    return raw ? parseDate(*raw) : std::nullopt;
}

QDateTime lenientDateOrNow(const json& o, std::string_view key)
{
    if (std::optional<QDateTime> d = lenientDate(o, key))
        return *std::move(d);
    return Clock::now();
}

QString joinedName(const json& o)
{
    // Trimming removes the blank left over when one part is missing: no first name and "Rao" give
    // "Rao", and two missing parts give an empty text.
    return (text(o, "firstName", {}) + QLatin1Char(' ') + text(o, "lastName", {})).trimmed();
}

} // namespace kelvora::hms
