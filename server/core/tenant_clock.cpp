#include "core/tenant_clock.h"

namespace kelvora::server {

const QTimeZone& tenantZone()
{
    // India keeps one offset all year: the fixed +05:30 stands in where the zone database is missing.
    static const QTimeZone zone = [] {
        QTimeZone named("Asia/Kolkata");
        return named.isValid() ? named : QTimeZone(5 * 3600 + 30 * 60);
    }();
    return zone;
}

QDateTime onTenantClock(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    if (moment.timeSpec() == Qt::LocalTime)
        return QDateTime(moment.date(), moment.time(), tenantZone());
    return moment.toTimeZone(tenantZone());
}

QDate tenantDay(const QDateTime& moment)
{
    return onTenantClock(moment).date();
}

}  // namespace kelvora::server
