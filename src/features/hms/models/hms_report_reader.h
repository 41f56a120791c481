#pragma once

// How the hospital's report screens read a report reply. Every key is looked up as sent by the newer
// server (lowerCamelCase) and then as the older one sends it (UpperCamelCase, or the alternate given,
// such as "UPI"); a key present under neither, or null, takes the fallback. The figures are written
// for the screens here, so that every report writes a count, an amount and a percentage alike.

#include "core/json_readers.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kelvora::hms::report {

// The member under `key`, else under `alternate` (the key with its first letter upper-cased when
// none is given); null when both are absent or null.
const json* member(const json& o, std::string_view key, std::string_view alternate = {});

// A whole number: 0 when absent; anything other than a JSON integer throws JsonKindError (a count of
// 12.0 is not a count).
qint64 strictCount(const json& o, std::string_view key, std::string_view alternate = {});
// A number as a real: 0 when absent; anything other than a JSON number throws JsonKindError.
double strictNumber(const json& o, std::string_view key, std::string_view alternate = {});

// A member as shown: a count in plain digits ("0" when absent), an amount as "₹1234.50" ("₹0.00" when
// absent), text (the fallback when absent). A value of another kind shows "—" rather than a figure
// it does not hold.
QString countText(const json& o, std::string_view key, std::string_view alternate = {});
QString amountText(const json& o, std::string_view key, std::string_view alternate = {});
QString text(const json& o, std::string_view key, const QString& fallback, std::string_view alternate = {});
// A number as a real (0 when absent or of another kind).
double number(const json& o, std::string_view key, std::string_view alternate = {});
// The object or list under the key; an empty one when absent or of another kind.
json object(const json& o, std::string_view key, std::string_view alternate = {});
json list(const json& o, std::string_view key, std::string_view alternate = {});

// "₹" and two decimals without grouping: 1234.5 -> "₹1234.50".
QString rupees(double amount);
// One decimal and "%": 66.666 -> "66.7%".
QString percent1(double value);
// A day on the range buttons and in the tables: "Mar 5, 2025", English month names.
QString shortDate(const QDate& day);
// The calendar day of an ISO 8601 date or date-time text, on the local clock when the text carries a
// zone; none when the text is no such date.
std::optional<QDate> dayOf(const QString& text);

} // namespace kelvora::hms::report

namespace kelvora::hms::report {

// The four live figures of the reports hub, from the census reply.
struct QuickStats {
    qint64 totalInpatients = 0;
    qint64 admissionsToday = 0;
    qint64 dischargesToday = 0;
    double wardOccupancy = 0.0; // the occupied beds of every ward over all their beds (occupancyPercent)
};

// Throws JsonKindError when a count (a ward's beds and occupied beds too) is not an integer or a ward is
// not an object: the hub then keeps the figures it had.
QuickStats quickStats(const json& census);

} // namespace kelvora::hms::report
