// The day book, the chart of accounts, the three statements and the general ledger: their rules as
// tables (badges, grouping, balance tests, the net card, the ledger's dashes), and the screens over the
// stand-in server: seeding an empty chart, a reversal confirmed or cancelled, statements that stay
// balanced, a ledger opened from a statement, and refusals shown as errors, never as zero figures.

#include "core/date_text.h"
#include "core/number_text.h"
#include "core/widgets/busy_mark.h"
#include "features/accounting/screens/chart_of_accounts_screen.h"
#include "features/accounting/screens/daybook_screen.h"
#include "features/accounting/screens/general_ledger_screen.h"
#include "features/accounting/screens/statement_screens.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/create_account_dialog.h"
#include "features/accounting/widgets/statement_parts.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_range_dialog.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"
#include "workspace_rig.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Ends in a slash, so the tests append a bare endpoint name to it: kBooks + "trial-balance" gives
// the path for both request counts and planted faults.
const QString kBooks = QStringLiteral("/api/v1/accounting/");

// The code also serves as id and name, so a grouping test can tell accounts apart by one short
// string and vary only the type.
AccountDto account(const QString& code, const QString& type)
{
    AccountDto a;
    a.id = code;
    a.code = code;
    a.name = code;
    a.accountType = type;
    return a;
}

// Only the two balances are set, because the totals under test are sums of these; the other fields
// keep their defaults.
TrialBalanceLineDto line(double debit, double credit)
{
    TrialBalanceLineDto l;
    l.debitBalance = debit;
    l.creditBalance = credit;
    return l;
}

} // namespace

// The slots fall into two kinds. Badges, grouping, balance tests and figures call plain functions
// and never open the rig; the others open it, let the network settle and read what the screens
// show. All share the one rig member, which cleanup() closes after each slot or data row, so each
// screen test has to open it again and posts its own vouchers.
class AccountingStatementsTest : public QObject {
    Q_OBJECT
    WorkspaceRig rig;

    // Posts a voucher through the service, not through a screen, to give the screens something to
    // show. Callers name accounts by code while the request needs ids, so the chart is fetched
    // first. A QVERIFY that fails in here leaves only this helper: the test is marked failed, but
    // the calling slot runs on.
    void post(const char* type, std::initializer_list<std::tuple<const char*, const char*, double>> lines)
    {
        auto& books = rig.f->container->read(accountingServiceProvider);
        const Result<std::vector<AccountDto>> chart = await(books.getChartOfAccounts());
        QVERIFY(chart.isSuccess());
        // Dated now, so that the voucher belongs to the day the day book test expects to see
        // listed.
        CreateJournalEntryRequest request{type, QDateTime::currentDateTime(), QStringLiteral("posted by the test"), {}};
        // Looks each code up in the chart: {"1001", "Dr", 1234.4} becomes a debit line of 1234.4
        // with the id of account 1001. A code the chart does not hold adds no line, so callers
        // must use codes of the demo chart.
        for (const auto& [code, side, amount] : lines)
            for (const AccountDto& a : chart.data())
                if (a.code == QLatin1String(code))
                    request.lines.push_back({a.id, side, amount});
        // Waits for the reply, so a screen opened after post() already finds the voucher in its
        // first load.
        QVERIFY(await(books.createJournalEntry(request)).isSuccess());
    }

private Q_SLOTS:
    // The types are written in mixed case on purpose: "JOURNAL" and "payment" must find their
    // colours as surely as "Receipt" does.
    void badges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("colour");
        QTest::newRow("receipt") << "Receipt" << "#10b981";
        QTest::newRow("journal, any case") << "JOURNAL" << "#0891b2";
        QTest::newRow("payment") << "payment" << "#d97706";
        QTest::newRow("contra") << "Contra" << "#7c3aed";
        QTest::newRow("reversal: grey") << "Reversal" << "#374151";
    }

    void badges()
    {
        QFETCH(QString, type);
        QFETCH(QString, colour);
        // QColor::name() returns lower-case #rrggbb, so the expected colours in the table have to
        // be written in lower case too.
        QCOMPARE(voucherTypeColour(type).name(), colour);
    }

    // Five types are fixed groups, listed in statement order even when empty, and any other type
    // follows as a group of its own. Matching is case-sensitive: account 4 with type "asset" does
    // not join Asset, which keeps accounts 1 and 5.
    void grouping()
    {
        const std::vector<AccountGroup> groups = groupAccounts(
            {account("1", "Asset"), account("2", "Bank"), account("3", "Expense"), account("4", "asset"),
             account("5", "Asset"), account("6", "Bank")});
        // Each group is flattened to one string, so a single comparison covers type, count, order
        // and the fixed flag. Liability with no accounts gives "Liability (0)", and Bank, which is
        // not fixed, gives "Bank (2) closed".
        QStringList seen;
        for (const AccountGroup& g : groups)
            seen << QStringLiteral("%1 (%2)%3").arg(g.type).arg(g.accounts.size()).arg(g.fixed ? "" : " closed");
        QCOMPARE(seen, (QStringList{"Asset (2)", "Liability (0)", "Equity (0)", "Income (0)", "Expense (1)",
                                    "Bank (2) closed", "asset (1) closed"}));
        QCOMPARE(groups[0].accounts[1].code, QStringLiteral("5")); // chart order within a group
    }

    // Half-paisa noise is forgiven but a whole paisa is not: a gap of 0.004 balances, one of 0.01
    // does not.
    void balanceTests_data()
    {
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        QTest::addColumn<bool>("balanced");
        QTest::newRow("0.004 apart") << 100.004 << 100.0 << true;
        QTest::newRow("0.01 apart") << 100.01 << 100.0 << false;
        // Neither 0.31 nor 0.30 is exact in binary, so their difference need not be exactly 0.01.
        // The row holds the tolerance clear of one paisa, where rounding could otherwise decide
        // the result for small sums.
        QTest::newRow("0.01 apart in paise") << 0.31 << 0.30 << false;
        QTest::newRow("equal") << 5.5 << 5.5 << true;
    }

    void balanceTests()
    {
        QFETCH(double, debit);
        QFETCH(double, credit);
        QFETCH(bool, balanced);
        // Debit and credit sit on separate lines, so the check has to compare the column sums and
        // not the two sides of one line.
        const TrialBalanceTotals totals = trialBalanceTotals({line(debit, 0), line(0, credit)});
        QCOMPARE(totals.balanced, balanced);
        BalanceSheetDto sheet;
        // The same pair is put through the balance sheet, as assets against equity alone, so both
        // statements are held to one tolerance.
        sheet.totalAssets = debit;
        sheet.totalEquity = credit;
        QCOMPARE(balanceSheetCheck(sheet).balanced, balanced);
    }

    void statementFigures()
    {
        // A period without postings is a balanced statement with zero totals, not an error.
        const TrialBalanceTotals none = trialBalanceTotals({});
        QVERIFY(none.balanced);
        QCOMPARE(none.debit, 0.0);

        BalanceSheetDto sheet;
        sheet.totalAssets = 10000.00;
        sheet.totalLiabilities = 6000.00;
        sheet.totalEquity = 3500.00;
        // Liabilities and equity come to 6000 + 3500 + 499.995 = 9999.995, which is 0.005 short of
        // the assets. That still counts as balanced, and in whole rupees it reads ₹10,000.
        sheet.retainedEarnings = 499.995;
        const SheetCheck check = balanceSheetCheck(sheet);
        QVERIFY(check.balanced);
        QCOMPARE(formatRupeesWhole(check.liabilitiesAndEquity), QStringLiteral("₹10,000"));

        // Zero is on the profit side: breaking even must not be titled a loss.
        QCOMPARE(netCard(0).title, QStringLiteral("Net Profit"));
        QVERIFY(netCard(0).profit);
        QCOMPARE(netCard(-2500).title, QStringLiteral("Net Loss"));
        // The title carries the sign, so the amount is shown without it: -2500 becomes "Net Loss"
        // with ₹2,500.
        QCOMPARE(formatRupeesWhole(netCard(-2500).amount), QStringLiteral("₹2,500"));
        QVERIFY(!netCard(-2500).profit);

        // The ledger shows an amount only when it is above zero; zero and negative values both
        // become a dash.
        QCOMPARE(ledgerAmountText(0), QStringLiteral("-"));
        QCOMPARE(ledgerAmountText(-5), QStringLiteral("-"));
        QCOMPARE(ledgerAmountText(500), QStringLiteral("₹500"));
    }

    void cleanup()
    {
        // Drops an answer left unused by a test that stopped early, which would otherwise answer
        // the first confirmation of the next test.
        ConfirmDialog::setNextAnswer(std::nullopt);
        // This runs after the plain rule tests as well, so close() has to succeed on a rig that
        // was not opened.
        QVERIFY(rig.close());
    }

    // A new tenant: the seed view, Alt+A refused until seeded, then a new account; Delete changes nothing.
    void seedingAnEmptyChart()
    {
        QVERIFY(rig.open(TestServer::kHospitalAdminEmail));
        rig.shell->navigateTo(AccountingShellScreen::chartOfAccounts);
        auto* chart = rig.screen<ChartOfAccountsScreen>();
        QVERIFY(chart);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(chart->showsSeedView());
        QTRY_COMPARE(focused(), chart->newAccountButton());
        press(Qt::Key_A, Qt::AltModifier);
        QCOMPARE(lastSnack(), QStringLiteral("Please click \"Seed Default Chart of Accounts\" first!"));
        // The snack bar alone would not prove the refusal; the dialog must not have been created
        // either.
        QVERIFY(!rig.window->findChild<CreateAccountDialog*>());
        QTest::mouseClick(chart->seedButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(chart->groupHeader("Expense"));
        QCOMPARE(chart->groupHeader("Asset")->text(), QStringLiteral("Asset (5)"));
        QCOMPARE(chart->groupHeader("Expense")->text(), QStringLiteral("Expense (5)"));
        QVERIFY(chart->groupTable("Expense")->isVisible());
        QVERIFY(!chart->groupTable("Cash")->isVisible()); // a type of its own: closed at first

        chart->newAccountButton()->setFocus();
        press(Qt::Key_A, Qt::AltModifier);
        // A QPointer turns null when the dialog is deleted, which is how the test later sees that
        // it closed. A raw pointer would be left dangling at that point.
        QPointer<CreateAccountDialog> dialog = rig.window->findChild<CreateAccountDialog*>();
        QTRY_VERIFY(dialog && dialog->isVisible());
        dialog->codeField()->setText("5400");
        dialog->nameField()->setText("Shop Cleaning");
        dialog->typeBox()->setCurrentText("Expense");
        // save() returns before the reply is in, and the checks below run no event loop, so they
        // see the dialog while the post is still pending.
        dialog->save();
        // While it posts, a spinner stands in Save's place.
        QVERIFY(dialog->saveBusyMark()->isVisible());
        QVERIFY(dialog->saveButton()->text().isEmpty());
        QVERIFY(!dialog->saveButton()->isEnabled());
        QVERIFY(settleNetwork());
        QTRY_VERIFY(!dialog);
        // The five seeded expense accounts and the new one; the header changes only once the chart
        // is shown afresh, so the check retries.
        QTRY_COMPARE(chart->groupHeader("Expense")->text(), QStringLiteral("Expense (6)"));
        // (The offscreen platform does not hand activation back when a dialog closes.)
        rig.window->activateWindow();
        // Focus and key presses need an active window, so the next Alt+A would be lost without
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));

        // The code again: refused, the dialog stays with what was typed and shows the reply's body.
        chart->newAccountButton()->setFocus();
        press(Qt::Key_A, Qt::AltModifier);
        dialog = rig.window->findChild<CreateAccountDialog*>();
        QTRY_VERIFY(dialog && dialog->isVisible());
        dialog->codeField()->setText("5400");
        dialog->nameField()->setText("Shop Washing");
        dialog->typeBox()->setCurrentText("Expense");
        dialog->save();
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("API Error: {message: Account code 5400 already exists}"));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Shop Washing"));
        QVERIFY(!dialog->saveBusyMark()->isVisible());
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Save"));
        QVERIFY(dialog->saveButton()->isEnabled());
        // No connection at all: a failed call too, told by the call's own text.
        dialog->codeField()->setText("5401");
        // Stopped before the save, so the request meets a refused connection and not a reply with
        // an error status. Code 5401 is therefore never created, and the group still has six rows
        // at the end.
        rig.f->server.stop();
        dialog->save();
        QTRY_VERIFY(!dialog->isSaving());
        QCOMPARE(lastSnack(),
                 QStringLiteral("API Error: Cannot reach the server (connection refused). Check the internet connection."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Shop Washing"));
        // The server has to be back before its request counts are cleared and read below.
        QVERIFY(rig.f->server.start());
        dialog->reject();
        QTRY_VERIFY(!dialog);
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));

        // Seeding and creating accounts have already sent posts. Clearing the counts here lets the
        // zero at the end speak for the Delete presses alone.
        QVERIFY(rig.f->server.clearRequestCounts());
        TextTableView* expenses = chart->groupTable("Expense");
        // A row: the name over its code and type, the opening balance at the right.
        const auto* rows = static_cast<const TextTableModel*>(expenses->model());
        QCOMPARE(rows->columnCount(), 2);
        QString detail;
        // The new account is looked up by name, so the check does not depend on where the chart
        // puts it.
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->cell(r, 0).text == QLatin1String("Shop Cleaning"))
                detail = rows->cell(r, 0).detail;
        QCOMPARE(detail, QStringLiteral("Code: 5400 | Type: Expense"));
        expenses->setFocus();
        QTRY_COMPARE(focused(), expenses);
        expenses->setCurrentIndex(expenses->model()->index(0, 0)); // Purchases, a system account
        press(Qt::Key_Delete);
        QCOMPARE(lastSnack(), QStringLiteral("Cannot deactivate system accounts"));
        // Row 4 is not a system account, so it gets past the first refusal and meets the second
        // one.
        expenses->setCurrentIndex(expenses->model()->index(4, 0));
        press(Qt::Key_Delete);
        QCOMPARE(lastSnack(), QStringLiteral("Deactivating accounts is not available yet"));
        // Built by hand because the last argument marks it as an auto-repeat: holding Delete down
        // must not pile up snack bars, so the number shown has to stay the same.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
        const int shown = AppNotification::shownSnackBars().size();
        QApplication::sendEvent(expenses, &repeat);
        QCOMPARE(AppNotification::shownSnackBars().size(), shown);
        QVERIFY(settleNetwork());
        // Read only after the network has settled, so a post sent late would still be counted.
        QCOMPARE(rig.f->server.requestCount(kBooks, "POST"), 0);
        QCOMPARE(expenses->model()->rowCount(), 6);
    }

    // Today's vouchers; a reversal cancelled sends nothing, confirmed it is posted and the day listed again.
    void reversingFromTheDaybook()
    {
        QVERIFY(rig.open());
        // Both sides carry 1234.4, so the voucher balances; the paise let the day book's amount
        // column prove that it shows whole rupees, ₹1,234.
        post("Receipt", {{"1001", "Dr", 1234.4}, {"4001", "Cr", 1234.4}});
        rig.shell->navigateTo(AccountingShellScreen::daybook);
        auto* daybook = rig.screen<DaybookScreen>();
        QVERIFY(daybook);
        QVERIFY(settleNetwork());
        QTRY_COMPARE(daybook->model()->rowCount(), 1);
        QCOMPARE(daybook->model()->cell(0, 1).text, QStringLiteral("Receipt"));
        QCOMPARE(daybook->model()->cell(0, 1).colour.name(), QStringLiteral("#10b981"));
        QCOMPARE(daybook->model()->cell(0, 3).text, QStringLiteral("₹1,234"));
        QCOMPARE(daybook->model()->cell(0, 6).actions, QStringList{QStringLiteral("Reverse Voucher")});

        // The details dialog is checked against the posting: its title joins the type and the
        // voucher number, and it lists the two lines sent by post().
        QPointer<VoucherDetailsDialog> details = daybook->showEntryDetails(0);
        QCOMPARE(details->windowTitle(), QStringLiteral("Receipt - ") + daybook->entries()[0].entry.voucherNumber);
        QCOMPARE(details->lines()->rowCount(), 2);
        details->reject();

        // post() has already sent one request to journal-entries, so without this the count after
        // the cancelled reversal would not be zero.
        QVERIFY(rig.f->server.clearRequestCounts());
        // The answer is set before the action is chosen, so the confirmation is answered without
        // anyone at the screen.
        ConfirmDialog::setNextAnswer(false);
        daybook->table()->chooseAction(daybook->model()->index(0, 6), DaybookScreen::reverseAction);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kBooks + "journal-entries", "POST"), 0);

        ConfirmDialog::setNextAnswer(true);
        daybook->table()->chooseAction(daybook->model()->index(0, 6), DaybookScreen::reverseAction);
        QVERIFY(settleNetwork());
        // A reversal is itself posted as a journal entry, and exactly one is expected.
        QCOMPARE(rig.f->server.requestCount(kBooks + "journal-entries", "POST"), 1);
        QCOMPARE(lastSnack(), QStringLiteral("Voucher reversed successfully"));
        // The original voucher is not removed: it stays in row 0 and the reversal is listed after
        // it in row 1.
        QTRY_COMPARE(daybook->model()->rowCount(), 2);
        QCOMPARE(daybook->model()->cell(1, 1).text, QStringLiteral("Reversal"));
        QCOMPARE(daybook->model()->cell(1, 1).colour.name(), QStringLiteral("#374151"));

        // A second reversal is refused: the server's text, and the list stays.
        ConfirmDialog::setNextAnswer(true);
        // Row 0 is still the receipt that has just been reversed, so this asks for the same
        // reversal again.
        daybook->table()->chooseAction(daybook->model()->index(0, 6), DaybookScreen::reverseAction);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Error: Voucher is already reversed"));
        QCOMPARE(daybook->model()->rowCount(), 2);
    }

    // The statements after postings: balanced, the range picked on the keyboard, a refusal as an error.
    void statementsStayBalanced()
    {
        QVERIFY(rig.open());
        post("Payment", {{"5300", "Dr", 2450.75}, {"1002", "Cr", 2450.75}});
        rig.shell->navigateTo(AccountingShellScreen::trialBalance);
        auto* trial = rig.screen<TrialBalanceScreen>();
        QVERIFY(trial);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(trial->body()->showsStatement());
        QCOMPARE(trial->status()->text(), QStringLiteral("✅ Trial Balance is Balanced"));
        // The total is the last row of the model itself, so the row count less one finds it
        // however many accounts are listed.
        const int last = trial->model()->rowCount() - 1;
        QCOMPARE(trial->model()->cell(last, 1).text, QStringLiteral("TOTAL"));
        // Columns 3 and 4 are the debit and credit sums; on a balanced statement they read the
        // same.
        QCOMPARE(trial->model()->cell(last, 3).text, trial->model()->cell(last, 4).text);
        // The total row is shaded across, light goldenrod; the lines are not.
        for (int c = 0; c < trial->model()->columnCount(); ++c) {
            QCOMPARE(trial->model()->cell(last, c).background, QColor(0xFA, 0xFA, 0xD2));
            for (int r = 0; r < last; ++r)
                QVERIFY(!trial->model()->cell(r, c).background.isValid());
        }

        QTest::mouseClick(trial->exportButton(), Qt::LeftButton);
        QCOMPARE(lastSnack(), QStringLiteral("Excel export is not available yet"));

        // 1 to 15 December 2026, picked on the keyboard; cancelling first changes nothing.
        QVERIFY(rig.f->server.clearRequestCounts());
        trial->selectDateRange();
        QPointer<DateRangeDialog> picker = rig.window->findChild<DateRangeDialog*>();
        QTRY_VERIFY(picker && picker->isVisible());
        // The picker opens on the range the screen shows now, not on an empty or default one.
        QCOMPARE(picker->range(), (DaySpan{trial->startDate().date(), trial->endDate().date()}));
        picker->reject();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kBooks + "trial-balance"), 0);
        trial->selectDateRange();
        picker = rig.window->findChild<DateRangeDialog*>();
        QTRY_VERIFY(picker && picker->isVisible());
        // The calendar takes its keys in an inner item view, so Return has to be sent there and
        // not to the calendar widget.
        QAbstractItemView* days = picker->grid()->findChild<QAbstractItemView*>();
        picker->grid()->setSelectedDate(QDate(2026, 12, 1));
        // The first Return sets the start of the range and the second its end; OK then applies
        // both.
        QTest::keyClick(days, Qt::Key_Return);
        picker->grid()->setSelectedDate(QDate(2026, 12, 15));
        QTest::keyClick(days, Qt::Key_Return);
        QTest::keyClick(picker->okButton(), Qt::Key_Return);
        QTRY_VERIFY(!picker);
        QVERIFY(settleNetwork());
        QCOMPARE(isoLocal(trial->startDate()), QStringLiteral("2026-12-01T00:00:00.000"));
        // The end is midnight at the start of the last day, just as the start is.
        QCOMPARE(isoLocal(trial->endDate()), QStringLiteral("2026-12-15T00:00:00.000"));
        QCOMPARE(trial->dateButton()->text(), QStringLiteral("01 Dec 2026 - 15 Dec 2026"));
        // One load for the whole choice, not one for each end of the range.
        QCOMPARE(rig.f->server.requestCount(kBooks + "trial-balance", "GET"), 1);

        rig.shell->navigateTo(AccountingShellScreen::balanceSheet);
        auto* sheet = rig.screen<BalanceSheetScreen>();
        QVERIFY(settleNetwork());
        QTRY_VERIFY(sheet->body()->showsStatement());
        QCOMPARE(sheet->status()->text(), QStringLiteral("✅ Balanced"));
        // Retained earnings are shown as the last row of the equity section.
        QCOMPARE(sheet->equitySection()->model()->cell(sheet->equitySection()->model()->rowCount() - 1, 0).text,
                 QStringLiteral("Retained Earnings"));

        // A refusal is an error, never a statement of zeros.
        QVERIFY(rig.f->server.addFault(
            ServerFault::answer(kBooks + "balance-sheet", 400, R"({"message":"Books are being closed"})")));
        // Changing the date starts a new load, which meets the fault planted just above it.
        sheet->setAsOf(QDate(2026, 12, 31));
        QVERIFY(settleNetwork());
        QTRY_COMPARE(sheet->body()->page(), LoadStateStack::Page::Error);
        QCOMPARE(sheet->body()->errorLabel()->text(), QStringLiteral("Error: Books are being closed"));

        // Stopped before navigating, so the profit and loss screen's first load is the one that
        // fails.
        rig.f->server.stop();
        rig.shell->navigateTo(AccountingShellScreen::profitAndLoss);
        QVERIFY(settleNetwork());
        QTRY_COMPARE(rig.screen<ProfitLossScreen>()->body()->page(), LoadStateStack::Page::Error);
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        rig.shell->setFocus();
        press(Qt::Key_7, Qt::AltModifier); // still at the keyboard's command
        QCOMPARE(rig.shell->selectedIndex(), AccountingShellScreen::journalEntry);
    }

    // A P&L row opens the account's ledger for all time; a range picked while a load runs wins.
    void aLedgerFromTheStatement()
    {
        QVERIFY(rig.open());
        rig.shell->navigateTo(AccountingShellScreen::profitAndLoss);
        auto* pl = rig.screen<ProfitLossScreen>();
        QVERIFY(settleNetwork());
        QTRY_VERIFY(pl->body()->showsStatement());
        QCOMPARE(pl->netTitle()->text(), QStringLiteral("Net Loss")); // the demo's rent and bills
        QCOMPARE(pl->netAmount()->text(), QStringLiteral("₹75,117"));
        TextTableView* expenses = pl->expenseSection()->table();
        // Stays -1 if no row is named Rent; the check after the loop stops the test before that
        // could be used as a row index.
        int rent = -1;
        for (int row = 0; row < expenses->model()->rowCount(); ++row)
            if (pl->expenseSection()->model()->cell(row, 0).text == QLatin1String("Rent"))
                rent = row;
        QVERIFY(rent >= 0);
        expenses->setFocus();
        expenses->setCurrentIndex(expenses->model()->index(rent, 0));
        QTest::keyClick(expenses, Qt::Key_Return);
        auto* page = qobject_cast<PageWindow*>(QApplication::activeModalWidget());
        // The page may not be the active modal window yet, so the pointer is fetched anew on each
        // try until the cast succeeds.
        QTRY_VERIFY((page = qobject_cast<PageWindow*>(QApplication::activeModalWidget())));
        auto* ledger = qobject_cast<GeneralLedgerScreen*>(page->screen());
        QVERIFY(ledger);
        QCOMPARE(ledger->rangeButton()->text(), QStringLiteral("All Time"));
        // Until the first load ends the account's name is not shown, so the title is the general
        // one; afterwards it reads "Rent".
        QCOMPARE(ledger->title()->text(), QStringLiteral("General Ledger"));
        QVERIFY(settleNetwork());
        QTRY_VERIFY(ledger->body()->showsStatement());
        QCOMPARE(ledger->title()->text(), QStringLiteral("Rent"));
        QCOMPARE(ledger->model()->rowCount(), 1);
        // The rent is a debit, so column 3 has the amount and the credit column a dash; with this
        // single posting the closing balance is the same ₹18,000.
        QCOMPARE(ledger->model()->index(0, 3).data().toString(), QStringLiteral("₹18,000"));
        QCOMPARE(ledger->model()->index(0, 4).data().toString(), QStringLiteral("-"));
        QCOMPARE(ledger->closingLabel()->text(), QStringLiteral("₹18,000"));
        saveGrab(page, QStringLiteral("accounting-general-ledger"));

        // A slow all-time load, then a range with no postings: the range's empty ledger stays.
        ServerFault slow;
        slow.path = kBooks + "accounts/";
        slow.mode = FaultMode::Delay;
        slow.delayMs = 400;
        QVERIFY(rig.f->server.addFault(slow));
        // The order matters: the all-time load goes out first and takes the delay, so its reply
        // comes after the range's. If that late reply were applied, the ledger would show one row
        // and ₹18,000 again.
        ledger->fetchData();
        ledger->setRange(QDate(2001, 1, 1), QDate(2001, 1, 31));
        QVERIFY(settleNetwork());
        QCOMPARE(ledger->rangeButton()->text(), QStringLiteral("01 Jan 2001 - 31 Jan 2001"));
        QCOMPARE(ledger->model()->rowCount(), 0);
        QCOMPARE(ledger->closingLabel()->text(), QStringLiteral("₹0"));

        // The ledger's text is read by the service itself: a refusal and a text that is no JSON fail as
        // any other reply does, never as an empty ledger.
        const QString ledgerPath = kBooks + "accounts/";
        // The cases are a refusal with its own message, a list cut off in mid-JSON under status
        // 200, and valid JSON whose debit is the string "120" instead of a number. The last must
        // be refused, not quietly read as 120 or 0.
        for (const auto& [status, body, shown] :
             {std::tuple{400, QByteArray(R"({"message":"Account is closed"})"), QStringLiteral("Error: Account is closed")},
              std::tuple{200, QByteArray(R"({"entries":[{},)"),
                         QStringLiteral("Error: The server's reply could not be read (status 200).")},
              std::tuple{200, QByteArray(R"({"entries":[{"debit":"120"}]})"), QStringLiteral("Error: debit is not a number")}}) {
            ServerFault fault = ServerFault::answer(ledgerPath, status, body);
            QVERIFY(rig.f->server.addFault(fault));
            // Each pass plants its fault first and then loads again, so the error shown belongs to
            // that case.
            ledger->fetchData();
            QVERIFY(settleNetwork());
            QCOMPARE(ledger->body()->errorLabel()->text(), shown);
        }

        QTest::mouseClick(ledger->backButton(), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Going back closes only the ledger's page; the statement beneath is the same screen
        // object, not a new one.
        QCOMPARE(rig.screen<ProfitLossScreen>(), pl);
    }

    // With KELVORA_GRAB_DIR set: the screens at 1366 px, and the balance sheet at page widths 800 and 801
    // (stacked, then side by side).
    void pictures()
    {
        QVERIFY(rig.open());
        for (int index : {AccountingShellScreen::chartOfAccounts, AccountingShellScreen::daybook,
                          AccountingShellScreen::trialBalance, AccountingShellScreen::profitAndLoss,
                          AccountingShellScreen::balanceSheet}) {
            rig.shell->navigateTo(index);
            QVERIFY(settleNetwork());
            // Lets pending layout and paint events run, since the clipped-text check measures the
            // widgets as they are laid out.
            QApplication::processEvents();
            // This check does not depend on pictures being saved, so a text that no longer fits
            // fails the test on an ordinary run too.
            const QStringList clipped = clippedTexts(rig.shell->content());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
            saveGrab(rig.window.get(), QStringLiteral("accounting-%1").arg(rig.shell->content()->objectName()));
        }
        // The balance sheet comes last in the list above, so it is still the screen on show.
        auto* sheet = rig.screen<BalanceSheetScreen>();
        for (int width : {800, 801}) {
            // The page is narrower than the window by whatever surrounds it, so the window is
            // moved by the difference: a page of 1000 px that should be 800 gives a grow of -200.
            // A resize can shift the layout again, hence up to three steps.
            for (int step = 0; step < 3 && sheet->pageWidth() != width; ++step) {
                const int grow = width - sheet->pageWidth();
                rig.window->resize(rig.window->width() + grow, 768);
                rig.shell->setGeometry(0, 0, rig.window->width(), 768);
                QApplication::processEvents();
            }
            // The loop may end without reaching the width, and the layout check below would then
            // mean nothing.
            QCOMPARE(sheet->pageWidth(), width);
            // The limit itself still stacks: 800 gives one column, 801 is the first width with
            // two.
            QCOMPARE(sheet->sideBySide(), width > 800);
            saveGrab(rig.window.get(), QStringLiteral("accounting-balance-sheet-%1").arg(width));
        }
    }
};

// Supplies a main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AccountingStatementsTest)
#include "tst_accounting_statements.moc"
