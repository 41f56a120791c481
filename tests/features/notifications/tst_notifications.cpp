// The notification record, and the notification list's holder over the stand-in server: pages of 30 to
// the end, the filter, read and delete changes with the unread count the sidebar shows, replies without
// their counts, a failed next page, and a filter change while a page is on its way.

#include "notifications_rig.h"

#include "features/notifications/models/notification_item.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/notifications/services/notification_service.h"
#include "support/settle.h"

using namespace kelvora;
using namespace kelvora::testing;
using json = nlohmann::ordered_json;

// Checks how a notification is read from JSON and how its age is worded, then drives the list's
// holder without any widget. A case calls the holder, checks what changed at once, lets the
// network settle and checks the state the replies left. The server and container are shared by all
// cases, and fresh() gives a case a new holder with its first page loaded. Cases that change
// alerts on the server seed them again, since the expected counts start from 75.
class TestNotifications : public QObject {
    Q_OBJECT

    InventoryRig rig;

    // No load is called for here: the new holder starts its first one itself. References from an
    // earlier fresh() should not be used after another call, because the provider has been
    // invalidated.
    NotificationNotifier& fresh()
    {
        rig.container->invalidate(notificationProvider);
        auto& holder = rig.container->read(notificationProvider);
        // The lambda gives QVERIFY a function without a return value to leave; fresh() still
        // returns the holder after a failure.
        [&] { QVERIFY(settleNetwork()); }();
        return holder;
    }

    // Compared before and after a call, to show whether the call sent a request.
    int listRequests() { return rig.server.requestCount(QStringLiteral("/api/notifications"), QStringLiteral("GET")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        QVERIFY(seedLowStock(rig, 75));
        rig.makeContainer();
    }

    void init() { QVERIFY(rig.server.resetControls()); }

    // The rows sit at the edges between units. Parts of a unit are dropped, so 90 minutes is 1h,
    // and a month counts as 30 days: 29 days stay days, while 65 / 30 gives 2mo. A time in the
    // future reads as "just now".
    void timeAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << "just now";
        QTest::newRow("5 min") << qint64(5 * 60) << "5m ago";
        QTest::newRow("90 min") << qint64(90 * 60) << "1h ago";
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23h ago";
        QTest::newRow("29 days") << qint64(29) * 86400 << "29d ago";
        QTest::newRow("30 days") << qint64(30) * 86400 << "1mo ago";
        QTest::newRow("65 days") << qint64(65) * 86400 << "2mo ago";
        QTest::newRow("2 h ahead") << qint64(-2 * 3600) << "just now";
    }

    void timeAgo()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 4, 5), QTime(10, 0));
        NotificationItem n;
        // A negative secondsAgo puts the time ahead: -7200 gives two hours after `now`.
        n.createdAt = now.addSecs(-secondsAgo);
        QCOMPARE(n.timeAgo(now), text);
        // A "Z" time read from the server is the same moment as the local one.
        n.createdAt = now.toUTC().addSecs(-secondsAgo);
        QCOMPARE(n.timeAgo(now), text);
    }

    void readsLeniently()
    {
        const QDateTime now(QDate(2026, 4, 5), QTime(10, 0));
        // Each field is odd in its own way: a number as id becomes text, a missing severity
        // becomes "Info", a null entity id stays unset, and a time that can't be parsed falls back
        // to the `now` passed in.
        const auto n = NotificationItem::fromJson(
            json{{"id", 42}, {"title", "T"}, {"isRead", "true"}, {"entityId", nullptr}, {"createdAt", "yesterday"}}, now);
        QCOMPARE(n.id, QStringLiteral("42"));
        QCOMPARE(n.severity, QStringLiteral("Info"));
        // The text "true" does not count as read; the JSON boolean does, as the last check shows.
        QVERIFY(!n.isRead);
        QVERIFY(!n.entityId);
        QCOMPARE(n.createdAt, now);
        QCOMPARE(n.timeAgo(now), QStringLiteral("just now"));
        QVERIFY(NotificationItem::fromJson(json{{"isRead", true}}, now).isRead);
    }

    void pagesToTheEnd()
    {
        auto& holder = fresh();
        QCOMPARE(holder.state().items.size(), size_t(30));
        QCOMPARE(holder.state().total, 75);
        QCOMPARE(holder.state().unreadCount, 75);
        QCOMPARE(holder.state().items.front().notificationType, QStringLiteral("LowStock"));
        // false asks for the page after the current one, true for the first page again.
        holder.loadNotifications(false);
        QVERIFY(settleNetwork());
        holder.loadNotifications(false);
        QVERIFY(settleNetwork());
        // 30 + 30 + 15 items over three pages.
        QCOMPARE(holder.state().items.size(), size_t(75));
        QCOMPARE(holder.state().currentPage, 3);
        QVERIFY(!holder.state().hasMore);
        // An item repeated across two pages would leave 75 entries in the list but fewer ids in
        // the set.
        QSet<QString> ids;
        for (const auto& n : holder.state().items)
            ids.insert(n.id);
        QCOMPARE(ids.size(), 75);
        // Nothing more to ask for.
        const int before = listRequests();
        holder.loadNotifications(false);
        QVERIFY(settleNetwork());
        // With hasMore false the call returns without a request.
        QCOMPARE(listRequests(), before);
    }

    void readAndDeleteChangeTheCounts()
    {
        auto& holder = fresh();
        const QString first = holder.state().items[0].id;
        const QString second = holder.state().items[1].id;
        holder.markAsRead(first);
        // The unread items among the 30 held, not the server's 75.
        QCOMPARE(holder.state().unreadCount, 29);
        QVERIFY(holder.state().items[0].isRead);
        holder.deleteNotification(second);
        // The deleted item was unread, so all three counts drop by one before the server answers:
        // total 75 to 74, items 30 to 29, unread 29 to 28.
        QCOMPARE(holder.state().total, 74);
        QCOMPARE(holder.state().items.size(), size_t(29));
        QCOMPARE(holder.state().unreadCount, 28);
        // Both changes must have reached the server before the next holder asks for its first
        // page.
        QVERIFY(settleNetwork());

        // The server kept both: a new first page says so.
        auto& again = fresh();
        QCOMPARE(again.state().total, 74);
        // The server counts every alert: 75 less one read and one deleted is 73, where the old
        // holder had 28 from its own items.
        QCOMPARE(again.state().unreadCount, 73);
        QVERIFY(again.state().items[0].isRead);

        again.markAllAsRead();
        QCOMPARE(again.state().unreadCount, 0);
        QVERIFY(std::all_of(again.state().items.begin(), again.state().items.end(),
                            [](const NotificationItem& n) { return n.isRead; }));
        QVERIFY(settleNetwork());
        // A new holder shows that the server took the change, not just the local list.
        QCOMPARE(fresh().state().unreadCount, 0);
        // Put back for the other cases.
        QVERIFY(seedLowStock(rig, 75));
        rig.server.send("POST", QStringLiteral("/__test/reset"));
    }

    void filters()
    {
        // Seeded here again, so the counts below don't depend on what the case before left.
        QVERIFY(seedLowStock(rig, 75));
        auto& holder = fresh();
        const int before = listRequests();
        holder.setFilter(std::nullopt); // the filter already active
        QVERIFY(settleNetwork());
        QCOMPARE(listRequests(), before);

        holder.setFilter(QStringLiteral("Expiry"));
        // The old filter's items go at once, before the new reply, so they are not shown under the
        // new filter.
        QVERIFY(holder.state().items.empty());
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().activeFilter, std::optional<QString>(QStringLiteral("Expiry")));
        QCOMPARE(holder.state().total, 0);
        QCOMPARE(holder.state().unreadCount, 75); // the tenant's, whatever the filter

        // "All" sends no type: every alert again.
        holder.setFilter(std::nullopt);
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().total, 75);
        QCOMPARE(holder.state().items.size(), size_t(30));
    }

    void repliesWithoutCounts()
    {
        auto& holder = fresh();
        QCOMPARE(holder.state().unreadCount, 75);
        // The reply has neither "total" nor "unreadCount".
        QVERIFY(rig.server.addFault(ServerFault::answer(
            QStringLiteral("/api/notifications"), 200,
            R"({"items":[{"id":"a","title":"A"},{"id":"b","title":"B","isRead":true}]})", QStringLiteral("GET"),
            "application/json")));
        holder.loadNotifications(true);
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().items.size(), size_t(2));
        // Without a total, the number of items received stands in for it.
        QCOMPARE(holder.state().total, 2);
        // The earlier count is kept and not recounted from the items, which would give 1, as only
        // "a" is unread.
        QCOMPARE(holder.state().unreadCount, 75);
        QVERIFY(!holder.state().hasMore);
    }

    void failedNextPage()
    {
        auto& holder = fresh();
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/notifications"), 503, {}, QStringLiteral("GET"))));
        holder.loadNotifications(false);
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().items.size(), size_t(30));
        QVERIFY(holder.state().errorMessage);
        QVERIFY(holder.state().nextPageFailed());
        // The page number moves on with a successful reply, so the failed page 2 is not skipped.
        QCOMPARE(holder.state().currentPage, 1);
        // The next attempt asks for page 2 again, and clears the failure.
        holder.loadNotifications(false);
        QVERIFY(settleNetwork());
        QCOMPARE(holder.state().items.size(), size_t(60));
        QCOMPARE(holder.state().currentPage, 2);
        QVERIFY(!holder.state().errorMessage);

        // A refused first page keeps what is shown and tells why.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/notifications"), 404, {}, QStringLiteral("GET"))));
        holder.loadNotifications(true);
        QVERIFY(settleNetwork());
        // The 404 has no body to take a message from, so the general text is used.
        QCOMPARE(holder.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to fetch notifications")));
        // A reload that fails does not clear the list: both pages, 60 items, stay.
        QCOMPARE(holder.state().items.size(), size_t(60));
    }

    void filterChangeDuringALoad()
    {
        auto& holder = fresh();
        // The delay meets the page 2 request, which is sent first, so the reply for the new filter
        // overtakes it.
        ServerFault slow;
        slow.path = QStringLiteral("/api/notifications");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 400;
        QVERIFY(rig.server.addFault(slow));
        holder.loadNotifications(false); // page 2 of every type, slow
        // The first request must still be on its way here, or the filter change would not meet a
        // load in progress.
        QVERIFY(holder.state().isLoading);
        holder.setFilter(QStringLiteral("Expiry"));
        QVERIFY(settleNetwork());
        // The old filter's page 2 came last but was dropped: the list is the new filter's.
        QCOMPARE(holder.state().activeFilter, std::optional<QString>(QStringLiteral("Expiry")));
        QVERIFY(holder.state().items.empty());
        QCOMPARE(holder.state().total, 0);
        // Had the late reply been applied, the page would be 2 and low-stock items would stand
        // under "Expiry".
        QCOMPARE(holder.state().currentPage, 1);
        // Dropping a reply must not leave the holder marked as loading.
        QVERIFY(!holder.state().isLoading);
    }
};

// Any free function or second test class belongs above this line, which defines main() for
// TestNotifications alone.
QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
