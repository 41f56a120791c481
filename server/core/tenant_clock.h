#pragma once

// The tenant's clock (serverNow()/serverToday() of core/server_clock.h read it). The pharmacies and hospitals this server keeps are in India, so "today", the day a
// document was made, a month and a financial year are India's, whatever the zone of the machine the
// server runs on (a server kept in UTC would otherwise put a sale at 00:30 in India on the day before).

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace kelvora::server {

// India Standard Time.
const QTimeZone& tenantZone();

// A moment on the tenant's clock: one with a zone or offset converted to it; one without (a stored or
// requested "2025-03-05T00:00:00") is taken as the tenant's own wall-clock time. Invalid stays invalid.
QDateTime onTenantClock(const QDateTime& moment);
// The tenant's day of a moment (as onTenantClock reads it).
QDate tenantDay(const QDateTime& moment);

}  // namespace kelvora::server
