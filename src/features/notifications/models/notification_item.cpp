/*
 * Reads a notification from JSON, with defaults for what is missing, and words its age; both take
 * the current time as an argument and do not ask the clock.
 */
#include "features/notifications/models/notification_item.h"

namespace kelvora {

NotificationItem NotificationItem::fromJson(const json& j, const QDateTime& now)
{
    NotificationItem n;
    n.id = readAnyText(j, "id");
    n.title = readAnyText(j, "title");
    n.message = readAnyText(j, "message");
    n.notificationType = readAnyText(j, "notificationType");
    // An absent severity keeps the member's default, "Info".
    n.severity = readOptAnyText(j, "severity").value_or(n.severity);
    n.entityType = readAnyText(j, "entityType");
    n.entityId = readOptAnyText(j, "entityId");
    n.isRead = readFlag(j, "isRead", false);
    n.createdAt = readDateTime(j, "createdAt").value_or(now);
    return n;
}

// Each division drops the remainder, so an age is rounded down: 3599 seconds are "59m ago", 95
// minutes "1h ago", 45 days "1mo ago".
QString NotificationItem::timeAgo(const QDateTime& now) const
{
    const qint64 seconds = createdAt.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1h ago").arg(hours);
    const qint64 days = hours / 24;
    if (days < 30)
        return QStringLiteral("%1d ago").arg(days);
    return QStringLiteral("%1mo ago").arg(days / 30);
}

} // namespace kelvora
