// The aging, budget, fixed-asset, overview and bank reconciliation pages of the accounting workspace over
// the stand-in server: what the server works out is what they show, a refusal is shown as one with
// "Retry" (never as empty figures), one click posts one depreciation, and the pages whose figures are
// examples say so and record nothing. With KELVORA_GRAB_DIR set, pictures are saved there.

#include "core/number_text.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/screens/accounting_dashboard_screen.h"
#include "features/accounting/screens/accounting_shell_screen.h"
#include "features/accounting/screens/aging_analysis_screen.h"
#include "features/accounting/screens/bank_reconciliation_screen.h"
#include "features/accounting/screens/books_audit_trail_screen.h"
#include "features/accounting/screens/budget_screen.h"
#include "features/accounting/screens/cash_register_screen.h"
#include "features/accounting/screens/fixed_asset_screen.h"
#include "features/accounting/widgets/books_card.h"
#include "features/accounting/widgets/accounting_command_palette.h"
#include "providers/auth_provider.h"
#include "services/client_fixture.h"
#include "support/table_texts.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"
#include "workspace_rig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>

using namespace kelvora;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::settleNetwork;
using kelvora::testing::TestServer;
using kelvora::testing::lastSnack;
using kelvora::testing::saveGrab;

namespace {

// Root of the addresses the tests count and fault. Both go by the start of the path: a count for
// "/budgets" takes in "/budgets/b1/vs-actuals" as well, while one for "/fixed-assets/" with its
// closing slash leaves out the POST to "/fixed-assets" that adds an asset. Whether the slash is
// there therefore decides what a test measures.
const QString kAdvanced = QStringLiteral("/api/v1/accounting/advanced");

} // namespace

// Qt Test runs each slot below between init() and cleanup(), so a test begins with a workspace and
// request counts of its own. The usual course is to queue a fault, go to the page, let the network
// settle and read the widgets. The order matters: a fault queued after the page has loaded would
// meet the next request instead of the load.
class BooksAdvanced : public QObject {
    Q_OBJECT
    testing::WorkspaceRig rig;
    // The admin's access token, taken anew for each test and used by get() to ask the server
    // directly, past the screens.
    QString token;

    // Goes to the page, waits until its requests are answered and hands back the screen. Take the
    // pointer again after each trip to another page, as the tests do: what a page held may be gone
    // on return, as the cash register's shift is.
    template <class T>
    T* open(int index)
    {
        rig.shell->navigateTo(index);
        // QVERIFY leaves the enclosing function with a bare return, which a function returning T*
        // cannot hold, hence the lambda. A network that does not settle is recorded as a failure,
        // but the caller still gets its screen and runs on.
        [&] { QVERIFY(settleNetwork()); }();
        return rig.screen<T>();
    }

    // Fetches what the server itself says, so that a page can be compared with the reply rather
    // than with numbers written into the test.
    testing::TestServer::Reply get(const QString& path)
    {
        return rig.f->server.send("GET", path, {}, token);
    }

    void saveGrab(QWidget* w, const QString& name)
    {
        // The qualification is needed: inside the class the plain name finds this member first,
        // which would call itself without end.
        testing::saveGrab(w, QStringLiteral("books-") + name);
    }

private Q_SLOTS:
    void init()
    {
        // The rig has to be open before the next line, which reaches the server through it. When
        // this check fails, Qt Test skips the test function that was about to run.
        QVERIFY2(rig.open(), "the workspace did not open");
        token = rig.f->server.accessToken(TestServer::kAdminEmail);
    }

    // Runs after each test, a failed one too. A workspace that does not close properly counts
    // against the test that has just run.
    void cleanup() { QVERIFY(rig.close()); }

    // Ctrl+K "bud" Enter reaches the budgets, whose comparison is the server's: the rent posted by the
    // demo books against the year's rent budget. The back arrow returns without asking again; "New Budget"
    // says it is not available and sends nothing.
    void budgetsFromThePalette()
    {
        // Focus arrives through the event loop some time after the window is shown, so the test
        // waits for it before sending a shortcut to the shell.
        QTRY_COMPARE(QApplication::focusWidget(), rig.shell);
        QTest::keyClick(rig.shell, Qt::Key_K, Qt::ControlModifier);
        auto* palette = rig.window->findChild<accounting::CommandPalette*>();
        // The palette is looked up once, straight after the shortcut, and only its focus is waited
        // for. It therefore has to exist by the time keyClick returns; a null pointer would stay
        // null until the wait runs out.
        QTRY_VERIFY(palette && palette->searchField()->hasFocus());
        QTest::keyClicks(palette->searchField(), QStringLiteral("bud"));
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        // Read before any waiting: Return changes the page at once, and the settling further down
        // is for the budgets' own request.
        QCOMPARE(rig.shell->selectedIndex(), AccountingShellScreen::budgets);
        QCOMPARE(rig.shell->rail()->currentItem()->text(), QStringLiteral("Budgets"));
        QVERIFY(settleNetwork());
        BudgetScreen* budgets = rig.screen<BudgetScreen>();
        QVERIFY(budgets);
        QCOMPARE(budgets->body()->page(), LoadStateStack::Page::Content);
        // The page's sample budgets are also two in number, so the count alone would not tell the
        // server's list from them. The hidden mark two lines down does.
        QCOMPARE(budgets->cards().size(), 2);
        QVERIFY(budgets->emptyText()->isHidden());
        QVERIFY(budgets->sampleMark()->isHidden());
        QVERIFY(budgets->newBudgetButton()->isVisible());
        saveGrab(rig.window.get(), "budgets");

        // Taken once the list has loaded, so that list request is already in the number and the
        // sums below count from here.
        const int asked = rig.f->server.requestCount(kAdvanced + "/budgets", "GET");
        QTest::mouseClick(budgets->cards().first(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(budgets->detailsShown());
        QCOMPARE(budgets->title()->text(), QStringLiteral("Budget: Operating Budget"));
        // Budget, spent and what is left: 7,32,000 - 18,000 = 7,14,000, grouped the Indian way
        // with two digits after the first three.
        QCOMPARE(budgets->figure(0)->text(), QStringLiteral("₹7,32,000"));
        QCOMPARE(budgets->figure(1)->text(), QStringLiteral("₹18,000"));
        QCOMPARE(budgets->figure(2)->text(), QStringLiteral("₹7,14,000"));
        QCOMPARE(testing::columnTexts(*budgets->lines(), 0), (QStringList{"Rent", "Salaries", "Electricity"}));
        QCOMPARE(testing::columnTexts(*budgets->lines(), 2), (QStringList{"₹18,000", "₹0", "₹0"}));
        // The share is of the line's own budget, not of the whole: ₹18,000 out of ₹7,32,000 would
        // read 2.5%, not 8.3%.
        QCOMPARE(testing::columnTexts(*budgets->lines(), 4), (QStringList{"8.3%", "0.0%", "0.0%"}));
        QVERIFY(budgets->sampleMark()->isHidden());
        QVERIFY(budgets->newBudgetButton()->isHidden());
        saveGrab(rig.window.get(), "budget-details");

        budgets->backButton()->click();
        // Checked before the network settles, so the list has to come back from what the page
        // already holds.
        QVERIFY(!budgets->detailsShown());
        QCOMPARE(budgets->title()->text(), QStringLiteral("Financial Budgets"));
        QCOMPARE(budgets->cards().size(), 2);
        // Gives a request that the back arrow might have started the time to reach the server;
        // without it the count below could pass too early.
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/budgets", "GET"), asked + 1); // the one comparison

        budgets->newBudgetButton()->click();
        // The click has returned by now, so the dialog is open without holding up the caller, and
        // it is looked up among the top-level windows by its object name.
        auto* dialog = testing::shownTopLevel<QDialog>(QStringLiteral("createBudgetDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("budgetName"))->text(), QString());
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("budgetYear"))->text(), QStringLiteral("2026-2027"));
        // Pressed with the name still empty. The answer is nevertheless that creating is not
        // available, not a complaint about the name.
        dialog->findChild<QPushButton*>(QStringLiteral("budgetCreate"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Creating budgets is not available yet"));
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/budgets", "POST"), 0);
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/budgets", "GET"), asked + 2); // and the list again
        QCOMPARE(budgets->cards().size(), 2);
    }

    // No budgets on the server: the two sample budgets, marked. A comparison that comes back empty or
    // cannot be had (a sample budget's, unknown to the server): the sample lines, marked; the server's
    // own comparison is not.
    void sampleBudgetsAreMarked()
    {
        // An empty list with status 200 is a proper answer, not a failure, so the page goes to its
        // content and fills it with the samples.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/budgets", 200, "[]")));
        auto* budgets = open<BudgetScreen>(AccountingShellScreen::budgets);
        QCOMPARE(budgets->body()->page(), LoadStateStack::Page::Content);
        QVERIFY(budgets->emptyText()->isHidden());
        QVERIFY(budgets->sampleMark()->isVisible());
        QCOMPARE(budgets->sampleMark()->text(), QStringLiteral("Sample figures"));
        const QList<QWidget*> cards = budgets->cards();
        QCOMPARE(cards.size(), 2);
        // The texts come in the order of the object tree, which is not necessarily that on screen.
        // Building a card's labels in another order changes the lists expected below. Empty labels
        // are left out.
        const auto texts = [](QWidget* card) {
            QStringList out;
            for (QLabel* label : card->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    out << label->text();
            return out;
        };
        QCOMPARE(texts(cards[0]), (QStringList{"2026-2027", "Q3 Operational Budget", "Ends: Sep 30, 2026", "Active"}));
        QCOMPARE(texts(cards[1]), (QStringList{"2026-2027", "Marketing & Ads", "Ends: Mar 31, 2027", "Active"}));

        // Sets the counts back to nothing, so the 1 expected below is the comparison alone,
        // without the list request that came before.
        QVERIFY(rig.f->server.clearRequestCounts());
        QTest::mouseClick(cards[0], Qt::LeftButton);
        QVERIFY(settleNetwork());
        // A sample budget is asked for like a real one, by its id "b1". The server does not know
        // it, and that failure is what brings up the sample lines.
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/budgets/b1/vs-actuals", "GET"), 1);
        QCOMPARE(budgets->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(budgets->title()->text(), QStringLiteral("Budget: Q3 Operational Budget"));
        QVERIFY(budgets->sampleMark()->isVisible());
        QCOMPARE(budgets->figure(0)->text(), QStringLiteral("₹1,50,000"));
        QCOMPARE(budgets->figure(1)->text(), QStringLiteral("₹1,42,000"));
        // 1,50,000 - 1,42,000 = 8,000, the same sum as the lines' differences below: 0 + 5,000 -
        // 2,000 + 5,000.
        QCOMPARE(budgets->figure(2)->text(), QStringLiteral("₹8,000"));
        QCOMPARE(testing::columnTexts(*budgets->lines(), 0), (QStringList{"Salaries", "Marketing", "Office Supplies", "Travel"}));
        // Budget less actual, so overspending is negative. Office Supplies at -₹2,000 and 120.0%
        // means ₹12,000 spent of ₹10,000; Travel at ₹5,000 and 50.0% means half of ₹10,000.
        QCOMPARE(testing::columnTexts(*budgets->lines(), 3), (QStringList{"₹0", "₹5,000", "-₹2,000", "₹5,000"}));
        QCOMPARE(testing::columnTexts(*budgets->lines(), 4), (QStringList{"100.0%", "90.0%", "120.0%", "50.0%"}));
        // At 120% the bar stops at full, and the excess is told by the separate flag.
        QCOMPARE(budgets->utilisations()[2].filled, 1.0);
        QVERIFY(budgets->utilisations()[2].over);
        budgets->backButton()->click();
        QVERIFY(budgets->sampleMark()->isVisible()); // the list is still the samples

        // The tenant's budgets: a comparison answered with an empty object is the sample, the server's is not.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/budgets", 200, R"([{"id":"x1","name":"Stores"}])")));
        // Leaving the page and coming back is what makes it ask for its list again. The fault
        // queued above waits through this detour, because the aging page asks under another path.
        rig.shell->navigateTo(AccountingShellScreen::agingAnalysis);
        QVERIFY(settleNetwork());
        budgets = open<BudgetScreen>(AccountingShellScreen::budgets);
        QCOMPARE(budgets->cards().size(), 1);
        QVERIFY(budgets->sampleMark()->isHidden());
        // An object without lines is a successful reply, yet it leaves nothing to show. The page
        // then puts in the sample lines and turns on the mark, although the list behind it is the
        // server's and had none: the mark goes by what is on show.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/budgets/x1/vs-actuals", 200, "{}")));
        QTest::mouseClick(budgets->cards().first(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(budgets->sampleMark()->isVisible());
        QCOMPARE(budgets->figure(0)->text(), QStringLiteral("₹1,50,000"));
        budgets->backButton()->click();
        // One line is enough for the comparison to count as the server's own, even with a total
        // budget of 0.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(
            kAdvanced + "/budgets/x1/vs-actuals", 200,
            R"({"totalBudget":0,"totalActual":300,"lines":[{"accountName":"Tea","budget":0,"actual":300}]})")));
        QTest::mouseClick(budgets->cards().first(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QVERIFY(budgets->sampleMark()->isHidden());
        // Nothing budgeted and 300 spent: the share is given as 0.0% instead of a division by
        // zero, the bar stays empty, and the flag still reports the overspending.
        QCOMPARE(testing::columnTexts(*budgets->lines(), 4), QStringList{"0.0%"});
        QVERIFY(budgets->utilisations()[0].over);
        QCOMPARE(budgets->utilisations()[0].filled, 0.0);
    }

    // A list or an aging that cannot be had shows the server's text and "Retry", which asks again.
    void refusalsAreShownWithRetry()
    {
        // A queued answer is used for a single reply. The first load gets this refusal, and the
        // request made by "Retry" goes through to the server's real list.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/budgets", 403, R"({"message":"Budgets are off"})")));
        auto* budgets = open<BudgetScreen>(AccountingShellScreen::budgets);
        QCOMPARE(budgets->body()->page(), LoadStateStack::Page::Error);
        QCOMPARE(budgets->body()->errorLabel()->text(), QStringLiteral("Budgets are off"));
        budgets->findChild<QPushButton*>(QStringLiteral("budgetsRetry"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(budgets->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(budgets->cards().size(), 2);
        QVERIFY(budgets->sampleMark()->isHidden());

        // A comparison refused: the sample lines, marked as such.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/budgets/", 404, R"({"message":"Budget not found"})")));
        QTest::mouseClick(budgets->cards().last(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(budgets->body()->page(), LoadStateStack::Page::Content);
        QVERIFY(budgets->sampleMark()->isVisible());
        // Four is the number of the sample lines: Salaries, Marketing, Office Supplies and Travel.
        QCOMPARE(budgets->lines()->rowCount(), 4);

        // An aging refused: no buckets of ₹0, the text and "Retry".
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/aging/payable", 400,
                                                       R"({"message":"Aging needs a closed period"})")));
        auto* aging = open<AgingAnalysisScreen>(AccountingShellScreen::agingAnalysis);
        QCOMPARE(aging->body()->page(), LoadStateStack::Page::Error);
        QCOMPARE(aging->body()->errorLabel()->text(), QStringLiteral("Aging needs a closed period"));
        // The payable side alone was refused, yet the receivable tab has no cards either. The page
        // shows its error as a whole rather than half of its figures.
        QVERIFY(aging->cards(0).isEmpty());
        aging->findChild<QPushButton*>(QStringLiteral("agingRetry"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(aging->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(aging->cards(0).size(), 5);
    }

    // A first load of the register that fails: its headings alone and the snack bar that says why.
    void aFailedAssetLoadIsASnackBar()
    {
        // The last argument ties the fault to GET, so it meets the loading of the register and not
        // a POST to the same address.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/fixed-assets", 403,
                                                       R"({"message":"Assets are off"})", "GET")));
        auto* assets = open<FixedAssetScreen>(AccountingShellScreen::fixedAssets);
        QVERIFY(assets);
        // Unlike the budgets and the aging, this page does not change to its error page when
        // loading fails. The refusal's text goes to the snack bar and adding an asset stays
        // possible.
        QCOMPARE(assets->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(assets->table()->rowCount(), 0);
        QCOMPARE(lastSnack(), QStringLiteral("Error loading assets: Assets are off"));
        QVERIFY(assets->addButton()->isVisible());
    }

    // The receivable tab shows the server's buckets of the demo's unpaid sales; the payable tab the demo
    // bills: one 40 days past due, one not yet due (the paid one is not owed).
    void agingOfWhatIsOwed()
    {
        // Puts the demo invoices in place before the page opens; the page reads its buckets on
        // opening and would not notice sales added later.
        QCOMPARE(rig.f->server.send("POST", "/__test/invoice/demo?tenant=greenlife").status, 200);
        auto* aging = open<AgingAnalysisScreen>(AccountingShellScreen::agingAnalysis);
        QCOMPARE(aging->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(aging->tabs()->currentIndex(), 0);
        // Read after the sales were added, as the page's own figures were, so both describe the
        // same books.
        const json receivable = get(kAdvanced + "/aging/receivable").json();
        qint64 owedSales = 0;
        const QList<AgingBucketCard*> sales = aging->cards(0);
        QCOMPARE(sales.size(), 5);
        for (int i = 0; i < 5; ++i) {
            // The i-th card is held against the i-th kind's key in the reply, so the order of
            // bucketKinds() is also the order of the cards.
            const json& bucket = receivable[AgingReport::bucketKinds()[size_t(i)].key];
            QCOMPARE(sales[i]->countText(), QStringLiteral("Count: %1").arg(bucket["count"].get<qint64>()));
            // The server's total goes through the same formatter as the card is expected to use,
            // so both sides are rounded alike.
            QCOMPARE(sales[i]->totalText(), formatRupeesWhole(bucket["total"].get<double>()));
            owedSales += bucket["count"].get<qint64>();
        }
        // Without this, five buckets of zero would agree with the page just as well and the loop
        // above would have shown nothing.
        QVERIFY(owedSales > 0);

        // The baseline comes after the page's loading and the direct read, so whatever those added
        // is already in it. Equality at the end then means that changing tabs and opening a card
        // sent nothing.
        const int asked = rig.f->server.requestCount(kAdvanced + "/aging");
        aging->tabs()->setCurrentIndex(1);
        const QList<AgingBucketCard*> bills = aging->cards(1);
        QStringList counts;
        for (AgingBucketCard* card : bills)
            counts << card->countText();
        // In the order current, 1-30, 31-60, 61-90, 90+: the bill not yet due is in the first
        // bucket, and the one 40 days late in the third.
        QCOMPARE(counts, (QStringList{"Count: 1", "Count: 0", "Count: 1", "Count: 0", "Count: 0"}));
        QVERIFY(bills[0]->isVisibleTo(aging));
        QVERIFY(!bills[2]->isExpanded());
        QTest::mouseClick(bills[2], Qt::LeftButton);
        QVERIFY(bills[2]->isExpanded());
        QTest::mouseClick(bills[2], Qt::LeftButton);
        QVERIFY(!bills[2]->isExpanded());
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/aging"), asked); // switching tabs asks nothing
        saveGrab(rig.window.get(), "aging-payable");
    }

    // An asset saved with the form's defaults, then "Depreciate" clicked twice while the server is slow:
    // one request, and the register shows the lower book value.
    void assetsAndOneDepreciationPerClick()
    {
        auto* assets = open<FixedAssetScreen>(AccountingShellScreen::fixedAssets);
        QCOMPARE(assets->body()->page(), LoadStateStack::Page::Content);
        QCOMPARE(testing::columnTexts(*assets->table(), 1), (QStringList{"Medicine Refrigerator", "Billing Counter"}));
        // The register writes two decimals and no grouping, unlike the whole rupees with commas on
        // the budget page.
        QCOMPARE(testing::columnTexts(*assets->table(), 4), (QStringList{"₹85000.00", "₹42000.00"}));
        saveGrab(rig.window.get(), "fixed-assets");

        FixedAssetDialog* dialog = assets->showAddDialog();
        // Fields go by position: 0 is the code, 1 the name, 2 the category and 3 the purchase
        // cost. Salvage value and useful life are left untouched here, so the body checked below
        // shows their defaults.
        QCOMPARE(dialog->field(2)->text(), QStringLiteral("Equipment"));
        dialog->field(0)->setText("FA-010");
        dialog->field(1)->setText("Label Printer");
        // The missing cost is found in the dialog itself: it stays open with what was typed, and
        // no request leaves.
        dialog->saveButton()->click(); // no cost yet
        QCOMPARE(lastSnack(), QStringLiteral("Error: Purchase Cost (₹) is not a number"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/fixed-assets", "POST"), 0);
        dialog->field(3)->setText("12000");
        dialog->saveButton()->click();
        QVERIFY(!dialog->saveButton()->isEnabled());
        // Calling save() goes round the disabled button, so this tests the guard inside save() and
        // not just the button's state.
        dialog->save(); // a second save while the first is on its way sends nothing
        QVERIFY(settleNetwork());
        QVERIFY(!testing::shownTopLevel<QDialog>(QStringLiteral("fixedAssetDialog")));
        const auto sent = rig.f->server.requestBodies(kAdvanced + "/fixed-assets", "POST");
        QVERIFY(sent && sent->size() == 1);
        const json body = json::parse(sent->first().toStdString());
        // The JSON text is compared, not the value, because 0 and 0.0 are equal as numbers. This
        // way the test also holds that salvage is sent as a decimal and the life in years as an
        // integer.
        QCOMPARE(body["salvageValue"].dump(), std::string("0.0"));
        QCOMPARE(body["usefulLifeYears"].dump(), std::string("5"));
        QCOMPARE(body["category"].dump(), std::string(R"("Equipment")"));
        QCOMPARE(body["depreciationMethod"].dump(), std::string(R"("StraightLine")"));
        QCOMPARE(testing::columnTexts(*assets->table(), 6).last(), QStringLiteral("₹12000.00"));

        // The asset just added is the last row, and its book value of ₹12000.00 is the starting
        // point for the depreciation.
        const int row = assets->table()->rowCount() - 1;
        const QModelIndex action = assets->table()->index(row, FixedAssetScreen::actionsColumn);
        // The 300 ms keep the first posting unanswered while the second is tried, and leave time
        // to read the "Depreciating…" text. Without the delay, a double posting could slip by as
        // two separate ones.
        ServerFault slow;
        slow.path = kAdvanced + "/fixed-assets/";
        slow.method = "POST";
        slow.mode = FaultMode::Delay;
        slow.delayMs = 300;
        QVERIFY(rig.f->server.addFault(slow));
        assets->tableView()->chooseAction(action, 0);
        assets->tableView()->chooseAction(action, 0);
        // Read before the event loop gets to the reply: the row marks itself as busy at once, and
        // that state is what the second choice runs into.
        QCOMPARE(assets->table()->cell(row, FixedAssetScreen::actionsColumn).text, QStringLiteral("Depreciating…"));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/fixed-assets/", "POST"), 1);
        QCOMPARE(lastSnack(), QStringLiteral("Depreciation posted successfully"));
        // 12000 over five years, one month: 200.
        QCOMPARE(assets->table()->cell(row, 5).text, QStringLiteral("₹200.00"));
        QCOMPARE(assets->table()->cell(row, 6).text, QStringLiteral("₹11800.00"));
        // The busy text has given way to the action, so the next month can be posted.
        QCOMPARE(assets->table()->cell(row, FixedAssetScreen::actionsColumn).actions, QStringList{"Depreciate"});

        // A refusal is an error, whatever its body.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kAdvanced + "/fixed-assets/", 409,
                                                       R"({"message":"Only an active asset can be depreciated"})")));
        assets->tableView()->chooseAction(action, 0);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Error: Only an active asset can be depreciated"));
        // The refused posting leaves the book value where the first one put it.
        QCOMPARE(assets->table()->cell(row, 6).text, QStringLiteral("₹11800.00"));

        // Enter on an asset's row (the register was loaded again after the posting) posts nothing: only
        // the button does.
        const int posted = rig.f->server.requestCount(kAdvanced + "/fixed-assets/", "POST");
        assets->tableView()->setFocus();
        // An ordinary cell, the cell holding the action, and the ordinary one again. The network
        // settles after each key, so a posting set off by any of them would be in the count below.
        for (int c : {1, int(FixedAssetScreen::actionsColumn), 1}) {
            assets->tableView()->setCurrentIndex(assets->table()->index(row, c));
            QTest::keyClick(assets->tableView(), Qt::Key_Return);
            QVERIFY(settleNetwork());
        }
        QCOMPARE(rig.f->server.requestCount(kAdvanced + "/fixed-assets/", "POST"), posted);
        QCOMPARE(assets->table()->cell(row, 6).text, QStringLiteral("₹11800.00"));
    }

    // The overview's example figures are marked as such; its quick actions open their pages. The bank
    // page's "Match" needs one row of each side, records nothing and says so.
    void overviewAndBankReconciliation()
    {
        // Taken without navigating, because the overview is the page the workspace opens on.
        auto* overview = rig.screen<AccountingDashboardScreen>();
        QVERIFY(overview);
        QVERIFY(overview->findChild<QLabel*>(QStringLiteral("sampleFigures"))->isVisible());
        QStringList amounts;
        for (QLabel* l : overview->findChildren<QLabel*>(QStringLiteral("metricAmount")))
            amounts << l->text();
        // The fourth amount is the first less the second: 45,230 - 12,400 = 32,830.
        QCOMPARE(amounts, (QStringList{"₹45,230", "₹12,400", "₹8,500", "₹32,830"}));
        // 1366 and 1080: the workspace in windows of 1366 and 1280 px; 760 in the smallest window (960 px),
        // 640 narrower still. What does not fit side by side stacks; nothing runs past the right edge.
        struct Fit {
            int width;
            bool activityBeside;
            // Has to divide the four cards evenly, as the rows are counted below as 4 /
            // metricColumns: four columns make one row, two make two.
            int metricColumns;
            bool legendBeside;
        };
        // Each step down changes one thing: the activity moves below between 1366 and 1080, the
        // cards go to two columns between 1080 and 760, and the legend leaves its heading's side
        // between 760 and 640.
        for (const Fit fit : {Fit{1366, true, 4, true}, Fit{1080, false, 4, true}, Fit{760, false, 2, true},
                              Fit{640, false, 2, false}}) {
            const QString at = QString::number(fit.width);
            rig.window->resize(fit.width, 768);
            // The shell is given the width directly, because the window may stop at its smallest
            // size of 960 px, above the two narrowest cases.
            rig.shell->setGeometry(0, 0, fit.width, 768);
            testing::settleEvents(); // the layout follows the new width
            QVERIFY(overview->quickAction("Bank Rec")->isVisible());
            QCOMPARE(overview->activityBeside(), fit.activityBeside);
            QCOMPARE(overview->metricColumns(), fit.metricColumns);
            QCOMPARE(overview->legendBesideHeading(), fit.legendBeside);
            QCOMPARE(testing::clippedTexts(overview), QStringList());
            auto* scroll = overview->findChild<QScrollArea*>();
            // A maximum of 0 means the content is no wider than the viewport, so there is nothing
            // to scroll sideways.
            QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0, qPrintable(at));
            const QRect shown = scroll->viewport()->rect();
            // Maps the widget's corner into the viewport and asks for its whole rectangle to lie
            // inside. This holds for the height as well, so the cards and the legend have to be
            // visible without scrolling down.
            auto inView = [&](QWidget* w) { return shown.contains(QRect(w->mapTo(scroll->viewport(), QPoint()), w->size())); };
            const QList<QWidget*> cards = overview->findChildren<QWidget*>(QStringLiteral("metricCard"));
            QCOMPARE(cards.size(), 4);
            QSet<int> rows;
            for (QWidget* card : cards) {
                QVERIFY2(inView(card), qPrintable(at));
                QVERIFY2(qAbs(card->width() - cards.first()->width()) <= 1, qPrintable(at)); // one width, to the pixel
                // Cards in one row share their y, so the number of different values is the number
                // of rows.
                rows << card->y();
            }
            QCOMPARE(rows.size(), 4 / fit.metricColumns);
            for (QLabel* label : overview->findChildren<QLabel*>())
                if (label->text() == QLatin1String("Revenue") || label->text() == QLatin1String("Expenses"))
                    QVERIFY2(inView(label), qPrintable(at + QLatin1Char(' ') + label->text()));
            QVERIFY(inView(overview->findChild<QWidget*>(QStringLiteral("cashflowLegend"))));
            saveGrab(rig.window.get(), QStringLiteral("overview-%1").arg(fit.width));
        }

        overview->quickAction("New Journal")->click();
        QCOMPARE(rig.shell->selectedIndex(), AccountingShellScreen::journalEntry);
        rig.shell->navigateTo(AccountingShellScreen::overview);
        // The overview is fetched again after the visit to the journal instead of using the
        // earlier pointer.
        rig.screen<AccountingDashboardScreen>()->quickAction("Bank Rec")->click();
        QCOMPARE(rig.shell->selectedIndex(), AccountingShellScreen::bankReconciliation);
        // The rail's rows and the shell's page indexes run in step, so a page opened from a quick
        // action is also the one marked in the rail.
        QCOMPARE(rig.shell->rail()->currentRow(), AccountingShellScreen::bankReconciliation);
        auto* bank = rig.screen<BankReconciliationScreen>();
        QVERIFY(bank);
        QCOMPARE(bank->statementList()->count(), 3);
        QVERIFY(!bank->matchButton()->isEnabled());
        bank->statementList()->setCurrentRow(0);
        QVERIFY(!bank->matchButton()->isEnabled());
        bank->ledgerList()->setCurrentRow(0);
        QVERIFY(bank->matchButton()->isEnabled());
        // Choosing another statement row replaces the first choice instead of adding to it, so a
        // match pairs one row with one row.
        bank->statementList()->setCurrentRow(1);
        QCOMPARE(bank->statementList()->selectedItems().size(), 1);
        QCOMPARE(bank->statementList()->currentRow(), 1);
        saveGrab(rig.window.get(), "bank-reconciliation");
        bank->matchButton()->click();
        QCOMPARE(lastSnack(), QStringLiteral("Matching is not available yet: nothing was recorded"));
        // Both selections are dropped after the click, which disables the button again: another
        // match needs both sides chosen anew.
        QVERIFY(!bank->matchButton()->isEnabled());
        QCOMPARE(bank->statementList()->selectedItems().size(), 0);
        QCOMPARE(bank->ledgerList()->currentRow(), -1);
        QCOMPARE(bank->statementList()->count(), 3); // the rows stay
    }

    // The shift lives on the page alone, which says so: coming back starts closed again. The voucher audit table has
    // its seven columns and no rows.
    void cashRegisterAndAuditTrail()
    {
        auto* till = open<CashRegisterScreen>(AccountingShellScreen::cashRegister);
        QCOMPARE(till->heading()->text(), QStringLiteral("Open Shift"));
        till->shiftButton()->click();
        // No waiting here, since opening a shift changes the page alone and involves no request.
        QVERIFY(till->shiftOpen());
        QCOMPARE(till->heading()->text(), QStringLiteral("Shift is Open"));
        QCOMPARE(till->shiftButton()->text(), QStringLiteral("Close Shift"));
        QCOMPARE(till->findChild<QLabel*>(QStringLiteral("shiftNote"))->text(), QStringLiteral("Shifts are not recorded yet."));
        auto* audit = open<AuditTrailScreen>(AccountingShellScreen::auditTrail);
        auto* table = audit->findChild<TextTableView*>(QStringLiteral("accountingAuditTable"));
        QCOMPARE(table->model()->columnCount(), 7);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Voucher #"));
        QCOMPARE(table->model()->rowCount(), 0);
        // The visit to the audit trail is the point: the shift was left open, and the page fetched
        // on return knows nothing of it.
        till = open<CashRegisterScreen>(AccountingShellScreen::cashRegister);
        QVERIFY(!till->shiftOpen());
        QCOMPARE(till->heading()->text(), QStringLiteral("Open Shift"));
    }
};

// Supplies main() with the application object and runs the slots. The include after it brings in
// what moc generates for the class, which is declared in this source file and so has to be
// compiled here.
QTEST_MAIN(BooksAdvanced)
#include "tst_books_advanced.moc"
