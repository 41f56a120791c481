// The reconcile page of one challan on the stand-in server, opened from the incoming list: the challan's
// items before a scan, the scan's progress on the test's clock, a rate corrected from the keyboard, the
// confirmation and the request the server receives, the list reloaded with the challan matched; and a
// scan that finds nothing, with its Retry. With KELVORA_GRAB_DIR set, pictures while scanning and with
// the rows.

#include "features/challans/providers/reconcile_provider.h"
#include "features/challans/screens/challan_shell_screen.h"
#include "features/challans/screens/incoming_challan_list_screen.h"
#include "features/challans/screens/reconcile_screen.h"
#include "features/challans/widgets/reconcile_row_card.h"
#include "features/challans/widgets/reconcile_sections.h"
#include "services/api_client.h"
#include "reconcile_rig.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

// Drives the real page, holder and HTTP client against one server started for the whole class;
// only the inventory refresh is replaced by a counter. Two kinds of time are at work: the scan's
// stages and polls move with MockClock, while requests travel over the network and need
// settleNetwork(), so the tests advance one and then settle the other. Each test first prepares a
// challan through the API, then works the widgets and reads the results from labels, from the
// holder's state and from what the server recorded.
class TestReconcileScreen : public QObject {
    Q_OBJECT

    TestServer server;
    // Fetched once in initTestCase(), before init() builds the first scope; both that scope's
    // client and the direct server calls use it.
    QString token;
    QTemporaryDir files;
    int inventoryRefreshes = 0;
    // Rebuilt for each test, so no holder state passes from one to the next. Pages hold a
    // reference to it and must be gone before cleanup() resets it.
    std::unique_ptr<ProviderContainer> scope;

    std::unique_ptr<ProviderContainer> makeScope()
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            httpClientOn(server, token),
            // The inventory refresh after a reconciliation is counted, not run: it needs the local store.
            overrideProvider(reconcileProvider, [this](Ref& ref) {
                // Starts from the live sources and replaces one, so loading, scanning and posting
                // still reach the server. The lambda writes to this object, which outlives the
                // scope.
                ReconcileNotifier::Sources sources = ReconcileNotifier::liveSources(ref);
                sources.refreshInventory = [this] { ++inventoryRefreshes; };
                return std::make_unique<ReconcileNotifier>(std::move(sources));
            })});
    }

    // A pending challan of the demo data given the three lines the recorded bill "three_lines" reads
    // (which has Paracetamol at 12.60 where the challan has 12.50).
    QString preparedChallan()
    {
        // An empty string from here means that there was no pending challan or that the update was
        // refused; callers must check it before using the id.
        const json list = server.send("GET", QStringLiteral("/api/challan/incoming?status=Pending"), {}, token).json();
        if (list.empty())
            return {};
        const QString id = qs(list[0]["id"].get<std::string>());
        const json body{{"supplierName", list[0]["supplierName"]},
                        {"items", json::array({json{{"medicineName", "Paracetamol 500"}, {"quantity", 10}, {"rate", 12.5}, {"gstPct", 12}},
                                               json{{"medicineName", "Cetirizine 10"}, {"quantity", 20}, {"rate", 2.5}, {"gstPct", 12}},
                                               json{{"medicineName", "Azithral 500"}, {"quantity", 2}, {"rate", 85}, {"gstPct", 12}}})}};
        if (server.sendJson("PUT", QStringLiteral("/api/challan/incoming/") + id, body, token).status != 200)
            return {};
        return id;
    }

    // Runs a started scan to its end: the clock for the progress, the network for the upload.
    static void runScan(MockClock& clock, ReconcileScreen& page)
    {
        // The flag must already be up when this is called, otherwise the loop ends at once and no
        // time passes. 80 steps of 100 ms cap the wait at 8 s of test time, so a scan that hangs
        // fails the check below instead of blocking.
        for (int i = 0; i < 80 && page.holder().state().isScanningBill; ++i) {
            clock.advance(100ms);
            // Settled at every step, because mocked time could otherwise run through all the polls
            // before the reply had arrived.
            QVERIFY(settleNetwork());
        }
        QVERIFY(!page.holder().state().isScanningBill);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(files.isValid());
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
    }
    void init()
    {
        QVERIFY(server.resetControls());
        scope = makeScope();
        inventoryRefreshes = 0;
    }
    void cleanup()
    {
        // Requests still under way finish while the providers that started them exist; only then
        // is the scope dropped.
        QVERIFY(settleNetwork());
        scope.reset();
    }

    void reconcileFromTheIncomingList()
    {
        const QString id = preparedChallan();
        QVERIFY(!id.isEmpty());
        // Declared before the shell, so it is destroyed after it and the pages never outlive the
        // clock they run on.
        MockClock clock;
        ChallanShellScreen shell(*scope);
        IncomingChallanListScreen* list = showIncomingList(shell);
        QVERIFY(list);
        int row = -1;
        // The list model has rows that are not challans, so the kind is tested first. A row's
        // index points into challans() and need not equal the row number.
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->row(r).kind == IncomingChallanCardModel::Kind::Challan &&
                list->model()->challans()[size_t(list->model()->row(r).index)].id == id)
                row = r;
        QVERIFY(row >= 0);
        const QRect card = list->list()->visualRect(list->model()->index(row, 0));
        // An item view takes its mouse events on the viewport, and visualRect() is given in the
        // viewport's coordinates.
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, card.center());
        ReconcileScreen* page = openPageOf<ReconcileScreen>();
        QVERIFY(page);
        clock.advance(0ms);
        // The challan has to be loaded before the next line, which reads through state().challan.
        QVERIFY(settleNetwork());
        QCOMPARE(named<QLabel>(page, "reconcileChallanNumber")->text(), page->holder().state().challan->challanNumber);
        QVERIFY(page->itemsTable()->isVisible());
        QCOMPARE(named<QLabel>(page, "reconcileItemsHeading")->text(), QStringLiteral("Challan Items (3)"));
        QVERIFY(!page->bottomBar()->isVisible());

        const QString bill = billFile(files, QStringLiteral("three_lines.pdf"));
        page->setFilePicker([&](const FileQuestion& q) {
            // A question for several files gets no file, so the scan goes ahead only if the page
            // asks for a single one.
            return q.several ? QStringList() : QStringList{bill};
        });
        QTest::mouseClick(page->scanButton(), Qt::LeftButton);
        // 600 ms is the whole of preparing and uploading, and the request leaves only at its end.
        // The answer then waits for the next poll, so the page still shows 15% although the reply
        // is in.
        clock.advance(600ms);
        QVERIFY(settleNetwork()); // the bill has gone up and its answer is in
        QVERIFY(page->progressBar()->isVisible());
        QVERIFY(!page->scanButton()->isVisible());
        QVERIFY(!page->itemsTable()->isVisible());
        QCOMPARE(named<QLabel>(page, "reconcilePercent")->text(), QStringLiteral("15%"));
        saveGrab(page->window(), QStringLiteral("reconcile_scanning"));
        runScan(clock, *page);
        QCOMPARE(page->stageLabel()->text(), QStringLiteral("✅ Extracted 3 items (92% confidence)"));
        QCOMPARE(page->cards().size(), size_t(3));
        QCOMPARE(named<QLabel>(page, "reconcileMismatchCount")->text(), QStringLiteral("1"));
        QCOMPARE(named<QLabel>(page, "reconcileMatchCount")->text(), QStringLiteral("2"));
        // Ten units at 12.60 instead of 12.50 cost 1.00 more, which with 12 % GST makes 1.12; the
        // other two lines agree.
        QCOMPARE(named<QLabel>(page, "reconcileDifference")->text(), QStringLiteral("+₹1.12"));
        QCOMPARE(page->billDetails()->numberField()->text(), QStringLiteral("MSD/2425/0923"));

        // The Paracetamol rate typed in as the challan has it: the card and the totals follow each key.
        ReconcileRowCard* first = page->cards()[0];
        QCOMPARE(first->statusChip()->text(), QStringLiteral("\u26A0\uFE0F Mismatch"));
        QTest::mouseClick(first->editToggle(), Qt::LeftButton);
        QLineEdit* rate = first->input(QStringLiteral("billRate"));
        QVERIFY(rate->isVisible());
        QCOMPARE(rate->text(), QStringLiteral("12.6"));
        rate->setFocus();
        // The typed text replaces 12.6 instead of being added to it.
        rate->selectAll();
        QTest::keyClicks(rate, QStringLiteral("12.5"));
        // The keys pass through "12.", which as a number is just 12. The field must keep the text
        // as typed while the state follows it, or the final 5 would land in the wrong place.
        QCOMPARE(rate->text(), QStringLiteral("12.5"));
        QCOMPARE(first->statusChip()->text(), QStringLiteral("✅ Match"));
        QCOMPARE(named<QLabel>(page, "reconcileDifference")->text(), QStringLiteral("+₹0.00"));
        settleEvents(); // the card laid out again with its inputs
        saveGrab(page->window(), QStringLiteral("reconcile_rows"));

        // Taken before accepting, so that a later, higher count can only come from a reload after
        // this point.
        const int listLoads = server.requestCount(QStringLiteral("/api/challan/incoming"), QStringLiteral("GET"));
        QTest::mouseClick(page->acceptButton(), Qt::LeftButton);
        auto* confirm = shownTopLevel<ReconcileConfirmDialog>(QStringLiteral("reconcileConfirm"));
        QVERIFY(confirm);
        QCOMPARE(confirm->countsLabel()->text(), QStringLiteral("Match: 3  |  Mismatch: 0  |  Missing: 0  |  New: 0"));
        // Quantities are 10, 20 and 2 on both sides. The free unit on the first bill line, sent
        // further down, does not count here.
        QCOMPARE(confirm->impactLabel()->text(), QStringLiteral("Net stock impact: +0 units"));
        QTest::mouseClick(named<QPushButton>(confirm, "reconcileConfirmOk"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        settleEvents();

        const auto bodies = server.requestBodies(QStringLiteral("/api/challan/incoming/") + id + QStringLiteral("/reconcile"), QStringLiteral("POST"));
        // Exactly one request: a second would mean that the same bill was posted twice.
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->front().toStdString());
        QStringList keys;
        // The order of keys is compared as well, which relies on a json type that keeps insertion
        // order; a sorting one would put billDate first.
        for (const auto& [key, value] : sent.items())
            keys << qs(key);
        QCOMPARE(keys, QStringList({"billNumber", "billTotal", "billDate", "paymentMode", "dueDate", "items"}));
        QCOMPARE(qs(sent["billNumber"].get<std::string>()), QStringLiteral("MSD/2425/0923"));
        // With GST the lines come to 140.00 (10 × 12.50), 56.00 (20 × 2.50) and 190.40 (2 × 85),
        // using the corrected Paracetamol rate.
        QCOMPARE(sent["billTotal"].get<double>(), 386.4);
        QCOMPARE(qs(sent["paymentMode"].get<std::string>()), QStringLiteral("Cash"));
        // With "Cash" the key is still sent, but its value is null.
        QVERIFY(sent["dueDate"].is_null());
        // The prepared challan gave only name, quantity, rate and GST, so the batch number and the
        // free unit show that details read from the bill reach the request.
        const json expectedFirst{{"itemName", "Paracetamol 500"}, {"quantity", 10.0}, {"freeQuantity", 1.0}, {"unitCost", 12.5},
                                 {"unit", "Strip"}, {"gstPercent", 12.0}, {"tradeDiscountPct", 0.0}, {"batchNumber", "PC0923"},
                                 {"mrpPrice", 20.0}, {"hsnCode", "30049099"}};
        QVERIFY2(sent["items"][0] == expectedFirst, sent["items"][0].dump().c_str());
        QCOMPARE(sent["items"].size(), size_t(3));
        QCOMPARE(inventoryRefreshes, 1);

        // The page has gone and the list was read again, with the challan matched.
        QVERIFY(!openPageOf<ReconcileScreen>());
        QVERIFY(server.requestCount(QStringLiteral("/api/challan/incoming"), QStringLiteral("GET")) > listLoads);
        const json stored = server.send("GET", QStringLiteral("/api/challan/incoming/") + id, {}, token).json();
        QCOMPARE(qs(stored["reconciliationStatus"].get<std::string>()), QStringLiteral("Matched"));
        // The server's record was checked above; this checks that the reload also brought the new
        // status into the list's model.
        bool shownMatched = false;
        for (const IncomingChallanListItem& c : list->model()->challans())
            shownMatched |= c.id == id && c.reconciliationStatus == ReconciliationStatus::matched;
        QVERIFY(shownMatched);
    }

    // A bill without lines: the error with Retry, the challan's items again; Credit brings the due date.
    void scanThatFindsNothing()
    {
        const QString id = preparedChallan();
        QVERIFY(!id.isEmpty());
        MockClock clock;
        auto* page = new ReconcileScreen(*scope, id);
        // The page has no parent here, so this pointer owns it. It is destroyed before the clock
        // and, as a local, before cleanup() drops the scope.
        std::unique_ptr<QWidget> holderOfPage(page);
        page->resize(1000, 800);
        QVERIFY(showActive(*page));
        clock.advance(0ms);
        QVERIFY(settleNetwork());
        int picks = 0;
        const QString bill = billFile(files, QStringLiteral("empty_bill.jpg"));
        page->setFilePicker([&](const FileQuestion&) {
            ++picks;
            return QStringList{bill};
        });
        QTest::mouseClick(page->scanButton(), Qt::LeftButton);
        clock.advance(600ms);
        QVERIFY(settleNetwork());
        runScan(clock, *page);
        QVERIFY(page->scanErrorRow()->isVisible());
        QCOMPARE(named<QLabel>(page, "reconcileScanErrorText")->text(), QStringLiteral("No items found in the scanned document"));
        QVERIFY(page->itemsTable()->isVisible());
        QVERIFY(!page->progressBar()->isVisible());
        QTest::mouseClick(named<QPushButton>(page, "reconcileScanRetry"), Qt::LeftButton);
        // Retry asks for a file again instead of sending the earlier one, hence the second pick.
        QCOMPARE(picks, 2);
        // No 600 ms step comes first this time: the holder raises its scanning flag at once, so
        // runScan() covers preparing and uploading too.
        runScan(clock, *page);

        // The header of a scanned bill: "Credit" shows the due date, "Cash" hides it again.
        page->setFilePicker([&](const FileQuestion&) { return QStringList{billFile(files, QStringLiteral("three_lines.png"))}; });
        // This time the bill has lines, because the bottom bar and the bill's header need a scan
        // that gave rows.
        QTest::mouseClick(page->scanButton(), Qt::LeftButton);
        clock.advance(600ms);
        QVERIFY(settleNetwork());
        runScan(clock, *page);
        QVERIFY(page->bottomBar()->isVisible());
        QVERIFY(!page->billDetails()->dueDateField()->isVisible());
        // The signal is emitted directly, as setCurrentIndex() would not send activated(). The
        // box's own selection does not change, so the page has to act on the index it is handed: 2
        // is "Credit", 0 is "Cash".
        page->billDetails()->paymentModeBox()->activated(2);
        QVERIFY(page->billDetails()->dueDateField()->isVisible());
        page->billDetails()->paymentModeBox()->activated(0);
        QVERIFY(!page->billDetails()->dueDateField()->isVisible());
    }
};

// Widgets need a QApplication, which this macro creates; the holder's test manages with the
// GUI-less one.
QTEST_MAIN(TestReconcileScreen)
#include "tst_reconcile_screen.moc"
