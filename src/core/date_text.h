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

// The one way a moment from the server or the store becomes a day or a text on a screen or a page: on
// the machine's local clock (the server writes UTC: its "2025-03-04T18:30:00.000Z" is 5 Mar in India).
// Never `moment.date()` or `moment.toString(...)` on a moment read back, which give the UTC day.
// The day the moment falls on locally; an invalid moment gives an invalid day.
QDate localDay(const QDateTime& moment);
// The moment on the local clock written with Qt's `pattern` ("dd MMM yyyy", "MM/yy"), English month
// and day names whatever the machine's language; an invalid moment gives "".
QString localText(const QDateTime& moment, const QString& pattern);

// The one way a stored expiry becomes a day or a month on a screen or a page: on India's calendar
// (UTC+05:30), whatever the machine's zone. The server keeps the moment in UTC, so an expiry typed as
// 06/28 in India comes back as "2028-05-31T18:30:00.000Z", which is June 2028 (May on the UTC day, and
// on the calendars west of India). A moment without a zone (made here from a typed month, or a stored
// text without one) is read as its own date. An invalid moment gives an invalid day.
QDate expiryDay(const QDateTime& expiry);
// The expiry's day on India's calendar written with `pattern` ("MM/yy", "MM/yyyy", "MMM yyyy",
// "yyyy-MM", "dd MMM yyyy"), English month names; an invalid moment gives "".
QString expiryText(const QDateTime& expiry, const QString& pattern);
// The same from a stored text: an ISO date or date-time is read as above; any other text is given back
// as it is, and an empty one as "".
QString expiryText(const QString& stored, const QString& pattern);

} // namespace kelvora
