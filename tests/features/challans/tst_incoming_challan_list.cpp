// The incoming challan list: the supplier groups (order, lines, bulk or single), the reconciled
// challan's result lines, and on the stand-in server the filters, the grouped list opening its
// reconciliation, the reconciled challan's Unreconcile and a card's Delete with their questions, and the
// hard refresh. With KELVORA_GRAB_DIR set, pictures of both tabs and of the grouped list.

#include "features/challans/logic/incoming_challan_groups.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/screens/challan_shell_screen.h"
#include "features/challans/screens/incoming_challan_list_screen.h"
#include "services/api_client.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/shown.h"
#include "support/test_server.h"
#include "support/toasts.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Checks the incoming challan list in two ways: the grouping and text helpers on hand-made
// challans, and the screen itself by mouse clicks against a test server. A server test opens the
// screen on a provider scope made fresh for it, clicks, waits for the network to settle, and then
// compares the card model, labels and toasts with what the server holds. Reconciling is replaced
// by a callback that records the challans it is given and reports the page closed. The server must
// be running and the token fetched before a scope is made, and the scope must outlive the screens
// built on it.
IncomingChallanListItem challan(const QString& supplier, ReconciliationStatus status, QDate day, double value = 100)
{
    IncomingChallanListItem c;
    // Two challans of one supplier on one day share an id, as the two Beta ones of 5 March do in
    // the grouping test, so these helpers cannot be told apart by id.
    c.id = supplier + day.toString(Qt::ISODate);
    c.challanNumber = QStringLiteral("IC-") + day.toString(QStringLiteral("MMdd"));
    c.supplierName = supplier;
    c.reconciliationStatus = status;
    // Noon, well away from midnight, so the date shown stays the day given.
    c.challanDate = QDateTime(day, QTime(12, 0));
    c.totalValue = value;
    // Fixed at 2, so a group's item count is twice its number of challans.
    c.itemsCount = 2;
    return c;
}

constexpr auto pending = ReconciliationStatus::pending;

// Clicks the card of `row` at the given spot of its item (its centre when none).
void clickRow(IncomingChallanCardList* list, int row, std::function<QRect(const QRect&)> spot = {})
{
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the list. The row has to be scrolled into view, or the point falls outside what can
    // be clicked.
    const QRect item = list->visualRect(list->model()->index(row, 0));
    const QPoint at = spot ? spot(item).center() : item.center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestIncomingChallanList : public QObject {
    Q_OBJECT

    TestServer server;
    // Fetched once for the run and used both by the screens' client and by the tests' own requests
    // to the server.
    QString token;
    // Screens take it by reference. They are locals of the test functions, so they are gone before
    // cleanup() resets it.
    std::unique_ptr<ProviderContainer> scope;
    // One entry for each time the screen asked to reconcile, holding the challans it passed;
    // init() empties it.
    std::vector<std::vector<IncomingChallanListItem>> reconcileAsked;

    std::unique_ptr<ProviderContainer> makeScope()
    {
        // The override swaps the HTTP client for one on the test server with the admin's token, so
        // providers read from this scope reach that server.
        return std::make_unique<ProviderContainer>(std::vector<Override>{httpClientOn(server, token)});
    }

    // Gives null when the window does not show or the network does not settle. QVERIFY returns
    // without a value and cannot be used in a function that returns one, so callers check the
    // pointer themselves.
    std::unique_ptr<IncomingChallanListScreen> openList()
    {
        auto screen = std::make_unique<IncomingChallanListScreen>(
            *scope, nullptr, [this](const std::vector<IncomingChallanListItem>& challans, QWidget*, std::function<void()> closed) {
                // Stores a copy, so the record stays valid after the call returns.
                reconcileAsked.push_back(challans);
                // Runs inside the click that asked for the reconciliation, so the reload it causes
                // is already under way when the test waits for the network.
                closed(); // the page went at once
            });
        screen->resize(900, 1000);
        if (!showActive(*screen) || !settleNetwork())
            return nullptr;
        return screen;
    }

    // Opening the screen already loads the list, so tests compare this count before and after a
    // step and not with a fixed number.
    int listLoads() { return server.requestCount(QStringLiteral("/api/challan/incoming"), QStringLiteral("GET")); }

private slots:
    void initTestCase()
    {
        // A failure here stops the run before any test function, so the tests can rely on the
        // server and the token.
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
    }
    // Qt Test runs this before each test function and each data row, so a changed filter or a
    // loaded list in one scope does not reach the next.
    void init()
    {
        QVERIFY(server.resetControls());
        scope = makeScope();
        reconcileAsked.clear();
    }
    void cleanup()
    {
        // An answer set but not used up would otherwise reply to a question in a later test.
        ConfirmDialog::setNextAnswer(std::nullopt);
        // Replies must be in before the scope goes, as they may still update its providers. If
        // this fails, the function returns without the reset, and the next init() replaces the
        // scope.
        QVERIFY(settleNetwork());
        scope.reset();
    }

    void groupsBySupplier()
    {
        const QDate d(2027, 3, 2);
        // Pending by position: Gamma at 2, 5, 6, 7 and 9, Beta at 1, 4 and 10, Alpha at 0, and the
        // empty supplier at 8, which forms a group of its own.
        std::vector<IncomingChallanListItem> list{
            challan("Alpha", pending, d),           challan("Beta", pending, d.addDays(1)),
            challan("Gamma", pending, d.addDays(2)), challan("Beta", ReconciliationStatus::matched, d),
            challan("Beta", pending, d.addDays(3)), challan("Gamma", pending, d.addDays(4)),
            challan("Gamma", pending, d.addDays(5)), challan("Gamma", pending, d.addDays(6)),
            challan("", pending, d),                challan("Gamma", pending, d.addDays(7)),
            challan("Beta", pending, d.addDays(3)), challan("Alpha", ReconciliationStatus::discrepancy, d)};
        const IncomingChallanGroups groups = groupIncomingChallans(list);
        QStringList order;
        for (const SupplierChallanGroup& g : groups.pending)
            order << QStringLiteral("%1:%2").arg(g.supplierName).arg(g.challans.size());
        // Largest first; equal sizes keep the order their supplier first appears in.
        QCOMPARE(order, QStringList({"Gamma:5", "Beta:3", "Alpha:1", ":1"}));
        // Positions in the list passed in, in its order: Beta's matched challan and Alpha's with a
        // discrepancy. Anything no longer pending stays out of the supplier groups, so Alpha
        // counts 1 and not 2.
        QCOMPARE(groups.reconciled, std::vector<int>({3, 11}));
        QCOMPARE(groups.pending[0].totalValue, 500.0);
        QCOMPARE(groups.pending[0].itemsCount, 10);
        QCOMPARE(supplierGroupLine(groups.pending[2], list), QStringLiteral("1 challan • 02 Mar"));
        // Gamma's earliest day is d + 2 and its latest d + 7.
        QCOMPARE(supplierGroupLine(groups.pending[0], list), QStringLiteral("5 challans • 04 Mar – 09 Mar"));
        // Two of the same day still show a range.
        const std::vector<IncomingChallanListItem> sameDay{challan("Beta", pending, d), challan("Beta", pending, d)};
        QCOMPARE(supplierGroupLine(groupIncomingChallans(sameDay).pending[0], sameDay), QStringLiteral("2 challans • 02 Mar – 02 Mar"));
    }

    void reconciledResultLines_data()
    {
        // An invalid QVariant stands for no bill total, which is not the same as a total of 0.
        QTest::addColumn<QVariant>("billTotal");
        QTest::addColumn<QString>("billNumber");
        QTest::addColumn<bool>("reconciledAt");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("bill below the challan")
            << QVariant(487.5) << QStringLiteral("B-1") << false
            << QStringList({"Challan Total: ₹500.00", "Bill Total: ₹487.50", "Difference: ₹-12.50", "Bill #: B-1", "Reconciled: N/A"});
        // Without a bill total both its line and the difference are left out, and an empty number
        // drops the bill number line. The reconciled line stays in either case and reads N/A when
        // there is no time.
        QTest::newRow("no bill total, empty number")
            << QVariant() << QString() << true << QStringList({"Challan Total: ₹500.00", "Reconciled: 05 Mar 2027, 09:30 AM"});
    }
    void reconciledResultLines()
    {
        QFETCH(QVariant, billTotal);
        QFETCH(QString, billNumber);
        QFETCH(bool, reconciledAt);
        QFETCH(QStringList, lines);
        IncomingChallanListItem c = challan("Beta", ReconciliationStatus::discrepancy, QDate(2027, 3, 2), 500);
        if (billTotal.isValid())
            c.billTotal = billTotal.toDouble();
        c.billNumber = billNumber;
        if (reconciledAt)
            c.reconciledAt = QDateTime(QDate(2027, 3, 5), QTime(9, 30));
        QCOMPARE(ReconciledChallanDialog::detailLines(c), lines);
    }

    void filtersAndGroupsOnTheServer()
    {
        auto screen = openList();
        QVERIFY(screen);
        IncomingChallanCardModel* model = screen->model();
        // The expected figures come from the server at run time, so the test does not depend on
        // how many challans it was filled with.
        const json all = server.send("GET", QStringLiteral("/api/challan/incoming"), {}, token).json();
        QCOMPARE(model->rowCount(), int(all.size()));
        int pendingOnServer = 0;
        for (const json& c : all)
            pendingOnServer += c["reconciliationStatus"] == "Pending" ? 1 : 0;
        QCOMPARE(named<QLabel>(screen.get(), "incomingPending")->text(), QString::number(pendingOnServer));

        QTest::mouseClick(named<QPushButton>(screen.get(), "incomingFilterMatched"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        // The pending figure counts the list as loaded under the filter, so it falls to 0 when
        // only matched challans are fetched.
        QCOMPARE(named<QLabel>(screen.get(), "incomingPending")->text(), QStringLiteral("0"));
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->challans()[size_t(model->row(r).index)].reconciliationStatus, ReconciliationStatus::matched);
        // The chip already chosen asks for nothing.
        const int loads = listLoads();
        QTest::mouseClick(named<QPushButton>(screen.get(), "incomingFilterMatched"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(listLoads(), loads);
        // Grouping needs pending challans, which the Matched filter leaves out.
        QTest::mouseClick(named<QPushButton>(screen.get(), "incomingFilterAll"), Qt::LeftButton);
        QVERIFY(settleNetwork());

        // Grouped: a supplier of two pending challans opens them together, and the list is read again.
        QTest::mouseClick(named<QPushButton>(screen.get(), "incomingGroupBySupplier"), Qt::LeftButton);
        QVERIFY(screen->isGrouped());
        QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Pending by Supplier"));
        int bulkRow = -1;
        // A row's index points into groups() only when the row is a Group, and into challans()
        // when it is a challan's card, so the kind is tested before the lookup.
        for (int r = 0; r < model->rowCount() && bulkRow < 0; ++r)
            if (model->row(r).kind == IncomingChallanCardModel::Kind::Group && model->groups()[size_t(model->row(r).index)].isBulk())
                bulkRow = r;
        // Row 0 is the heading, so a group can only come after it.
        QVERIFY(bulkRow > 0);
        saveGrab(screen.get(), QStringLiteral("incoming_challans_grouped"));
        const int before = listLoads();
        clickRow(screen->list(), bulkRow);
        QVERIFY(settleNetwork());
        QCOMPARE(reconcileAsked.size(), std::size_t(1));
        QVERIFY(reconcileAsked[0].size() > 1);
        // The callback's closed() leads to exactly one more load.
        QCOMPARE(listLoads(), before + 1);

        // Hard refresh: a fresh holder with the filter back to "All".
        QTest::mouseClick(named<QPushButton>(screen.get(), "incomingFilterPending"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QTest::mouseClick(named<QToolButton>(screen.get(), "incomingHardRefresh"), Qt::LeftButton);
        // Read before the network settles, so the reset is seen to happen with the click and not
        // with the reply. The provider is read anew because the earlier holder has been replaced.
        QCOMPARE(scope->read(incomingChallanProvider).state().selectedFilter, QStringLiteral("All"));
        QVERIFY(settleNetwork());
        QVERIFY(named<QPushButton>(screen.get(), "incomingFilterAll")->isChecked());
    }

    void reconciledChallanGoesBackToPendingAndCardsDelete()
    {
        auto screen = openList();
        QVERIFY(screen);
        IncomingChallanCardModel* model = screen->model();
        int matchedRow = -1;
        for (int r = 0; r < model->rowCount() && matchedRow < 0; ++r)
            if (model->challans()[size_t(model->row(r).index)].reconciliationStatus == ReconciliationStatus::matched)
                matchedRow = r;
        QVERIFY(matchedRow >= 0);
        // A copy, because unreconciling reloads the model and a reference into its challans would
        // not survive that.
        const IncomingChallanListItem matched = model->challans()[size_t(model->row(matchedRow).index)];
        clickRow(screen->list(), matchedRow);
        // The click has to return with the dialog still open; a dialog run in its own event loop
        // would block the test here.
        auto* dialog = shownTopLevel<ReconciledChallanDialog>(QStringLiteral("reconciledChallanDialog"));
        QVERIFY(dialog);
        QCOMPARE(named<QLabel>(dialog, "reconciledStatus")->text(), QStringLiteral("\u2705  Status: Matched"));
        // Has to be set before the click, since the question is answered during it.
        ConfirmDialog::setNextAnswer(true);
        QTest::mouseClick(named<QPushButton>(dialog, "reconciledUnreconcile"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Challan %1 unreconciled to Pending.").arg(matched.challanNumber)));
        // Asks the server as well, so the toast alone is not taken as proof of the change.
        QCOMPARE(qs(server.send("GET", QStringLiteral("/api/challan/") + matched.id, {}, token).json()["reconciliationStatus"].get<std::string>()),
                 QStringLiteral("Pending"));

        // A card's Delete asks with the challan's number, then the row is gone.
        const IncomingChallanListItem first = model->challans()[0];
        QCOMPARE(first.reconciliationStatus, pending);
        clickRow(screen->list(), 0, &IncomingChallanCardDelegate::deleteRect);
        // This question is a dialog of its own and does not take the answer set through
        // ConfirmDialog, so the test presses its button.
        auto* question = shownTopLevel<QDialog>(QStringLiteral("deleteIncomingDialog"));
        QVERIFY(question);
        QCOMPARE(named<QLabel>(question, "deleteIncomingDialogText")->text(),
                 QStringLiteral("This will reverse stock added by %1 and permanently delete this incoming challan.\n\nContinue?").arg(first.challanNumber));
        QTest::mouseClick(named<QPushButton>(question, "deleteIncomingDialogConfirm"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Challan %1 deleted and stock reversed.").arg(first.challanNumber)));
        for (const IncomingChallanListItem& c : model->challans())
            QVERIFY(c.id != first.id);
    }

    void bothTabsOfTheShell()
    {
        ChallanShellScreen shell(*scope);
        shell.resize(900, 800);
        QVERIFY(showActive(shell));
        QVERIFY(settleNetwork());
        saveGrab(&shell, QStringLiteral("challans_outgoing_tab"));
        named<QTabBar>(&shell, "challanTabs")->setCurrentIndex(1);
        QVERIFY(settleNetwork());
        // Looked for only after the switch to the second tab, whose page is this list.
        QVERIFY(shell.findChild<IncomingChallanListScreen*>());
        saveGrab(&shell, QStringLiteral("challans_incoming_tab"));
    }
};

QTEST_MAIN(TestIncomingChallanList)
#include "tst_incoming_challan_list.moc"
