#pragma once

// The toasts on show, as "title: message" (no title: the message alone).

#include "core/widgets/app_notification.h"

#include <QStringList>

namespace kelvora::testing {

inline QStringList toasts()
{
    QStringList shown;
    for (AppNotificationCard* card : AppNotification::active())
        shown << (card->title() ? *card->title() + QStringLiteral(": ") : QString()) + card->message();
    return shown;
}

} // namespace kelvora::testing
