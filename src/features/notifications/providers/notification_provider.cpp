/*
 * Fetches the notifications as typed pages for the shared paged list and keeps the list state in
 * step with what the user does to it. The base class asks for a page through the callable given in
 * the constructor; pageOf calls the service, readPage turns the JSON into items, and a page or a
 * failure goes back. The filter lives in the state, so it has to be set there before a first page
 * is requested. Marking and deleting change the state first and then call the service.
 */
#include "features/notifications/providers/notification_provider.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/notifications/services/notification_service.h"

#include <algorithm>

namespace kelvora {

const Provider<NotificationNotifier> notificationProvider{
    QStringLiteral("notification"),
    [](Ref& ref) { return std::make_unique<NotificationNotifier>(ref.watch(notificationServiceProvider)); },
    Lifetime::signedIn | Lifetime::restart};

namespace {

// The page's items, total and unread count; throws when the reply has not the page's shape.
struct Page {
    std::vector<NotificationItem> items;
    qint64 total = 0;
    std::optional<qint64> unreadCount;
};

Page readPage(const json& body)
{
    Page page;
    // One reading of the clock serves the whole page, so its items are all parsed against the same
    // moment.
    const QDateTime now = Clock::now();
    if (const json* items = strictOptList(body, "items"))
        for (const json& item : *items) {
            // One malformed entry rejects the whole page: pageOf catches the exception and returns
            // its general failure.
            if (!item.is_object())
                throw std::runtime_error("a notification is not an object");
            page.items.push_back(NotificationItem::fromJson(item, now));
        }
    // Without a total, the number of items in this page stands in for it: 30 items and no total
    // give 30.
    page.total = strictOptInt(body, "total").value_or(qint64(page.items.size()));
    page.unreadCount = strictOptInt(body, "unreadCount");
    return page;
}

} // namespace

NotificationNotifier::NotificationNotifier(NotificationService& service)
    : PagedList(
          [this, &service](Ask ask) {
              // The filter is read at each request, not captured once, so a request made after
              // setFilter carries the new type.
              return pageOf(service, ask.page, state().activeFilter, Guarded<NotificationNotifier>(this));
          },
          {.pageSize = 30, .end = PageEnd::total}),
      m_service(service)
{
}

NotificationNotifier::~NotificationNotifier()
{
    endGuards(this);
}

qint64 NotificationNotifier::unreadIn(const std::vector<NotificationItem>& items)
{
    return std::count_if(items.begin(), items.end(), [](const NotificationItem& n) { return !n.isRead; });
}

// Static, with the type and the guard taken by value into the coroutine's frame: the notifier may
// be gone when the reply arrives, so nothing here uses it except through the guard.
QCoro::Task<Result<PageReply<NotificationItem>>> NotificationNotifier::pageOf(NotificationService& service, int page,
                                                                             std::optional<QString> type,
                                                                             Guarded<NotificationNotifier> self)
{
    Result<json> reply = co_await settled(service.getNotifications(page, std::move(type)));
    // Starts as the failure to return, so a reply that cannot be read leaves this message; a
    // failure of the service replaces it with its own.
    Result<PageReply<NotificationItem>> read = Failure(QStringLiteral("Failed to fetch notifications"));
    if (reply.isFailure()) {
        read = reply.failure();
        co_return read;
    }
    try {
        Page received = readPage(reply.data());
        // The tenant's unread count comes with every page; a page without it leaves the count shown.
        const std::optional<qint64> unread = received.unreadCount;
        read = Success{PageReply<NotificationItem>{.items = std::move(received.items),
                                                   .total = received.total,
                                                   .alsoTaken = [self, unread] {
                                                       if (self && unread)
                                                           self->update([&](NotificationState& s) { s.unreadCount = *unread; });
                                                   }}};
    } catch (const std::exception&) {
    }
    co_return read;
}

QCoro::Task<void> NotificationNotifier::loadNotifications(bool reset)
{
    if (state().isLoading || (!reset && !state().hasMore))
        co_return;
    co_await (reset ? loadFirstPage() : loadNextPage());
}

void NotificationNotifier::setFilter(std::optional<QString> filter)
{
    if (filter == state().activeFilter)
        return;
    update([&](NotificationState& s) { s.activeFilter = std::move(filter); });
    // A load of the old filter may be running: its reply is dropped with the rows.
    clear();
    loadFirstPage();
}

void NotificationNotifier::markAsRead(const QString& id)
{
    update([&](NotificationState& s) {
        for (NotificationItem& n : s.items)
            if (n.id == id)
                n = n.asRead();
        s.unreadCount = unreadIn(s.items);
    });
    m_service.markAsRead(id);
}

void NotificationNotifier::markAllAsRead()
{
    update([](NotificationState& s) {
        for (NotificationItem& n : s.items)
            n = n.asRead();
        // Zero is set rather than counted from the rows, so it also covers unread notifications on
        // pages not loaded yet.
        s.unreadCount = 0;
    });
    m_service.markAllAsRead();
}

void NotificationNotifier::deleteNotification(const QString& id)
{
    update([&](NotificationState& s) {
        std::erase_if(s.items, [&](const NotificationItem& n) { return n.id == id; });
        s.total -= 1;
        s.unreadCount = unreadIn(s.items);
    });
    m_service.deleteNotification(id);
}

} // namespace kelvora
