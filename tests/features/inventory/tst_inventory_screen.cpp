// The Inventory screen over the stand-in server with 450 generated medicines, as a user drives it:
// opened with Alt+V and searched after "/", the chips and the page size "All", selecting everything and
// deleting it in chunks (and a chunk that fails), a single delete, the Allow Billing switch written to
// the local store, the filter dialog's cut-off kept over a restart, the hard refresh that keeps the
// typed search, and the alerts drawer following the list. With KELVORA_GRAB_DIR set, pictures of the
// screen at 1280 and 900 pixels, of the drawer and of the filter dialog are saved there.

#include "inventory_rig.h"

#include "app/root_screens.h"
#include "features/inventory/providers/inventory_provider.h"
#include "features/inventory/screens/inventory_screen.h"
#include "features/inventory/widgets/advanced_filters_dialog.h"
#include "features/inventory/widgets/inventory_alerts_drawer.h"
#include "features/inventory/widgets/medicine_cards.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/await.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"
#include "widgets/progress_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

// Sends clicks and keys to the real screen, then checks what the widgets show, what the notifier's
// state holds and which requests the server counted. Before each test the server is filled again
// and a new container is made. showScreen then builds the screen over that container and waits
// until its first load is in; only the Alt+V test builds the whole shell instead. Typing pauses
// and long presses run on the mock clock, so they end only when a test advances it, while
// settleNetwork waits for replies. A screen must be gone before its container is replaced or
// reset, since it was built from it.
class TestInventoryScreen : public QObject {
    Q_OBJECT

    InventoryRig rig;
    // Made once and shared by the tests, so mocked time runs on from one test to the next. Tests
    // should advance it by spans and not count on a fixed starting time.
    std::unique_ptr<MockClock> clock;
    // Declared after the rig and the clock, so it is destroyed before either of them. It stays
    // null in the Alt+V test, where the shell owns the inventory screen.
    std::unique_ptr<InventoryScreen> screen;

    // Looked up again at each call because a hard refresh or a discarded list puts a new notifier
    // in the container. A reference kept across such a step would still mean the old one.
    InventoryNotifier& list() { return rig.container->read(inventoryProvider); }

    void showScreen(int width = 1280, int height = 860)
    {
        // The constructor starts the reading of providers, so whatever a test sets on list()
        // beforehand, such as a filter, is already in force when the screen appears.
        screen = std::make_unique<InventoryScreen>(*rig.container);
        screen->resize(width, height);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Waits for the first page and its counters; callers read the state and the card positions
        // straight afterwards.
        QVERIFY(settleNetwork());
    }

    // Finds a widget by object name and type anywhere below the current screen, and gives null
    // when either differs. The names are therefore part of what these tests rely on. Pointers it
    // returned die with the screen and must be fetched again after a restart.
    template <class T = QWidget>
    T* part(const QString& name)
    {
        return screen->findChild<T*>(name);
    }

    void chooseAll()
    {
        auto* sizes = part<QComboBox>(QStringLiteral("inventoryPageSize"));
        // Looks the entry up by its data, where 0 means no page limit, so the place of "All" in
        // the box may change.
        sizes->setCurrentIndex(sizes->findData(0));
        // Setting the index in code does not emit activated, which Qt keeps for a choice made by
        // the user, so the signal is sent by hand.
        Q_EMIT sizes->activated(sizes->currentIndex());
        QVERIFY(settleNetwork());
    }

    int requests(const QString& path, const QString& method)
    {
        return rig.server.requestCount(path, method);
    }

private slots:
    void initTestCase()
    {
        // When this fails Qt Test runs none of the test functions, so the server's log is given as
        // the reason.
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        clock = std::make_unique<MockClock>();
    }

    void init()
    {
        // Filled anew for each test, since several of them delete. The number fixes later
        // expectations: 450 at 20 a page makes 23 pages, and in chunks of 200 it makes 200, 200
        // and 50.
        QVERIFY(rig.generateMedicines(450));
        // A fault one test registered must not answer a request of the next.
        QVERIFY(rig.server.resetControls());
        // A new container means new notifiers, so no filter, search or selection carries over from
        // the test before.
        rig.makeContainer();
    }

    // Runs after a failed test as well, so it copes with a screen that was never made. The order
    // matters: first the screen, then the answers still on their way, and the container last.
    void cleanup()
    {
        screen.reset();
        // The prepared answer is static. One that no dialog used up would otherwise answer the
        // first question of the next test.
        ConfirmDialog::setNextAnswer(std::nullopt);
        // Replies still under way arrive here, while the container and its notifiers still exist.
        QVERIFY(settleNetwork());
        rig.container.reset();
    }

    // Goes through the authenticated shell and not showScreen, because both the shortcut and the
    // keyboard focus belong to the whole window.
    void altVThenSlashAndTypingSearchOnceAfterThePause()
    {
        QWidget* window = createAuthenticatedShell(*rig.container, nullptr);
        window->resize(1280, 860);
        QVERIFY(showActive(*window));
        // Focus may arrive some time after the window becomes active, and the key click needs a
        // widget to go to, so this polls for it.
        QTRY_VERIFY(QApplication::focusWidget());
        // Sent to whatever has the focus and not to the shell itself, as a real key press would
        // be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        settleEvents();
        auto* inventory = window->findChild<InventoryScreen*>();
        QVERIFY(inventory && inventory->isVisible());
        QVERIFY(settleNetwork());
        // One page at the default size of 20, not all 450.
        QCOMPARE(inventory->listView()->medicines()->medicineCount(), 20);

        // The slash goes to the widget focused at that moment; it must move the focus to the
        // search field, as the next line checks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), inventory->searchField());
        QTest::keyClicks(inventory->searchField(), QStringLiteral("par"));
        // The last letter comes 300 ms into the pause and starts it again.
        clock->advance(300ms);
        QTest::keyClicks(inventory->searchField(), QStringLiteral("a"));
        // By now 699 ms have passed since the first letters but only 399 since the last one. A
        // pause counted from the first letter would have searched long ago.
        clock->advance(399ms);
        QCOMPARE(list().state().searchText, QString());
        // This completes 400 ms since the last letter, and the whole text is taken over in one go.
        clock->advance(1ms);
        QCOMPARE(list().state().searchText, QStringLiteral("para"));
        QVERIFY(settleNetwork());
        // The shell was built from the container, so it has to go before cleanup resets that;
        // cleanup itself only knows about the screen member.
        delete window;
    }

    void chipsScheduleAndPager()
    {
        showScreen();
        // 450 medicines at 20 a page are 22.5 pages, rounded up to 23.
        QCOMPARE(part<QLabel>(QStringLiteral("inventoryPageText"))->text(), QStringLiteral("Page 1 of 23"));
        QVERIFY(!part<QPushButton>(QStringLiteral("inventoryPrev"))->isEnabled());
        QTest::mouseClick(part<QPushButton>(QStringLiteral("inventoryNext")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(list().state().currentPage, 2);
        QVERIFY(part<QPushButton>(QStringLiteral("inventoryPrev"))->isEnabled());

        // A copy, so the figures compared below stay those of the unfiltered list whatever the
        // state does next.
        const DashboardStatsDto stats = list().state().stats;
        QCOMPARE(stats.totalMedicines, 450);
        // The chip's number is worked out from two counters: with 30 expired, for example, it
        // would read "Non Expired (420)".
        QCOMPARE(part<QPushButton>(QStringLiteral("inventoryChipNonExpired"))->text(),
                 QStringLiteral("Non Expired (%1)").arg(stats.totalMedicines - stats.expiredCount));
        // Clicked while page 2 is showing, so that the return to page 1 can be seen. A shorter
        // filtered list might have no second page.
        QTest::mouseClick(part<QPushButton>(QStringLiteral("inventoryChipLowStock")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(list().state().activeFilter, QStringLiteral("LowStock"));
        QCOMPARE(list().state().currentPage, 1);
        for (const MedicineListItemDto& m : list().state().medicineList())
            QVERIFY(m.isLowStock);

        auto* schedule = part<QComboBox>(QStringLiteral("inventorySchedule"));
        QCOMPARE(schedule->itemText(2), QStringLiteral("H (%1)").arg(list().state().stats.scheduleHCount));
        // Only the signal is sent, with the index as its argument. The state must end up with the
        // bare "H" and not the entry's text, which carries the count.
        Q_EMIT schedule->activated(2);
        QVERIFY(settleNetwork());
        QCOMPARE(list().state().selectedSchedule, QStringLiteral("H"));

        // A search nothing matches: page 1 of 1, both page buttons off, the empty text.
        list().setSearchText(QStringLiteral("no such medicine anywhere"));
        // The text went straight to the notifier, past the field and its typing pause, so the
        // clock need not move.
        QVERIFY(settleNetwork());
        QCOMPARE(part<QLabel>(QStringLiteral("inventoryPageText"))->text(), QStringLiteral("Page 1 of 1"));
        QVERIFY(!part<QPushButton>(QStringLiteral("inventoryPrev"))->isEnabled());
        QVERIFY(!part<QPushButton>(QStringLiteral("inventoryNext"))->isEnabled());
        QVERIFY(part<QLabel>(QStringLiteral("inventoryEmpty"))->isVisible());
    }

    // Follows one selection from the first long press to the empty table on the server, with the
    // progress text noted at each chunk.
    void pageSizeAllShowsEveryCardAndSelectAllDeletesInChunks()
    {
        showScreen();
        saveGrab(screen.get(), QStringLiteral("inventory_1280"));
        chooseAll();
        QCOMPARE(screen->listView()->medicines()->medicineCount(), 450);

        screen->listView()->scrollToTop();
        // Cards are painted parts of one list and not widgets, so they are hit by position.
        // Scrolling to the top first makes sure the middle of card 0 lies inside the viewport.
        const QPoint first = screen->listView()->cardGeometry(0).tile.center();
        QTest::mousePress(screen->listView()->viewport(), Qt::LeftButton, {}, first);
        // The press is timed by the mock clock, so holding the button means advancing exactly the
        // long-press time between press and release.
        clock->advance(std::chrono::milliseconds(CardListView::kLongPressMs));
        QTest::mouseRelease(screen->listView()->viewport(), Qt::LeftButton, {}, first);
        QVERIFY(list().state().isSelectionMode);
        // The release that ends the long press must not count as a click, which would turn the
        // card's selection off again.
        QCOMPARE(list().state().selectedIds.size(), 1);
        QTest::mouseClick(part<QPushButton>(QStringLiteral("inventorySelectAll")), Qt::LeftButton);
        QCOMPARE(list().state().selectedIds.size(), 450);
        QCOMPARE(part<QPushButton>(QStringLiteral("inventoryBulkDelete"))->text(), QStringLiteral("Delete (450)"));
        clock->advance(MedicineListModel::selectionChange); // the cards' frames turned
        saveGrab(screen.get(), QStringLiteral("inventory_selection"));

        // Set before the call, because the question is asked inside it and nobody is there to
        // click.
        ConfirmDialog::setNextAnswer(true);
        screen->confirmBulkDelete();
        // Looked for before any event is processed: the dialog has to be up as soon as the
        // deletion starts, ahead of the first reply.
        auto* progress = shownTopLevel<ProgressDialog>(QStringLiteral("deleteMedicinesProgress"));
        QVERIFY(progress);
        // Starts with the text already shown, since the connection below is too late to hear of
        // it.
        QStringList seen{progress->detail()};
        // A text that did not change is skipped, so the expected list does not depend on how often
        // the dialog signals.
        connect(progress, &ProgressDialog::updated, this, [&] {
            if (seen.last() != progress->detail())
                seen << progress->detail();
        });
        QVERIFY(settleNetwork());
        // The chunks are 200, 200 and 50, so the running total goes 0, 200, 400, 450.
        QCOMPARE(seen, (QStringList{"0 of 450", "200 of 450", "400 of 450", "450 of 450"}));
        QCOMPARE(requests(QStringLiteral("/api/medicine/bulk-delete"), QStringLiteral("POST")), 3);
        QVERIFY(!shownTopLevel<ProgressDialog>(QStringLiteral("deleteMedicinesProgress")));
        QVERIFY(toastMessages().contains(QStringLiteral("Successfully deleted medicine(s).")));
        // Asked of the server directly, so the result does not rest on what the screen believes.
        QCOMPARE(rig.get(QStringLiteral("/api/medicine?page=1&pageSize=5"))["total"].get<int>(), 0);
        // Ids of deleted medicines must not stay selected, or the next bulk delete would send them
        // again.
        QVERIFY(list().state().selectedIds.isEmpty());
    }

    void aFailedChunkStopsTheBulkDelete()
    {
        showScreen();
        chooseAll();
        // The selection is made on the notifier here; the gestures are covered by the test before.
        list().toggleSelectionMode();
        list().selectAll();
        ConfirmDialog::setNextAnswer(true);
        screen->confirmBulkDelete();
        auto* progress = shownTopLevel<ProgressDialog>(QStringLiteral("deleteMedicinesProgress"));
        QVERIFY(progress);
        // Once the first chunk is through, the next one is refused.
        connect(progress, &ProgressDialog::updated, this, [&] {
            // The fault is added when the first chunk is reported done, so the first request
            // succeeds and the second gets the 500.
            if (progress->detail() == QLatin1String("200 of 450"))
                rig.server.addFault(ServerFault::answer(QStringLiteral("/api/medicine/bulk-delete"), 500));
        });
        QVERIFY(settleNetwork());
        // One request that worked and one refused; the 50 medicines of the third chunk are never
        // asked for.
        QCOMPARE(requests(QStringLiteral("/api/medicine/bulk-delete"), QStringLiteral("POST")), 2);
        QVERIFY(toastMessages().contains(QStringLiteral("Error occurred after deleting medicines.")));
        // 450 less the first 200. What was deleted before the failure stays deleted.
        QCOMPARE(rig.get(QStringLiteral("/api/medicine?page=1&pageSize=5"))["total"].get<int>(), 250);
    }

    // Three rounds on the same medicine: the question answered with no, then a refusal by the
    // server, then a deletion that works.
    void singleDeleteAsksAndTellsAFailure()
    {
        showScreen();
        // Copied, because the list is read again later and its first entry is then another
        // medicine.
        const MedicineListItemDto first = list().state().medicineList().front();
        ConfirmDialog::setNextAnswer(false);
        // Aims at the remove area painted on the card, so the click's path to the question is
        // tested too. The later rounds call confirmDelete directly.
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {},
                          screen->listView()->cardGeometry(0).remove.center());
        QVERIFY(settleNetwork());
        QCOMPARE(requests(QStringLiteral("/api/medicine/"), QStringLiteral("DELETE")), 0);

        // Limited to DELETE, so requests that read a medicine are not refused. It serves one
        // request, which lets the next attempt through.
        rig.server.addFault(ServerFault::answer(QStringLiteral("/api/medicine/"), 500, {}, QStringLiteral("DELETE")));
        ConfirmDialog::setNextAnswer(true);
        screen->confirmDelete(first);
        QVERIFY(settleNetwork());
        QVERIFY(toastMessages().contains(QStringLiteral("Failed to delete medicine.")));

        ConfirmDialog::setNextAnswer(true);
        screen->confirmDelete(first);
        QVERIFY(settleNetwork());
        // A 404 for its id shows that the medicine is gone on the server and not just hidden in
        // the list.
        QCOMPARE(rig.server.send("GET", QStringLiteral("/api/medicine/") + first.id, {}, rig.token).status, 404);
        QVERIFY(list().state().medicineList().front().id != first.id);
    }

    void allowBillingIsWrittenToTheLocalStore()
    {
        // Set before the screen exists; the notifier lives in the container, so the screen opens
        // with this filter on.
        list().setFilter(QStringLiteral("Expired"));
        showScreen();
        QVERIFY(!list().state().medicineList().empty());
        const MedicineListItemDto m = list().state().medicineList().front();
        // No choice has been stored on this machine yet, so the switch starts off.
        QVERIFY(!m.allowBilling);
        const MedicineCardGeometry g = screen->listView()->cardGeometry(0);
        // An empty rectangle would mean that the card offers no switch, and the click below would
        // hit something else.
        QVERIFY(!g.toggle.isEmpty());
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, g.toggle.center());
        QVERIFY(settleNetwork());
        QVERIFY(list().state().medicineList().front().allowBilling);
        // Read with plain SQL, so the check does not pass through the code that applies the
        // settings.
        const localdb::Rows rows = await(rig.container->read(databaseServiceProvider)
                                             .rawQuery(QStringLiteral("SELECT id, allowBilling FROM inventory_local_settings")));
        // One switch writes one row; the other medicines get none.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().value(QStringLiteral("id")).toString(), m.id);
        QCOMPARE(rows.front().value(QStringLiteral("allowBilling")).toInt(), 1);
    }

    // Three stages: switched on and applied, read back after a restart, then switched off and
    // applied again.
    void theCutOffTurnsTheFilterButtonAmberAlsoAfterARestart()
    {
        showScreen();
        auto* filters = part<QToolButton>(QStringLiteral("inventoryFilters"));
        // The button's colour while no cut-off is set. The same value is expected again at the
        // end.
        QVERIFY(filters->styleSheet().contains(QStringLiteral("#0D9488")));
        QTest::mouseClick(filters, Qt::LeftButton);
        // The click returns with the dialog still open, so the dialog must not block the caller in
        // a loop of its own.
        auto* dialog = shownTopLevel<AdvancedFiltersDialog>(QStringLiteral("inventoryFiltersDialog"));
        QVERIFY(dialog);
        // The date is offered only once the switch is on.
        QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("hideBeforeDate"))->isVisible());
        QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("hideOldJunk")), Qt::LeftButton);
        // Switching on proposes the present moment. The mock clock stands still, so exact equality
        // can be asked for.
        QCOMPARE(dialog->beforeDate(), std::optional<QDateTime>(Clock::now()));
        saveGrab(dialog, QStringLiteral("inventory_filters"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("inventoryFiltersApply")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(list().state().hideJunkBefore);
        QVERIFY(filters->styleSheet().contains(QStringLiteral("#D97706")));

        // The application starts again with the same preferences.
        screen.reset();
        // The old screen is already gone, as it was built from the container replaced here. The
        // argument true keeps the stored preferences, unlike the plain call in init.
        rig.makeContainer(true);
        showScreen();
        // Fetched anew, since the earlier pointer went with the old screen. Nothing has been
        // clicked yet, so the colour can only come from the stored cut-off.
        QVERIFY(part<QToolButton>(QStringLiteral("inventoryFilters"))->styleSheet().contains(QStringLiteral("#D97706")));

        // Reopened: the switch is on with the stored date; Apply with it off clears the cut-off.
        QTest::mouseClick(part<QToolButton>(QStringLiteral("inventoryFilters")), Qt::LeftButton);
        dialog = shownTopLevel<AdvancedFiltersDialog>(QStringLiteral("inventoryFiltersDialog"));
        QVERIFY(dialog && dialog->hideOld());
        QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("hideOldJunk")), Qt::LeftButton);
        // With the switch off the dialog answers with no date, even though one was filled in when
        // it opened.
        QVERIFY(!dialog->beforeDate());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("inventoryFiltersApply")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(!list().state().hideJunkBefore);
        QVERIFY(part<QToolButton>(QStringLiteral("inventoryFilters"))->styleSheet().contains(QStringLiteral("#0D9488")));
    }

    // Sets a filter as well as a search, so the test can tell what a refresh drops from what it
    // keeps.
    void hardRefreshStartsAfreshButKeepsTheTypedSearch()
    {
        showScreen();
        QTest::mouseClick(part<QPushButton>(QStringLiteral("inventoryChipLowStock")), Qt::LeftButton);
        QTest::keyClicks(screen->searchField(), QStringLiteral("Para"));
        clock->advance(InventoryScreen::searchDelay);
        QVERIFY(settleNetwork());
        // Kept only to compare addresses. It must not be used after the refresh, when the old
        // notifier may be gone.
        InventoryNotifier* before = &list();
        QTest::mouseClick(part<QToolButton>(QStringLiteral("inventoryHardRefresh")), Qt::LeftButton);
        // The clock is not advanced: the field's text must reach the new notifier without another
        // typing pause.
        QVERIFY(settleNetwork());
        QVERIFY(&list() != before);
        // A fresh notifier starts at "All", so the Low Stock chip clicked above is forgotten.
        QCOMPARE(list().state().activeFilter, QStringLiteral("All"));
        QCOMPARE(screen->searchField()->text(), QStringLiteral("Para"));
        QCOMPARE(list().state().searchText, QStringLiteral("Para"));
        QVERIFY(part<QPushButton>(QStringLiteral("inventoryChipAll"))->styleSheet().contains(QStringLiteral("color: white")));
        // A hit may come from the name, the generic name or the manufacturer. An absent optional
        // counts as empty text, which never contains the search.
        for (const MedicineListItemDto& m : list().state().medicineList())
            QVERIFY(m.name.contains(QStringLiteral("para"), Qt::CaseInsensitive) ||
                    m.genericName.value_or(QString()).contains(QStringLiteral("para"), Qt::CaseInsensitive) ||
                    m.manufacturerName.value_or(QString()).contains(QStringLiteral("para"), Qt::CaseInsensitive));
    }

    // A medicine saved elsewhere discards the list; the one made anew searches what the field still shows.
    void aListDiscardedAfterASaveSearchesTheFieldsText()
    {
        showScreen();
        QTest::keyClicks(screen->searchField(), QStringLiteral("Para"));
        clock->advance(InventoryScreen::searchDelay);
        QVERIFY(settleNetwork());
        InventoryNotifier* before = &list();
        // Stands for a save made on another screen: nothing on this one is touched.
        discardMedicineFigures(*rig.container);
        QVERIFY(settleNetwork());
        QVERIFY(&list() != before);
        QCOMPARE(screen->searchField()->text(), QStringLiteral("Para"));
        // A new notifier starts without a search text, so this value must have been handed over by
        // the screen from its field.
        QCOMPARE(list().state().searchText, QStringLiteral("Para"));
        // On an empty list the loop below would check nothing.
        QVERIFY(!list().state().medicineList().empty());
        for (const MedicineListItemDto& m : list().state().medicineList())
            QVERIFY(m.name.contains(QStringLiteral("para"), Qt::CaseInsensitive) ||
                    m.genericName.value_or(QString()).contains(QStringLiteral("para"), Qt::CaseInsensitive) ||
                    m.manufacturerName.value_or(QString()).contains(QStringLiteral("para"), Qt::CaseInsensitive));
    }

    void theAlertsDrawerFollowsThePage()
    {
        showScreen(900, 860);
        saveGrab(screen.get(), QStringLiteral("inventory_900"));
        // Refers into the current state, so it is used only up to the change of filter; after that
        // the list is read again.
        const auto& page = list().state().medicineList();
        const auto low = std::count_if(page.begin(), page.end(), [](const auto& m) { return m.isLowStock; });
        // The second tab takes in medicines that have already expired, not just those about to.
        const auto expiring =
            std::count_if(page.begin(), page.end(), [](const auto& m) { return m.isExpiringSoon || m.isExpired; });
        // Counts each medicine once, however many reasons it has to be flagged.
        const auto flagged = std::count_if(page.begin(), page.end(), [](const auto& m) {
            return m.isLowStock || m.isExpiringSoon || m.isExpired;
        });
        // Both tabs need rows, or the counts below would compare nothing with nothing.
        QVERIFY(low > 0 && expiring > 0);
        QCOMPARE(part<QLabel>(QStringLiteral("inventoryAlertsBadge"))->text(), QString::number(flagged));

        QTest::mouseClick(part<QToolButton>(QStringLiteral("inventoryAlerts")), Qt::LeftButton);
        InventoryAlertsDrawer* drawer = screen->alertsDrawer();
        QVERIFY(drawer->isOpen());
        // The header adds up the tabs while the badge counts medicines: one that is both low and
        // expired adds 2 here and 1 to the badge.
        QCOMPARE(drawer->headerCount(), QString::number(low + expiring));
        QCOMPARE(drawer->tabs()->tabText(0), QStringLiteral("Low Stock (%1)").arg(low));
        QCOMPARE(drawer->tabs()->tabText(1), QStringLiteral("Expiring (%1)").arg(expiring));
        QCOMPARE(drawer->lowStockModel()->rowCount(), int(low));
        QVERIFY(!drawer->expiringModel()); // made when its tab is first shown
        // Jumps to the end of the slide, so the picture shows the drawer in its final place.
        drawer->finishSlide();
        saveGrab(screen.get(), QStringLiteral("inventory_alerts_low"));
        drawer->tabs()->setCurrentIndex(1);
        QVERIFY(drawer->expiringModel());
        QCOMPARE(drawer->expiringModel()->rowCount(), int(expiring));
        saveGrab(screen.get(), QStringLiteral("inventory_alerts_expiring"));

        // Another filter changes what the open drawer lists.
        list().setFilter(QStringLiteral("Expired"));
        // The drawer stays open, and no tab is touched, while its models take over the new list.
        QVERIFY(settleNetwork());
        QCOMPARE(drawer->lowStockModel()->rowCount(),
                 int(std::count_if(list().state().medicineList().begin(), list().state().medicineList().end(),
                                   [](const auto& m) { return m.isLowStock; })));
        // Under this filter each listed medicine is expired, so the second tab has to hold the
        // whole page.
        QCOMPARE(drawer->expiringModel()->rowCount(), int(list().state().medicineList().size()));

        // A click beside the panel closes it.
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(10, 10));
        // The point lies in the drawer widget's top left corner, outside the panel, so the widget
        // covers more than the panel it shows.
        QVERIFY(!drawer->isOpen());
    }
};

QTEST_MAIN(TestInventoryScreen)
#include "tst_inventory_screen.moc"
