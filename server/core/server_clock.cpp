/*
 * Adds one process-wide offset to the machine's UTC clock; local time and the day derive from that
 * sum, so a shift moves all three together.
 */
#include "core/server_clock.h"

#include "core/tenant_clock.h"

#include <atomic>

namespace kelvora::server {

namespace {
std::atomic<qint64> g_offsetMs{0};
}

QDateTime serverNow()
{
    return serverNowUtc().toTimeZone(tenantZone());
}

QDateTime serverNowUtc()
{
    return QDateTime::currentDateTimeUtc().addMSecs(g_offsetMs.load());
}

QDate serverToday()
{
    return serverNow().date();
}

qint64 serverClockOffsetMs()
{
    return g_offsetMs.load();
}

void setServerClockOffsetMs(qint64 offsetMs)
{
    g_offsetMs.store(offsetMs);
}

}  // namespace kelvora::server
