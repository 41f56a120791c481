// The invoice list screen over the stand-in server and a real local store: typed searches, the status
// chips, the silent local fall back, selection mode, the reloads, "Edit" and the header. With
// KELVORA_GRAB_DIR set, pictures of the list at two widths and in selection mode are saved there.

#include "services/local_db/sync_fixture.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/widget_fit.h"

#include "core/widgets/app_notification.h"
#include "features/invoices/screens/invoice_list_screen.h"
#include "features/invoices/widgets/invoice_list_header.h"
#include "features/invoices/widgets/invoice_list_model.h"
#include "features/invoices/widgets/invoice_list_view.h"
#include "providers/navigation_provider.h"
#include "services/connectivity_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::MockClock;

namespace {

struct ScreenRig : SyncRig {
    TextController filter{QStringLiteral("All")};
    NavigationIndexController navigation{NavigationIndex::invoices};
    ConnectivityNotifier* connectivity = nullptr;
    QList<json> edited;        // invoices the edit page was opened with
    QList<json> viewed;        // rows the detail page was opened with
    int newInvoices = 0;
    SyncService* followedSync = nullptr; // whose background sends reload the list

    ScreenRig(bool demo = true)
    {
        if (demo && server.send("POST", QStringLiteral("/__test/invoice/demo?tenant=greenlife")).status != 200)
            throw std::runtime_error("no demo invoices");
    }

    std::unique_ptr<InvoiceListScreen> makeScreen(int width = 1100, int height = 800)
    {
        InvoiceListScreen::Deps deps{InvoiceListState::liveSources(*invoices, *db, *sync), filter, &navigation, connectivity,
                                     [this](QString id) { return invoices->getInvoiceById(std::move(id)); },
                                     [this] { ++newInvoices; },
                                     [this](json invoice) -> QWidget* {
                                         edited << invoice;
                                         return new QLabel(QStringLiteral("Edit Invoice"));
                                     },
                                     [this](json row) -> QWidget* {
                                         viewed << row;
                                         return new QLabel(QStringLiteral("Invoice Preview"));
                                     },
                                     followedSync};
        auto screen = std::make_unique<InvoiceListScreen>(std::move(deps));
        screen->resize(width, height);
        screen->show();
        return screen;
    }

    int invoiceRequests() { return server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("GET")); }
};

bool settled(InvoiceListScreen& screen)
{
    return !screen.list().state().isLoading;
}

QStringList shownLabels(InvoiceListScreen& screen)
{
    QStringList labels;
    for (int i = 0; i < screen.model()->visibleCount(); ++i)
        labels << screen.model()->view(i).label;
    return labels;
}

QPoint centreOf(InvoiceListScreen& screen, int row, QRect InvoiceCardGeometry::*part)
{
    return (screen.listView()->cardGeometry(row).*part).center();
}

void clickPart(InvoiceListScreen& screen, int row, QRect InvoiceCardGeometry::*part)
{
    QTest::mouseClick(screen.listView()->viewport(), Qt::LeftButton, {}, centreOf(screen, row, part));
}

} // namespace

class InvoiceListScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Page 1 of the server's list shows with the count of loaded rows; one typed character reloads
    // nothing, every further one reloads with the text; clearing the field reloads without one.
    void typedSearchReloads()
    {
        ScreenRig rig;
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 15000);
        QCOMPARE(screen->model()->visibleCount(), 50);
        QCOMPARE(screen->header()->countLabel()->text(), QStringLiteral("50 invoices · Live API"));
        QCOMPARE(screen->model()->view(0).label, QStringLiteral("DEMO/0120"));
        QCOMPARE(screen->shownBody(), static_cast<QWidget*>(screen->listView()));

        QVERIFY(rig.server.clearRequestCounts());
        QTest::keyClicks(screen->searchField(), QStringLiteral("R"));
        QVERIFY(kelvora::testing::settleNetwork()); // a load it started would have reached the server
        QCOMPARE(rig.invoiceRequests(), 0);
        QTest::keyClicks(screen->searchField(), QStringLiteral("avi"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen) && screen->model()->visibleCount() == 20, 15000);
        // Loads overtaken before they reached the server never ask it.
        QVERIFY(rig.invoiceRequests() >= 1 && rig.invoiceRequests() <= 3);
        for (int i = 0; i < screen->model()->visibleCount(); ++i)
            QCOMPARE(screen->model()->view(i).customer, QStringLiteral("Ravi Medicals"));
        QCOMPARE(screen->list().searchText(), QStringLiteral("Ravi"));

        QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen) && screen->shownBody()->objectName() == "invoiceEmpty", 15000);

        screen->searchField()->clear();
        QTRY_COMPARE_WITH_TIMEOUT(screen->model()->visibleCount(), 50, 15000);
    }

    // The chips set the application-wide filter, which the rows follow; the count stays that of every
    // loaded row. A filter chosen elsewhere is the one the list opens with.
    void chipsFilterTheRows()
    {
        ScreenRig rig;
        rig.filter.setState(QStringLiteral("Unpaid"));
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 15000);
        QVERIFY(screen->header()->chip(QStringLiteral("Unpaid"))->isChecked());
        QVERIFY(!screen->header()->chip(QStringLiteral("All"))->isChecked());
        const int unpaid = screen->model()->visibleCount();
        QVERIFY(unpaid > 0 && unpaid < 50);
        for (int i = 0; i < unpaid; ++i)
            QVERIFY(invoice_rows::paymentStatus(screen->model()->row(i)) != QLatin1String("paid"));

        QTest::mouseClick(screen->header()->chip(QStringLiteral("Estimate")), Qt::LeftButton);
        QCOMPARE(rig.filter.state(), QStringLiteral("Estimate"));
        QVERIFY(screen->header()->chip(QStringLiteral("Estimate"))->isChecked());
        QVERIFY(!screen->header()->chip(QStringLiteral("Unpaid"))->isChecked());
        QVERIFY(screen->model()->visibleCount() > 0);
        for (int i = 0; i < screen->model()->visibleCount(); ++i)
            QVERIFY(readBool(screen->model()->row(i), "isEstimate"));
        QCOMPARE(screen->header()->countLabel()->text(), QStringLiteral("50 invoices · Live API"));

        // Nothing offline: "No invoices found.", and no spinner row although more pages exist.
        QTest::mouseClick(screen->header()->chip(QStringLiteral("Offline")), Qt::LeftButton);
        QVERIFY(screen->list().state().hasMore);
        QCOMPARE(screen->shownBody()->objectName(), QStringLiteral("invoiceEmpty"));
        QCOMPARE(qobject_cast<QLabel*>(screen->shownBody())->text(), QStringLiteral("No invoices found."));
        QCOMPARE(screen->model()->rowCount(), 0);

        QTest::mouseClick(screen->header()->chip(QStringLiteral("All")), Qt::LeftButton);
        QCOMPARE(screen->model()->rowCount(), 51); // and the spinner row
        QVERIFY(screen->model()->isSpinner(50));
    }

    // With the server gone the list shows the local copies, waiting sales first, and says nothing;
    // the header counts the waiting sales on its sync button.
    void serverStoppedShowsLocalRows()
    {
        ScreenRig rig(false);
        rig.queueSale(QStringLiteral("Paracetamol"));
        await(rig.db->cacheServerInvoices(json::array({{{"id", "srv-1"}, {"invoiceNumber", "T1/INV/1"}}})));
        rig.server.stop();
        const int snacks = int(AppNotification::shownSnackBars().size());
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->model()->visibleCount() == 2 && screen->list().state().pendingSyncCount == 1, 15000);
        // The local page newest first: the sale waiting now, then the kept copy (which carries no time).
        QCOMPARE(screen->model()->view(0).chip, invoice_rows::SyncChip::Pending);
        QCOMPARE(screen->model()->view(1).label, QStringLiteral("T1/INV/1"));
        QCOMPARE(int(AppNotification::shownSnackBars().size()), snacks);
        QVERIFY(screen->header()->syncBadge()->isVisibleTo(screen.get()));
        QCOMPARE(screen->header()->syncBadge()->text(), QStringLiteral("1"));
        QCOMPARE(screen->header()->syncButton()->toolTip(),
                 QStringLiteral("1 invoice(s) pending sync — tap to sync now"));

        // The chip of the waiting sale asks for its sync details.
        QSignalSpy details(screen.get(), &InvoiceListScreen::syncDetailsRequested);
        clickPart(*screen, 0, &InvoiceCardGeometry::chip);
        QCOMPARE(details.count(), 1);
        QVERIFY(readString(details.at(0).at(0).value<json>(), "localId").startsWith("local_inv_"));
        screen->setSyncing(true);
        QVERIFY(!screen->header()->syncButton()->isEnabled());
        QCOMPARE(screen->header()->syncButton()->toolTip(), QStringLiteral("Syncing..."));
        QVERIFY(!screen->header()->syncBadge()->isVisibleTo(screen.get()));
    }

    // Press and hold starts selection mode with that row; clicks then choose rows; "Select All" adds
    // the visible ones; the chosen rows go out in the list's order; "Cancel" ends it.
    void selectionMode()
    {
        ScreenRig rig;
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 15000);
        MockClock clock;
        QWidget* viewport = screen->listView()->viewport();
        const QPoint second = centreOf(*screen, 1, &InvoiceCardGeometry::card);
        QTest::mousePress(viewport, Qt::LeftButton, {}, second);
        clock.advance(std::chrono::milliseconds(InvoiceListView::kLongPressMs - 100));
        QVERIFY(!screen->selection().active);
        clock.advance(std::chrono::milliseconds(100));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, second);
        QVERIFY(screen->selection().active);
        QVERIFY(screen->selectionBar()->isVisible());
        QCOMPARE(screen->selectionBar()->countLabel()->text(), QStringLiteral("1 selected"));

        // A click chooses a row, its checkbox too; a click on a chosen one lets it go.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(*screen, 0, &InvoiceCardGeometry::card));
        clickPart(*screen, 3, &InvoiceCardGeometry::checkbox);
        QCOMPARE(screen->selectionBar()->pdfButton()->text(), QStringLiteral("PDF (3)"));
        QSignalSpy bulk(screen.get(), &InvoiceListScreen::bulkPdfRequested);
        QTest::mouseClick(screen->selectionBar()->pdfButton(), Qt::LeftButton);
        QCOMPARE(bulk.count(), 1);
        QStringList labels;
        for (const json& row : bulk.at(0).at(0).value<std::vector<json>>())
            labels << readString(row, "invoiceNumber");
        QCOMPARE(labels, (QStringList{"DEMO/0120", "DEMO/0119", "DEMO/0117"}));
        saveGrabAt(*screen, 1100, QStringLiteral("invoice-list-selection"));

        // Hidden rows stay chosen; "Select All" adds what shows.
        QTest::mouseClick(screen->header()->chip(QStringLiteral("Estimate")), Qt::LeftButton);
        QCOMPARE(screen->selectionBar()->countLabel()->text(), QStringLiteral("3 selected"));
        QTest::mouseClick(screen->selectionBar()->selectAllButton(), Qt::LeftButton);
        QCOMPARE(int(screen->selection().ids.size()), 3 + screen->model()->visibleCount());
        QTest::mouseClick(screen->selectionBar()->cancelButton(), Qt::LeftButton);
        QVERIFY(!screen->selection().active);
        QVERIFY(!screen->selectionBar()->isVisible());

        // The context menu is a long press too; the last row let go ends selection mode.
        QTest::mouseClick(screen->header()->chip(QStringLiteral("All")), Qt::LeftButton);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, second, viewport->mapToGlobal(second));
        QApplication::sendEvent(viewport, &menu);
        QVERIFY(screen->selection().active);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
        QVERIFY(!screen->selection().active);
    }

    // Scrolling near the end loads the next page; the rows stay where the user was.
    void scrollingLoadsTheNextPage()
    {
        ScreenRig rig;
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 15000);
        QScrollBar* bar = screen->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() - 400);
        QTRY_VERIFY_WITH_TIMEOUT(screen->list().state().items.size() == 100 && settled(*screen), 15000);
        QVERIFY(bar->value() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(screen->list().state().items.size() == 120 && !screen->list().state().hasMore, 15000);
        QCOMPARE(screen->model()->rowCount(), 120); // no spinner row left
        QCOMPARE(screen->header()->countLabel()->text(), QStringLiteral("120 invoices · Live API"));
    }

    // "Edit": a waiting sale opens from its local copy, a server invoice is fetched first; the list
    // reloads when the page closes. "New" hands over to the counter.
    void editAndNew()
    {
        ScreenRig rig;
        rig.queueSale(QStringLiteral("Paracetamol"));
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->model()->visibleCount() == 51, 15000);
        QCOMPARE(screen->model()->view(0).chip, invoice_rows::SyncChip::Pending);

        QVERIFY(rig.server.clearRequestCounts());
        clickPart(*screen, 0, &InvoiceCardGeometry::edit);
        QTRY_COMPARE(rig.edited.size(), 1);
        QVERIFY(rig.edited[0].contains("localId"));
        QCOMPARE(rig.invoiceRequests(), 0);
        QWidget* page = QApplication::activeModalWidget();
        QTRY_VERIFY((page = QApplication::activeModalWidget()) && page->objectName() == "pageWindow");
        QSignalSpy returned(screen.get(), &InvoiceListScreen::pageReturned);
        page->close();
        QTRY_COMPARE(returned.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(rig.invoiceRequests() == 1 && screen->model()->visibleCount() == 51, 15000);

        const QString serverId = readString(screen->model()->row(1), "id");
        clickPart(*screen, 1, &InvoiceCardGeometry::edit);
        QTRY_COMPARE_WITH_TIMEOUT(rig.edited.size(), 2, 15000);
        QCOMPARE(readString(rig.edited[1], "id"), serverId);
        QVERIFY(rig.edited[1].contains("items"));
        QCOMPARE(rig.invoiceRequests(), 2);
        QTRY_VERIFY(QApplication::activeModalWidget());
        QApplication::activeModalWidget()->close();

        QTest::mouseClick(screen->header()->newButton(), Qt::LeftButton);
        QCOMPARE(rig.newInvoices, 1);
    }

    // "View" opens the row's detail as a page over the window; the list is read again when it closes.
    void viewOpensTheDetail()
    {
        ScreenRig rig;
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->model()->visibleCount() >= 3, 15000);
        const QString id = readString(screen->model()->row(2), "id");
        QVERIFY(kelvora::testing::settleNetwork());
        QVERIFY(rig.server.clearRequestCounts());
        clickPart(*screen, 2, &InvoiceCardGeometry::view);
        QCOMPARE(rig.viewed.size(), 1);
        QCOMPARE(readString(rig.viewed[0], "id"), id);
        QWidget* page = QApplication::activeModalWidget();
        QVERIFY(page && page->objectName() == "pageWindow");
        QSignalSpy returned(screen.get(), &InvoiceListScreen::pageReturned);
        page->close();
        QTRY_COMPARE(returned.count(), 1);
        QVERIFY(kelvora::testing::settleNetwork());
        QCOMPARE(rig.invoiceRequests(), 1);
    }

    // The list reloads when it is opened again, not when it is chosen while on show.
    void reloadsWhenOpenedAgain()
    {
        ScreenRig rig(false);
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 15000);
        QCOMPARE(screen->shownBody()->objectName(), QStringLiteral("invoiceEmpty"));
        rig.queueSale(QStringLiteral("Cetirizine"));
        rig.navigation.setState(NavigationIndex::invoices);
        QVERIFY(kelvora::testing::settleNetwork()); // a reload it started would have ended
        QCOMPARE(screen->model()->visibleCount(), 0);
        rig.navigation.setState(NavigationIndex::billing);
        rig.navigation.setState(NavigationIndex::invoices);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen) && screen->model()->visibleCount() == 1, 15000);
        QTRY_COMPARE(screen->list().state().pendingSyncCount, 1);
    }

    // The connection back after an outage asks for a sync (the sync ends with a reload); while nobody
    // runs syncs, the list reloads at once. Going offline, or staying online, asks for nothing.
    void connectionBackSyncs()
    {
        ScreenRig rig(false);
        MockClock clock;
        bool up = true;
        ConnectivityNotifier connectivity([&up]() -> QCoro::Task<bool> { co_return up; }, [] {});
        rig.connectivity = &connectivity;
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen), 15000);
        QVERIFY(rig.server.clearRequestCounts());
        up = false;
        await(connectivity.recheckNow());
        QVERIFY(!connectivity.state().isOnline);
        rig.queueSale(QStringLiteral("Cetirizine"));
        up = true;
        await(connectivity.recheckNow());
        QTRY_VERIFY_WITH_TIMEOUT(screen->model()->visibleCount() == 1 && rig.invoiceRequests() == 1, 15000);

        QSignalSpy syncs(screen.get(), &InvoiceListScreen::syncRequested);
        await(connectivity.recheckNow());
        QCOMPARE(syncs.count(), 0);
        up = false;
        await(connectivity.recheckNow());
        up = true;
        await(connectivity.recheckNow());
        QCOMPARE(syncs.count(), 1);
        QCOMPARE(rig.invoiceRequests(), 1); // the sync reloads, not the list

        // The sync button asks the same, and nothing while a sync runs.
        QTest::mouseClick(screen->header()->syncButton(), Qt::LeftButton);
        QCOMPARE(syncs.count(), 2);
        screen->setSyncing(true);
        QTest::mouseClick(screen->header()->syncButton(), Qt::LeftButton);
        QCOMPARE(syncs.count(), 2);
    }

    // A waiting sale that the synchroniser sends in the background, while the list shows it, is shown
    // as the server's invoice at once: no "Pending Sync" left on it, nothing waiting counted.
    void aSaleSentInTheBackgroundNoLongerWaits()
    {
        ScreenRig rig(false);
        rig.followedSync = rig.sync.get();
        rig.queueSale(QStringLiteral("Cetirizine"));
        auto screen = rig.makeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen) && screen->list().state().pendingSyncCount == 1, 15000);
        QCOMPARE(screen->model()->visibleCount(), 1);
        QCOMPARE(screen->model()->view(0).chip, invoice_rows::SyncChip::Pending);

        await(rig.sync->syncData());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*screen) && screen->list().state().pendingSyncCount == 0, 15000);
        QVERIFY(kelvora::testing::settleNetwork());
        QCOMPARE(screen->model()->visibleCount(), 1);
        QCOMPARE(screen->model()->view(0).chip, invoice_rows::SyncChip::None);
    }

    void grabs_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("800") << 800;
    }
    // Pictures of the list, with waiting sales (one failed with its reason) above the server's rows;
    // every fixed text shows whole.
    void grabs()
    {
        QFETCH(int, width);
        ScreenRig rig;
        rig.queueSale(QStringLiteral("Paracetamol"));
        const QString failed = rig.queueSale(QStringLiteral("Amoxicillin"));
        await(rig.db->updateInvoiceError(failed, QStringLiteral("failed"),
                                            QStringLiteral("Batch B77 of Amoxicillin has only 1 strip left in stock"), 3));
        auto screen = rig.makeScreen(width, 1400);
        QTRY_VERIFY_WITH_TIMEOUT(screen->model()->visibleCount() == 52 && screen->list().state().pendingSyncCount == 2, 15000);
        QApplication::processEvents(); // the layout follows the count's new text
        const QStringList clipped = kelvora::testing::clippedTexts(screen.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        saveGrabAt(*screen, width, QStringLiteral("invoice-list-%1").arg(width));
    }

private:
    static void saveGrabAt(InvoiceListScreen& screen, int width, const QString& name)
    {
        screen.resize(width, screen.height());
        QApplication::processEvents();
        kelvora::testing::saveGrab(&screen, name);
    }
};

Q_DECLARE_METATYPE(std::vector<kelvora::json>)
Q_DECLARE_METATYPE(kelvora::json)

QTEST_MAIN(InvoiceListScreenTest)
#include "tst_invoice_list_screen.moc"
