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
    const QDateTime now = Clock::now();
    if (const json* items = strictOptList(body, "items"))
        for (const json& item : *items) {
            if (!item.is_object())
                throw std::runtime_error("a notification is not an object");
            page.items.push_back(NotificationItem::fromJson(item, now));
        }
    page.total = strictOptInt(body, "total").value_or(qint64(page.items.size()));
    page.unreadCount = strictOptInt(body, "unreadCount");
    return page;
}

} // namespace

NotificationNotifier::NotificationNotifier(NotificationService& service) : m_service(service)
{
    loadNotifications(true);
}

NotificationNotifier::~NotificationNotifier()
{
    endGuards(this);
}

qint64 NotificationNotifier::unreadIn(const std::vector<NotificationItem>& items)
{
    return std::count_if(items.begin(), items.end(), [](const NotificationItem& n) { return !n.isRead; });
}

QCoro::Task<void> NotificationNotifier::loadNotifications(bool reset)
{
    if (state().isLoading || (!reset && !state().hasMore()))
        co_return;
    co_await load(reset ? 1 : state().currentPage + 1, reset);
}

QCoro::Task<void> NotificationNotifier::load(int page, bool reset)
{
    const Guarded<NotificationNotifier> self(this);
    const quint64 generation = m_generation.next();
    update([](NotificationState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    Result<json> reply = co_await settled(m_service.getNotifications(page, state().activeFilter));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    Page received;
    if (reply.isSuccess()) {
        try {
            received = readPage(reply.data());
        } catch (const std::exception&) {
            reply = Failure(QStringLiteral("Failed to fetch notifications"));
        }
    }
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](NotificationState& s) {
            s.isLoading = false;
            s.errorMessage = message;
        });
        co_return;
    }
    update([&](NotificationState& s) {
        if (reset)
            s.items = std::move(received.items);
        else
            s.items.insert(s.items.end(), std::make_move_iterator(received.items.begin()),
                           std::make_move_iterator(received.items.end()));
        s.isLoading = false;
        s.totalItems = received.total;
        s.unreadCount = received.unreadCount.value_or(s.unreadCount);
        s.currentPage = page;
    });
}

void NotificationNotifier::setFilter(std::optional<QString> filter)
{
    if (filter == state().activeFilter)
        return;
    update([&](NotificationState& s) {
        s.activeFilter = std::move(filter);
        s.items.clear();
        s.currentPage = 1;
    });
    // Not through loadNotifications: a load of the old filter may be running, and its reply is dropped.
    load(1, true);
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
        s.unreadCount = 0;
    });
    m_service.markAllAsRead();
}

void NotificationNotifier::deleteNotification(const QString& id)
{
    update([&](NotificationState& s) {
        std::erase_if(s.items, [&](const NotificationItem& n) { return n.id == id; });
        s.unreadCount = unreadIn(s.items);
        s.totalItems -= 1;
    });
    m_service.deleteNotification(id);
}

} // namespace kelvora
