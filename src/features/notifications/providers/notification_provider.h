#pragma once

// The notification list: the server's notifications page after page (30 a page), restricted to one type
// or not, with the unread count the sidebar shows. Marking read and deleting change the list at once and
// tell the server without waiting. Only the reply of the latest page request is applied: a filter change
// while a page is loading asks for the new filter's first page at once, and the older reply is dropped.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"
#include "core/result.h"
#include "features/notifications/models/notification_item.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

class NotificationService;

// The rows are the pages in order, 30 a page, until they reach the server's total.
struct NotificationState : PagedListState<NotificationItem> {
    qint64 unreadCount = 0;
    std::optional<QString> activeFilter; // none: every type

    // A next page failed while the list holds items: the end row offers "Retry" instead of loading.
    bool nextPageFailed() const { return errorMessage.has_value() && !items.empty(); }
};

class NotificationNotifier : public PagedList<NotificationItem, NotificationState> {
    Q_OBJECT
public:
    // Loads the first page at once (not awaited).
    explicit NotificationNotifier(NotificationService& service);
    ~NotificationNotifier() override;

    // Page 1 (reset) or the page after the last one held; nothing while a load runs, and no next page
    // when nothing more is there.
    QCoro::Task<void> loadNotifications(bool reset = true);
    // The same filter again does nothing; another empties the list and loads its first page.
    void setFilter(std::optional<QString> filter);
    void markAsRead(const QString& id);
    void markAllAsRead();
    void deleteNotification(const QString& id);

private:
    static QCoro::Task<Result<PageReply<NotificationItem>>> pageOf(NotificationService& service, int page,
                                                                  std::optional<QString> type,
                                                                  Guarded<NotificationNotifier> self);
    static qint64 unreadIn(const std::vector<NotificationItem>& items);

    NotificationService& m_service;
};

// Made with the signed-in shell; sign-in, sign-out and the title bar's restart discard it.
extern const Provider<NotificationNotifier> notificationProvider;

} // namespace kelvora
