// The bulk reconcile page on the stand-in server, opened from the incoming list's group of a supplier
// with three pending challans: the selection and merged lines, two bill files read into one comparison
// (the exact name "CROCIN" paired before "crocin advance"), a run whose second request the server
// refuses, and a second run that posts that challan alone. With KELVORA_GRAB_DIR set, pictures of the
// page with its rows and at "Reconciling 1/3...".

#include "features/challans/providers/bulk_reconcile_provider.h"
#include "features/challans/screens/bulk_reconcile_screen.h"
#include "features/challans/screens/challan_shell_screen.h"
#include "features/challans/screens/incoming_challan_list_screen.h"
#include "core/widgets/app_notification.h"
#include "features/challans/widgets/bulk_reconcile_parts.h"
#include "features/challans/widgets/reconcile_sections.h"
#include "services/api_client.h"
#include "reconcile_rig.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/page_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Drives the bulk reconcile page with mouse clicks and reads the outcome from its widgets, its
// holder's state and the server's request counts. prepareSupplier rewrites three pending challans
// once for the class, and each test then gets its own provider container signed in with the shared
// token. Replies come asynchronously, so settleNetwork stands between an action and the checks on
// its result. The tests also share the server's data: reconcileASuppliersChallans leaves its
// challans no longer pending, so failedDetailIsShown, which needs two pending ones, is declared
// before it and runs first.
json lineOf(const char* name, double qty, double rate)
{
    return json{{"medicineName", name}, {"quantity", qty}, {"rate", rate}, {"gstPct", 12}};
}

} // namespace

class TestBulkReconcileScreen : public QObject {
    Q_OBJECT

    TestServer server;
    // Fetched once in initTestCase. prepareSupplier, the clients built in init and the direct
    // requests to the server all depend on it.
    QString token;
    QTemporaryDir files;
    // Declared after the server, so it is destroyed before it, even when a failed check in cleanup
    // has skipped the reset.
    std::unique_ptr<ProviderContainer> scope;
    QStringList ids; // the supplier's three pending challans, in the list's order

    // Three pending challans of one supplier, with lines the recorded bills three_lines and crocin_bill read.
    bool prepareSupplier()
    {
        const json list = server.send("GET", QStringLiteral("/api/challan/incoming?status=Pending"), {}, token).json();
        if (list.size() < 3)
            return false;
        // The first three pending challans may come from different suppliers. Writing the first
        // one's name and id into all of them makes the single group of three that the list test
        // looks for.
        const json supplier = list[0]["supplierName"];
        // Five lines under four names: Paracetamol 500 stands in the first two challans (4 and 6)
        // at the same rate, so the page must merge it and show 4 unique items, one of them from 2
        // challans.
        const std::vector<json> lines{json::array({lineOf("Paracetamol 500", 4, 12.5), lineOf("Crocin", 10, 14)}),
                                      json::array({lineOf("Paracetamol 500", 6, 12.5), lineOf("Cetirizine 10", 20, 2.5)}),
                                      json::array({lineOf("Azithral 500", 2, 85)})};
        std::vector<QString> chosen;
        for (size_t i = 0; i < 3; ++i) {
            const QString id = qs(list[i]["id"].get<std::string>());
            // A list entry may lack supplierId; value() then gives null, whereas [] on a const
            // json needs the key to be there.
            const json body{{"supplierName", supplier}, {"supplierId", list[0].value("supplierId", json(nullptr))}, {"items", lines[i]}};
            if (server.sendJson("PUT", QStringLiteral("/api/challan/incoming/") + id, body, token).status != 200)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(files.isValid());
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The token must be there before prepareSupplier, whose requests carry it. A failed check
        // here makes Qt Test skip the test functions, so none of them runs on half-prepared data.
        token = server.accessToken(TestServer::kAdminEmail);
        QVERIFY(prepareSupplier());
    }
    void init()
    {
        QVERIFY(server.resetControls());
        // A new container for each test keeps selections, scans and errors held by providers from
        // passing into the next one.
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{httpClientOn(server, token)});
    }
    void cleanup()
    {
        // Replies still on their way are waited for first, so that they do not arrive after their
        // container is gone.
        QVERIFY(settleNetwork());
        scope.reset();
    }

    // A challan whose detail cannot be loaded is named in the red box and keeps the upload shut until it
    // is left out.
    void failedDetailIsShown()
    {
        const json list = server.send("GET", QStringLiteral("/api/challan/incoming?status=Pending"), {}, token).json();
        QVERIFY(list.size() >= 2);
        std::vector<IncomingChallanListItem> challans{IncomingChallanListItem::fromJson(list[0]), IncomingChallanListItem::fromJson(list[1])};
        // The fault must be in place before the page asks for the details. It names the second
        // challan's path and GET alone, so the first challan's detail still loads.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/challan/incoming/") + challans[1].id, 503,
                                                    R"({"message":"Try again later"})", QStringLiteral("GET"), "application/json")));
        BulkReconcileScreen page(*scope, challans[0].supplierName, challans);
        page.resize(1000, 800);
        QVERIFY(showActive(page));
        QVERIFY(settleNetwork());
        QVERIFY(page.errorBox()->isVisible());
        QCOMPARE(page.errorText()->text(), QStringLiteral("Could not load challan %1: Try again later").arg(challans[1].challanNumber));
        QVERIFY(!page.uploadButton()->isEnabled());
        // The network is quiet by now, yet the button still speaks of loading: a selected challan
        // without its detail keeps the upload waiting, whether the request is running or has
        // failed.
        QCOMPARE(page.uploadButton()->text(), QStringLiteral("Loading challan details..."));
        // Rows follow the order of the challans given to the page, so row 1 is the one that
        // failed. Without it every selected challan has its detail, and both the error and the
        // block go away with no new request needed.
        QTest::mouseClick(page.pickRows()[1]->tick(), Qt::LeftButton);
        QVERIFY(!page.errorBox()->isVisible());
        QVERIFY(page.uploadButton()->isEnabled());
        QVERIFY(!page.pickRows()[1]->tick()->isChecked());
        // The only challan left selected stays selected, and its box stays ticked, by a click on the box
        // or on the row.
        QTest::mouseClick(page.pickRows()[0]->tick(), Qt::LeftButton);
        // The state is checked as well as the box, because a checkbox toggles itself on a click
        // and could show something other than the selection.
        QCOMPARE(page.holder().state().selectedChallanIds, std::vector<QString>{challans[0].id});
        QVERIFY(page.pickRows()[0]->tick()->isChecked());
        QTest::mouseClick(page.pickRows()[0], Qt::LeftButton);
        QVERIFY(page.pickRows()[0]->tick()->isChecked());
        // A box clicked for a challan not selected ticks it.
        QTest::mouseClick(page.pickRows()[1]->tick(), Qt::LeftButton);
        QVERIFY(page.pickRows()[1]->tick()->isChecked());
        QCOMPARE(page.holder().state().selectedChallanIds.size(), size_t(2));
    }

    void reconcileASuppliersChallans()
    {
        MockClock clock;
        ChallanShellScreen shell(*scope);
        IncomingChallanListScreen* list = showIncomingList(shell);
        QVERIFY(list);
        QTest::mouseClick(named<QPushButton>(list, "incomingGroupBySupplier"), Qt::LeftButton);
        // Stays -1 when no group of three is found, which the check below the loop turns into a
        // failure. A list row is not a group number: row(r) gives the kind and an index into
        // groups(), so the kind must be tested before that index is used.
        int row = -1;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->row(r).kind == IncomingChallanCardModel::Kind::Group &&
                list->model()->groups()[size_t(list->model()->row(r).index)].challans.size() == 3)
                row = r;
        QVERIFY(row >= 0);
        // Item views take mouse events on their viewport, and visualRect is in viewport
        // coordinates, so the click goes there and not to the view itself.
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, list->list()->visualRect(list->model()->index(row, 0)).center());
        BulkReconcileScreen* page = openPageOf<BulkReconcileScreen>();
        QVERIFY(page);
        BulkReconcileNotifier& holder = page->holder();
        // All three challans of the group reach the page, and they start out selected, as the
        // "Deselect All" chip and the count of 3 on the button show.
        QCOMPARE(holder.state().challans.size(), size_t(3));
        QVERIFY(settleNetwork());
        QVERIFY(!page->isLoadingView());
        QCOMPARE(holder.state().aggregatedItems.size(), size_t(4));
        QCOMPARE(page->selectAllChip()->text(), QStringLiteral("Deselect All"));
        QCOMPARE(page->reconcileButton()->text(), QStringLiteral("Accept && Reconcile All (3)")); // "&&" shows one "&"
        QVERIFY(page->combinedPanel()->isVisible());
        QCOMPARE(named<QLabel>(page, "bulkUniqueBadge")->text(), QStringLiteral("4 unique"));
        QCOMPARE(named<QLabel>(page, "combinedFrom")->text(), QStringLiteral("from 2 challans"));
        QVERIFY(page->uploadButton()->isEnabled());
        QCOMPARE(page->uploadButton()->text(), QStringLiteral("Upload Bills (PDF / Images)"));

        const QStringList bills{billFile(files, QStringLiteral("three_lines.pdf")), billFile(files, QStringLiteral("crocin_bill.jpg"))};
        // Takes the place of the file dialog. The bills are handed over only if the page asks for
        // several files; a question for one file gets an empty list, and the scan checks below
        // then fail.
        page->setFilePicker([&](const FileQuestion& q) { return q.several ? bills : QStringList(); });
        QTest::mouseClick(page->uploadButton(), Qt::LeftButton);
        // Each round lets replies arrive and then moves the mock clock by 500 ms, so waits between
        // polls cost no real time. 200 rounds allow 100 s of mock time; a scan that never ends
        // leaves the loop there and fails the next check.
        for (int i = 0; i < 200 && holder.state().isScanningBill; ++i) {
            QVERIFY(settleNetwork());
            clock.advance(500ms);
        }
        QVERIFY(holder.state().scanCompleted);
        QCOMPARE(page->resultText()->text(), QStringLiteral("✅ Extracted 5 items from 2 bills (90% avg confidence)"));
        QCOMPARE(page->billDetails()->numberField()->text(), QStringLiteral("MSD/2425/0923, MSD/2425/0611"));
        QVERIFY(page->billDetails()->severalNote()->isVisible());
        // Once the bills are read, the comparison cards take the place of the merged lines.
        QVERIFY(!page->combinedPanel()->isVisible());
        // Paracetamol, Crocin (with "CROCIN"), Cetirizine, Azithral, then "crocin advance" as new.
        QCOMPARE(page->cards().size(), size_t(5));
        // Crocin is the second merged line. This batch number shows that it was paired with the
        // bill line of exactly its name and not with "crocin advance", which is left over as the
        // fifth row.
        QCOMPARE(holder.state().comparisonItems[1]->billBatchNumber, QStringLiteral("CR1187"));
        QCOMPARE(holder.state().comparisonItems[4]->medicineName, QStringLiteral("crocin advance"));
        settleEvents();
        saveGrab(page->window(), QStringLiteral("bulk_reconcile_rows"));

        // The second challan's request is refused; the run goes on to the third.
        const QString second = holder.state().selectedChallanIds[1];
        // The path ends in this challan's own /reconcile and the method is POST, so the other two
        // challans go through. The second run posts to the same path without the fault being
        // lifted, so it must answer one request only.
        ServerFault refusal = ServerFault::answer(QStringLiteral("/api/challan/incoming/") + second + QStringLiteral("/reconcile"), 500,
                                                  R"({"message":"Ledger is locked"})", QStringLiteral("POST"), "application/json");
        QVERIFY(server.addFault(refusal));
        // This click only brings up the question; the posting starts with its OK button.
        QTest::mouseClick(page->reconcileButton(), Qt::LeftButton);
        auto* confirm = shownTopLevel<BulkReconcileConfirmDialog>(QStringLiteral("bulkReconcileConfirm"));
        QVERIFY(confirm);
        QCOMPARE(confirm->questionLabel()->text(), QStringLiteral("Reconcile 3 challans from %1?").arg(holder.state().supplierName));
        // The page as the first reply has come and the second request is on its way.
        QString running;
        bool reuploadShut = false;
        // Connected before OK is clicked, because the run goes by while settleNetwork waits. The
        // test on an empty text keeps the first moment at which one challan is counted, so later
        // changes cannot overwrite it.
        const QMetaObject::Connection watch = connect(&holder, &StateNotifierBase::changed, this, [&] {
            if (running.isEmpty() && holder.state().isReconciling && holder.state().reconciledCount == 1) {
                running = page->reconcileButton()->text().trimmed();
                reuploadShut = !page->reuploadButton()->isEnabled();
                saveGrab(page->window(), QStringLiteral("bulk_reconcile_running"));
            }
        });
        QTest::mouseClick(named<QPushButton>(confirm, "bulkConfirmOk"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        settleEvents();
        // The lambda refers to locals of this function, so the connection must not outlive them.
        disconnect(watch);
        QCOMPARE(running, QStringLiteral("Reconciling 1/3..."));
        QVERIFY(reuploadShut);
        QVERIFY(openPageOf<BulkReconcileScreen>());
        // The 2 is the challan's place in the run, counted from one, not its challan number.
        QCOMPARE(holder.state().errorMessage.value_or(QString()), QStringLiteral("Failed challan 2: Ledger is locked"));
        QCOMPARE(page->errorText()->text(), QStringLiteral("Failed challan 2: Ledger is locked"));
        // Counted by the start of the path, so all three reconcile requests are in it, the refused
        // one too. Two would mean that the run had stopped at the refusal.
        QCOMPARE(server.requestCount(QStringLiteral("/api/challan/incoming/"), QStringLiteral("POST")), 3);

        // Run again: the second challan alone is posted, and the page closes.
        QVERIFY(server.clearRequestCounts());
        QTest::mouseClick(page->reconcileButton(), Qt::LeftButton);
        confirm = shownTopLevel<BulkReconcileConfirmDialog>(QStringLiteral("bulkReconcileConfirm"));
        QVERIFY(confirm);
        QTest::mouseClick(named<QPushButton>(confirm, "bulkConfirmOk"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        settleEvents();
        // One post in all, and the next line finds it on the second challan's path, so the two
        // already reconciled are not posted twice.
        QCOMPARE(server.requestCount(QStringLiteral("/api/challan/incoming/"), QStringLiteral("POST")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/api/challan/incoming/") + second + QStringLiteral("/reconcile"), QStringLiteral("POST")), 1);
        QVERIFY(!openPageOf<BulkReconcileScreen>());
        // The message counts the challans of both runs, although this run posted just one.
        QVERIFY(AppNotification::shownSnackBars().contains(QStringLiteral("✅ All 3 challans reconciled successfully!")));
        // Asked of the server itself and not of the page's state. Any status but Pending will do,
        // as the check is that each challan was settled, not how its quantities compared.
        for (const QString& id : holder.state().selectedChallanIds) {
            const json stored = server.send("GET", QStringLiteral("/api/challan/incoming/") + id, {}, token).json();
            QVERIFY(qs(stored["reconciliationStatus"].get<std::string>()) != QLatin1String("Pending"));
        }
    }
};

QTEST_MAIN(TestBulkReconcileScreen)
#include "tst_bulk_reconcile_screen.moc"
