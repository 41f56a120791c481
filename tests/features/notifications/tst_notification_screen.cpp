// The notification centre over the stand-in server with 75 low-stock alerts: the sidebar's badge before
// the centre opens, pages of 30 loaded by scrolling to the end, a card read by a click and all by "Mark
// All Read", a card deleted by its close mark and by a drag to the left, a failed page that waits for
// "Retry", and the empty and failure views. With KELVORA_GRAB_DIR set, the centre unread, read and empty.

#include "notifications_rig.h"

#include "features/notifications/providers/notification_provider.h"
#include "features/notifications/screens/notification_list.h"
#include "features/notifications/screens/notification_screen.h"
#include "screens/main_shell_screen.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/app_sidebar.h"
#include "widgets/load_state_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

// Drives the notification screen, and the main shell around it, with mouse events sent to real
// widgets, then checks three places: the widgets, the holder's state and the requests the server
// counted. One server and one container serve the whole run. showScreen() invalidates the provider
// first, so each screen it makes starts from a new holder and its first page. Tests that read or
// delete alerts seed 75 medicines again at their end, because the next test counts on 75 unread
// alerts. Many checks stand before settleNetwork() on purpose: they prove that the change shows
// before the server has answered.
class TestNotificationScreen : public QObject {
    Q_OBJECT

    InventoryRig rig;
    // Made in initTestCase() once the server runs and is seeded, and before the container is
    // built.
    std::unique_ptr<MockClock> clock;

    // Asked of the container at each call, since showScreen() invalidates the provider and a
    // reference kept from before could be to the old holder.
    NotificationNotifier& holder() { return rig.container->read(notificationProvider); }
    // The tests compare two of these counts, one from before an action and one from after, so
    // earlier requests don't matter.
    int listRequests() { return rig.server.requestCount(QStringLiteral("/api/notifications"), QStringLiteral("GET")); }

    // Returns once the first page has settled, so callers can check rows straight away. A fault
    // meant for the first load must therefore be added before this call, and one meant for the
    // second page after it.
    std::unique_ptr<NotificationScreen> showScreen()
    {
        rig.container->invalidate(notificationProvider);
        auto screen = std::make_unique<NotificationScreen>(*rig.container);
        screen->resize(720, 640);
        // QVERIFY leaves its function with a bare return, which does not compile where a value is
        // returned, so it sits in a lambda without one. A failure is recorded, but showScreen()
        // itself goes on.
        [&] { QVERIFY(showActive(*screen)); }();
        [&] { QVERIFY(settleNetwork()); }();
        return screen;
    }

    // The next turn after a frame, and what it sends.
    void step()
    {
        clock->advance(1ms);
        // A failure here leaves step() alone; the calling test carries on with its next line.
        QVERIFY(settleNetwork());
    }

    static void scrollToEnd(NotificationScreen& screen)
    {
        // The maximum is that of the rows held now. It grows with each page, so a test scrolls
        // again for each one.
        auto* bar = screen.list()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }

    // The point is in the viewport's coordinates, so events for it go to list()->viewport() and
    // not to the list. The row has to be scrolled into view.
    static QPoint centreOf(NotificationScreen& screen, int row)
    {
        return screen.list()->visualRect(screen.model()->index(row)).center();
    }

    // `held` is the buttons down after the event: the left one for a press or a move, none for a
    // release. sendEvent() delivers before it returns, so a test can check the state in the middle
    // of a drag.
    static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

private slots:
    // A card whose id comes back with another title, message, severity or time shows the new ones, as
    // does a card after a removed one.
    void aCardThatCameBackChangedShowsItsNewText()
    {
        // The message is built from the title, so a card given another title gets another message
        // too.
        const auto card = [](const char* id, const char* title, const char* severity) {
            NotificationItem n;
            n.id = QString::fromLatin1(id);
            n.title = QString::fromLatin1(title);
            n.message = n.title + QStringLiteral(" message");
            n.severity = QString::fromLatin1(severity);
            n.createdAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
            return n;
        };
        NotificationListModel model;
        model.setItems({card("a", "Low stock: Dolo", "Warning"), card("b", "Expiry: Crocin", "Info"), card("c", "Low stock: Pan", "Info")},
                       NotificationListModel::EndRow::None);
        // Attached after the first setItems(), so that filling the empty model is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The same id "a" with another title, severity and, one hour later, another time: the
        // model has to compare contents and not ids alone.
        NotificationItem again = card("a", "Out of stock: Dolo", "Critical");
        again.createdAt = again.createdAt.addSecs(3600);
        model.setItems({again, card("b", "Expiry: Crocin", "Info"), card("c", "Low stock: Pan", "Info")},
                       NotificationListModel::EndRow::None);
        QCOMPARE(model.item(0)->title, QStringLiteral("Out of stock: Dolo"));
        QCOMPARE(model.item(0)->severity, QStringLiteral("Critical"));
        QCOMPARE(model.item(0)->createdAt, again.createdAt);
        // data() without a role asks for the display role, which gives the title.
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("Out of stock: Dolo"));
        QCOMPARE(resets.count(), 0); // a repaint of the row, not a new list
        // "b" removed while "c" changed.
        model.setItems({again, card("c", "Low stock: Pantoprazole", "Warning")}, NotificationListModel::EndRow::None);
        // "c" moved from row 2 to row 1 in the same call that changed its text, so the removal and
        // the change must both be applied.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.item(1)->title, QStringLiteral("Low stock: Pantoprazole"));
        QCOMPARE(model.item(1)->severity, QStringLiteral("Warning"));
    }

    void initTestCase()
    {
        // The order matters: seeding needs a running server, and the container is made last. If
        // the start fails, the server's log is the failure message.
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        QVERIFY(seedLowStock(rig, 75));
        clock = std::make_unique<MockClock>();
        rig.makeContainer();
    }

    // Runs before each test function, so that controls set by one test, such as faults, do not
    // reach the next. If it fails, Qt Test skips that function.
    void init() { QVERIFY(rig.server.resetControls()); }

    void badgeBeforeOpeningAndTheCentreFromTheSidebar()
    {
        auto shell = std::make_unique<MainShellScreen>(*rig.container);
        shell->resize(1280, 800);
        QVERIFY(showActive(*shell));
        QVERIFY(settleNetwork());
        auto* badge = shell->sidebar()->findChild<QLabel*>(QStringLiteral("notificationBadge"));
        QVERIFY(badge && badge->isVisible());
        // The server's unread count for all 75 alerts, although no list is open yet.
        QCOMPARE(badge->text(), QStringLiteral("75"));

        QTest::mouseClick(shell->sidebar()->findChild<QWidget*>(QStringLiteral("notificationTile")), Qt::LeftButton);
        QVERIFY(shell->notificationsPage());
        auto* screen = shell->notificationsPage()->findChild<NotificationScreen*>();
        QVERIFY(screen);
        QVERIFY(settleNetwork());
        QCOMPARE(screen->model()->item(0)->notificationType, QStringLiteral("LowStock"));
        // The centre changes what the badge shows.
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, centreOf(*screen, 0));
        // After a read the count is taken from the cards held: 30 on the first page less the one
        // clicked is 29, not 74.
        QCOMPARE(badge->text(), QStringLiteral("29"));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationMarkAll")), Qt::LeftButton);
        // Checked before the network settles: the badge goes as soon as the button is clicked,
        // without waiting for the reply.
        QVERIFY(!badge->isVisible());
        QVERIFY(settleNetwork());
        // Back closes the page.
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationBack")), Qt::LeftButton);
        // The page may go in a later turn of the event loop, so this check is repeated until it
        // holds or times out.
        QTRY_VERIFY(!shell->notificationsPage());
        // The shell goes before the seeding, so no open centre is there while the alerts are
        // replaced.
        shell.reset();
        QVERIFY(seedLowStock(rig, 75)); // fresh alerts, unread again
    }

    void scrollingLoadsThePagesInTurn()
    {
        auto screen = showScreen();
        QCOMPARE(screen->model()->rowCount(), 31); // 30 cards and the end row
        saveGrab(screen.get(), QStringLiteral("notifications_unread"));
        // The second page is full, 30 + 30 = 60, and the last brings the remaining 15.
        for (int expected : {60, 75}) {
            scrollToEnd(*screen);
            step();
            QCOMPARE(int(holder().state().items.size()), expected);
        }
        // With the last page in, the end row is gone, so rows and cards are equal in number again.
        QCOMPARE(screen->model()->rowCount(), 75);
        QCOMPARE(screen->model()->endRow(), NotificationListModel::EndRow::None);
        const int sent = listRequests();
        scrollToEnd(*screen);
        step();
        // Reaching the end once more sends nothing, since the holder has every alert.
        QCOMPARE(listRequests(), sent);
    }

    void readAndMarkAllRead()
    {
        auto screen = showScreen();
        auto* markAll = screen->findChild<QPushButton*>(QStringLiteral("notificationMarkAll"));
        QVERIFY(markAll->isVisible());
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, centreOf(*screen, 1));
        // Read at once, before the server has answered.
        QVERIFY(holder().state().items[1].isRead);
        QCOMPARE(holder().state().unreadCount, 29);
        // The first click's PUT must have arrived before `marks` is taken, or it would be counted
        // against the second click.
        QVERIFY(settleNetwork());
        // A read card sends nothing when clicked.
        const int marks = rig.server.requestCount(QStringLiteral("/api/notifications/"), QStringLiteral("PUT"));
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, centreOf(*screen, 1));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/notifications/"), QStringLiteral("PUT")), marks);

        QTest::mouseClick(markAll, Qt::LeftButton);
        // With nothing unread the button hides, again ahead of the reply.
        QVERIFY(!markAll->isVisible());
        QVERIFY(std::all_of(holder().state().items.begin(), holder().state().items.end(),
                            [](const NotificationItem& n) { return n.isRead; }));
        QVERIFY(settleNetwork());
        saveGrab(screen.get(), QStringLiteral("notifications_read"));
        QVERIFY(seedLowStock(rig, 75));
    }

    void closeMarkAndSwipeDelete()
    {
        auto screen = showScreen();
        auto* view = screen->list()->viewport();
        // The id and the row's place are kept before the click, because another card then moves up
        // into row 0.
        const QString first = screen->model()->item(0)->id;
        const QRect row0 = screen->list()->visualRect(screen->model()->index(0));
        QTest::mouseClick(view, Qt::LeftButton, {}, NotificationCardDelegate::closeRect(row0).center());
        QCOMPARE(holder().state().total, 74);
        QVERIFY(screen->model()->item(0)->id != first);

        // A short drag springs back; a long one deletes.
        const QString second = screen->model()->item(0)->id;
        const QPoint from = centreOf(*screen, 0);
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(view, QEvent::MouseMove, from - QPoint(40, 0), Qt::LeftButton);
        // The card follows the pointer: 40 pixels to the left gives an offset of -40 while the
        // button is still held.
        QCOMPARE(screen->list()->swipeOffset(0), -40);
        mouse(view, QEvent::MouseButtonRelease, from - QPoint(40, 0), Qt::NoButton);
        QCOMPARE(screen->model()->item(0)->id, second);
        mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Ten moves, from 20 to 380 pixels, lead up to the release at 400, as a pointer would
        // report a drag.
        for (int dx = 20; dx <= 400; dx += 40)
            mouse(view, QEvent::MouseMove, from - QPoint(dx, 0), Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, from - QPoint(400, 0), Qt::NoButton);
        QVERIFY(screen->model()->item(0)->id != second);
        QCOMPARE(holder().state().total, 73);
        QVERIFY(settleNetwork());
        // One DELETE from the close mark and one from the long drag; the short drag sent none.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/notifications/"), QStringLiteral("DELETE")), 2);
        // Asked of the server directly, past the holder, to show that the deletes were kept there.
        // It comes before `sent` is taken, so this GET does not enter the count below.
        QCOMPARE(rig.server.sendJson("GET", QStringLiteral("/api/notifications?page=1&pageSize=30"), {}, rig.token)
                     .json()["total"].get<int>(), 73);

        // Pulled down from the top: the first page again. A short pull does nothing.
        const int sent = listRequests();
        // The pulls of 30 and 90 pixels may send one list request between them.
        for (const int pull : {30, 90}) {
            mouse(view, QEvent::MouseButtonPress, QPoint(200, 20), Qt::LeftButton);
            for (int dy = 10; dy <= pull; dy += 10)
                mouse(view, QEvent::MouseMove, QPoint(200, 20 + dy), Qt::LeftButton);
            mouse(view, QEvent::MouseButtonRelease, QPoint(200, 20 + pull), Qt::NoButton);
            QVERIFY(settleNetwork());
        }
        QCOMPARE(listRequests(), sent + 1);
        QCOMPARE(holder().state().total, 73);
        QVERIFY(seedLowStock(rig, 75));
    }

    void aFailedPageWaitsForRetry()
    {
        auto screen = showScreen();
        // Added after the first page has loaded, so it meets the request for page 2. It is used up
        // by that request: the retry below succeeds without the fault being removed.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/notifications"), 503, {}, QStringLiteral("GET"))));
        const int before = listRequests();
        scrollToEnd(*screen);
        step();
        QCOMPARE(listRequests(), before + 1);
        QCOMPARE(screen->model()->endRow(), NotificationListModel::EndRow::Retry);
        // 30 cards and the end row, which now offers "Retry" in place of loading.
        QCOMPARE(screen->model()->rowCount(), 31); // the cards stay
        // Nothing more is asked for while the row shows, however long it stays in view.
        clock->advance(2s);
        // A repaint of the visible end row must not start a load by itself.
        screen->list()->viewport()->update();
        QVERIFY(settleNetwork());
        QCOMPARE(listRequests(), before + 1);
        scrollToEnd(*screen);
        // Cards take rows 0 to 29, so the end row is row 30. It has to be in view for its
        // rectangle to lie inside the viewport.
        const QRect end = screen->list()->visualRect(screen->model()->index(30));
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, NotificationCardDelegate::retryRect(end).center());
        QVERIFY(settleNetwork());
        // The retry brought page 2: 30 + 30 cards.
        QCOMPARE(int(holder().state().items.size()), 60);
    }

    void emptyAndFailureViews()
    {
        auto screen = showScreen();
        auto* title = screen->findChild<QLabel*>(QStringLiteral("notificationEmptyTitle"));
        // The seeded medicines are out of stock but expire in 2099, so this filter finds nothing.
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationChipExpiry")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("No expiry alerts"));
        saveGrab(screen.get(), QStringLiteral("notifications_empty"));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationChipLowStock")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(screen->list()->isVisible());

        // A failed first load with nothing held: the failure with "Retry", as plain text.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/notifications"), 500,
                                                        R"({"message":"<b>Store offline</b>"})", QStringLiteral("GET"),
                                                        "application/json")));
        // The fault answers a single request, so the old screen goes first and the new one's first
        // load is what meets it.
        screen.reset();
        auto failed = showScreen();
        auto* error = failed->findChild<QLabel*>(QStringLiteral("notificationError"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("<b>Store offline</b>"));
        // text() gives back the same string whether or not the label renders the tags, so the
        // format needs its own check. QLabel's default would detect the markup and show it as
        // bold.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        // The fault is used up, so this attempt gets the real list.
        QTest::mouseClick(failed->findChild<QPushButton*>(QStringLiteral("notificationRetry")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(failed->list()->isVisible());

        // Nothing at all: "You're all caught up!".
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/notifications"), 200,
                                                        R"({"items":[],"total":0,"unreadCount":0})",
                                                        QStringLiteral("GET"), "application/json")));
        failed.reset();
        auto none = showScreen();
        // No filter is active here, so the general title shows and not one like "No expiry
        // alerts".
        QCOMPARE(none->findChild<QLabel*>(QStringLiteral("notificationEmptyTitle"))->text(),
                 QStringLiteral("You're all caught up!"));
        // An unread count of 0 leaves nothing to mark, so the button is hidden.
        QVERIFY(!none->findChild<QPushButton*>(QStringLiteral("notificationMarkAll"))->isVisible());
    }
};

QTEST_MAIN(TestNotificationScreen)
#include "tst_notification_screen.moc"
