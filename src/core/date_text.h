#pragma once

// Dates and times as the server takes them and as the screens write them.

#include <QDateTime>
#include <QString>

namespace kelvora {

// A moment as the server takes it in request bodies: converted to UTC, ISO 8601 with three digits of
// milliseconds and a trailing "Z" (2027-03-31T18:30:00.000Z). An invalid date gives "".
QString isoUtcText(const QDateTime& moment);

// A moment in the machine's local time on the 12-hour clock: "05 Mar 2025, 07:37 PM" (midnight is
// 12:00 AM, noon 12:00 PM). English month names and AM/PM whatever the machine's language.
QString dateTime12h(const QDateTime& moment);

// A moment as the server's books take it: the local wall-clock value without a zone,
// "2025-03-05T00:00:00.000". An invalid date gives "".
QString isoLocal(const QDateTime& moment);

// A day as the screens show it: "05 Mar 2025", English month names whatever the machine's language.
QString displayDate(const QDate& day);

} // namespace kelvora
