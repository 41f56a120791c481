#pragma once

// The stand-in's notion of "now" for what it dates and counts by day (documents, postings, reports,
// "today" lists). It runs with the machine's clock, shifted by an offset that the test controls may set
// (PUT /__test/clock), so that a test playing a whole day can hold the server inside one day whatever the
// hour it runs at. Connection time-outs, token lifetimes, rate limits and the log keep the real clock.

#include <QDate>
#include <QDateTime>

namespace kelvora::server {

QDateTime serverNow();     // on the tenant's clock (India's, core/tenant_clock.h)
QDateTime serverNowUtc();  // what the server stamps documents with
QDate serverToday();       // the tenant's day of serverNow()

// The shift from the machine's clock, in milliseconds (0 unless a test set one).
qint64 serverClockOffsetMs();
void setServerClockOffsetMs(qint64 offsetMs);

}  // namespace kelvora::server
