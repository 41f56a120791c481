#pragma once

// One of the tenant's notifications (an expiry or low-stock alert, or another kind the server sends) as
// the notification centre shows it. Read leniently: every member in its text form, the read flag only
// when it is the boolean true, a creation time that does not read taken as the moment of reading.

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora {

struct NotificationItem {
    QString id;
    QString title;
    QString message;
    QString notificationType; // "Expiry", "LowStock", or another kind
    QString severity = QStringLiteral("Info"); // "Critical", "Warning", anything else information
    QString entityType;
    std::optional<QString> entityId;
    bool isRead = false;
    QDateTime createdAt;

    bool operator==(const NotificationItem&) const = default;

    // `now` is the moment of reading, taken for a creation time that is absent or does not read.
    static NotificationItem fromJson(const json& j, const QDateTime& now);

    // "just now", "5m ago", "1h ago", "29d ago", "2mo ago" (months of 30 days); a time in the future is
    // "just now".
    QString timeAgo(const QDateTime& now) const;

    NotificationItem asRead() const
    {
        NotificationItem copy = *this;
        copy.isRead = true;
        return copy;
    }
};

} // namespace kelvora
