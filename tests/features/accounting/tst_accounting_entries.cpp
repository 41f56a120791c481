// The payment, receipt, contra and expense forms and the expense categories, over the stand-in server
// and on the keyboard: what each sends, what a refusal or a lost server leaves, and the rules they share
// (the narration suffix of a payment mode, the expense body, the amount check).

#include "features/accounting/screens/contra_voucher_screen.h"
#include "features/accounting/screens/expense_categories_screen.h"
#include "features/accounting/screens/expense_entry_screen.h"
#include "features/accounting/screens/payment_receipt_screens.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/voucher_mode_fields.h"
#include "support/widget_fit.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/text_table.h"
#include "workspace_rig.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

const QString kPosts = QStringLiteral("/api/v1/accounting/journal-entries");
const QString kContra = QStringLiteral("/api/v1/accounting/contra");
const QString kExpenses = QStringLiteral("/api/v1/accounting/expenses");
const QString kCategories = QStringLiteral("/api/v1/accounting/expense-categories");

json lastBody(TestServer& server, const QString& path)
{
    const auto bodies = server.requestBodies(path, "POST");
    return bodies && !bodies->isEmpty() ? json::parse(bodies->last().toStdString()) : json();
}

QStringList keysOf(const json& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

} // namespace

class AccountingEntriesTest : public QObject {
    Q_OBJECT
    WorkspaceRig rig;

private Q_SLOTS:
    void modeSuffix_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cash: none") << "Cash" << "";
        QTest::newRow("cheque") << "Cheque" << " [Cheque No: 000123, Date: 5 Mar, Bank: My Bank]";
        QTest::newRow("upi") << "UPI" << " [Txn ID: UTR77]";
        QTest::newRow("bank as upi") << "Bank" << " [Txn ID: UTR77]";
    }

    void modeSuffix()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        QCOMPARE(paymentModeSuffix(mode, {"000123", "5 Mar", "My Bank", "UTR77"}), expected);
        // Empty details stay in place, with the blank before the bracket.
        if (mode == QLatin1String("UPI"))
            QCOMPARE(paymentModeSuffix(mode, {}), QStringLiteral(" [Txn ID: ]"));
    }

    void expenseBodyKeys_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("keys");
        const QStringList five{"categoryId", "amount", "description", "expenseDate", "paymentMode"};
        QTest::newRow("cash") << "Cash" << five;
        QTest::newRow("cheque") << "Cheque" << five + QStringList{"chequeNo", "chequeDate"};
        QTest::newRow("bank") << "Bank" << five + QStringList{"transactionRef"};
        QTest::newRow("upi") << "UPI" << five + QStringList{"transactionRef"};
    }

    void expenseBodyKeys()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, keys);
        ExpenseForm form{"7", 12.5, "Tea", QDateTime(QDate(2025, 3, 5), QTime()), mode, {}, {}, "R1"};
        const json body = expenseBody(form);
        QCOMPARE(keysOf(body), keys);
        QCOMPARE(jsonText(body["categoryId"]), QStringLiteral("7"));
        QCOMPARE(jsonText(body["expenseDate"]), QStringLiteral("2025-03-05T00:00:00.000"));
        if (mode == QLatin1String("Cheque"))
            QCOMPARE(jsonText(body["chequeNo"]), QStringLiteral("")); // sent also when empty
    }

    // The amount a contra voucher or an expense sends for what was typed.
    void amountSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("12.50") << "12.50" << 12.5;
        QTest::newRow("blanks around") << " 75 " << 75.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("abc: 0") << "abc" << 0.0;
        QTest::newRow("-5 as typed") << "-5" << -5.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("1,000") << "1,000" << 1000.0;
        QTest::newRow("lakh, Indian grouping") << "1,00,000" << 100000.0;
        QTest::newRow("grouped with paise") << "12,34,567.50" << 1234567.5;
        QTest::newRow("grouped in thousands") << "-1,234,567" << -1234567.0;
        QTest::newRow("a comma that groups nothing") << "1,5" << 0.0;
        QTest::newRow("a group too short") << "1,00" << 0.0;
    }

    void amountSent()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(typedAmount(text), expected);
    }

    void init()
    {
        QVERIFY2(rig.open(), "the workspace did not open");
        QVERIFY(settleNetwork());
    }

    void cleanup() { QVERIFY(rig.close()); }

    // A cheque payment typed on the keyboard: no field takes the focus on its own (not at opening, not
    // after a mode or a date), the suffix goes into the narration, the voucher's number is shown, and the
    // header starts again while the grid keeps its lines, so another Ctrl+A posts them again.
    void aChequePayment()
    {
        press(Qt::Key_5, Qt::AltModifier);
        auto* payment = rig.screen<PaymentVoucherScreen>();
        QVERIFY(payment);
        QVERIFY(settleNetwork());
        QVERIFY(!payment->isAncestorOf(focused()));
        payment->dateField()->setFocus();
        press(Qt::Key_Tab);
        VoucherModeFields* mode = payment->modeFields();
        QCOMPARE(focused(), mode->modeBox());
        mode->modeBox()->setCurrentText("Cheque");
        QCOMPARE(focused(), mode->modeBox());
        press(Qt::Key_D, Qt::AltModifier);
        QPointer<DatePickerDialog> picker = rig.window->findChild<DatePickerDialog*>();
        QTRY_VERIFY(picker && picker->isVisible());
        picker->calendar()->setSelectedDate(QDate(2025, 3, 5));
        QTest::keyClick(picker->calendar()->findChild<QAbstractItemView*>(), Qt::Key_Return);
        QTRY_VERIFY(!picker);
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        QTRY_COMPARE(focused(), mode->modeBox()); // not on to the narration
        QCOMPARE(payment->dateField()->text(), QStringLiteral("05 Mar 2025"));
        press(Qt::Key_Tab);
        QCOMPARE(focused(), payment->narrationField());
        type("Rent");
        press(Qt::Key_Tab);
        QCOMPARE(focused(), mode->chequeNumberField());
        type("000123");
        press(Qt::Key_Tab);
        type("5 Mar");
        press(Qt::Key_Tab);
        type("My Bank");
        typeRows(payment->grid(), "5100", "1002", "18000");
        QVERIFY(rig.f->server.clearRequestCounts());
        KeyboardVoucherGrid* typed = payment->grid();
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        const json sent = lastBody(rig.f->server, kPosts);
        QCOMPARE(jsonText(sent["voucherType"]), QStringLiteral("Payment"));
        QCOMPARE(jsonText(sent["narration"]), QStringLiteral("Rent [Cheque No: 000123, Date: 5 Mar, Bank: My Bank]"));
        QVERIFY(lastSnack().startsWith(QStringLiteral("Success: Payment Voucher saved: PV-")));
        QCOMPARE(payment->grid(), typed);
        QCOMPARE(typed->row(0).amountField->text(), QStringLiteral("18000"));
        QCOMPARE(mode->mode(), QStringLiteral("Cash"));
        QCOMPARE(mode->chequeNumberField()->text(), QString());
        QCOMPARE(payment->narrationField()->text(), QString());
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kPosts, "POST"), 2);
        const json again = lastBody(rig.f->server, kPosts);
        QCOMPARE(jsonText(again["narration"]), QString());
        QVERIFY(again["lines"] == sent["lines"]);
        QVERIFY(lastSnack().startsWith(QStringLiteral("Success: Payment Voucher saved: PV-")));

        // A receipt by UPI with nothing typed but the rows: the suffix alone.
        press(Qt::Key_6, Qt::AltModifier);
        auto* receipt = rig.screen<ReceiptVoucherScreen>();
        QVERIFY(receipt);
        QVERIFY(settleNetwork());
        receipt->modeFields()->modeBox()->setCurrentText("UPI");
        QVERIFY(receipt->modeFields()->referenceField()->isVisible());
        typeRows(receipt->grid(), "1002", "4001", "500");
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(jsonText(lastBody(rig.f->server, kPosts)["narration"]), QStringLiteral(" [Txn ID: ]"));
        QVERIFY(lastSnack().startsWith(QStringLiteral("Success: Receipt Voucher saved: RV-")));
    }

    // Cash to bank: missing fields and the same account twice are refused before anything is sent; the
    // amount goes as typed, and a refusal keeps the form.
    void aContraVoucher()
    {
        rig.shell->navigateTo(AccountingShellScreen::contraVoucher);
        auto* contra = rig.screen<ContraVoucherScreen>();
        QVERIFY(contra);
        QVERIFY(settleNetwork());
        QTRY_VERIFY(contra->formShown());
        QCOMPARE(contra->fromBox()->count(), 2); // the demo chart's "Cash" and "Bank" accounts
        QCOMPARE(contra->fromBox()->currentIndex(), -1);
        QVERIFY(!contra->isAncestorOf(focused())); // no field takes the focus on its own
        QVERIFY(rig.f->server.clearRequestCounts());
        contra->narrationField()->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(contra->fromProblem()->text(), QStringLiteral("Required"));
        QCOMPARE(contra->amountProblem()->text(), QStringLiteral("Required"));

        contra->fromBox()->setCurrentText("1001 - Cash");
        contra->toBox()->setCurrentText("1001 - Cash");
        contra->amountField()->setText("12.50");
        contra->amountField()->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(contra->amountProblem()->isHidden());
        QCOMPARE(lastSnack(), QStringLiteral("Error: From and To accounts must be different"));
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kContra, "POST"), 0);

        // Text that is no number passes the check and goes as 0, a negative as typed: the server decides.
        contra->toBox()->setCurrentText("1002 - Bank");
        for (const auto& [typed, amount] : {std::pair{"abc", 0.0}, std::pair{"-5", -5.0}}) {
            contra->amountField()->setText(typed);
            press(Qt::Key_A, Qt::ControlModifier);
            QVERIFY(settleNetwork());
            QVERIFY(lastBody(rig.f->server, kContra)["amount"] == json(amount));
            QVERIFY(lastSnack().startsWith(QStringLiteral("Error: ")));
            QCOMPARE(contra->amountField()->text(), QString::fromLatin1(typed));
        }
        QVERIFY(rig.f->server.clearRequestCounts());
        contra->amountField()->setText("12.50");
        contra->narrationField()->setText("Cash deposited");
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kContra, 400, R"({"message":"Bank account is frozen"})")));
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Error: Bank account is frozen"));
        QCOMPARE(contra->amountField()->text(), QStringLiteral("12.50"));

        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(contra->isPosting());
        press(Qt::Key_A, Qt::ControlModifier); // while the first runs: ignored
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kContra, "POST"), 2);
        const json sent = lastBody(rig.f->server, kContra);
        QCOMPARE(keysOf(sent), (QStringList{"fromAccountId", "toAccountId", "amount", "narration"}));
        QVERIFY(sent["amount"] == json(12.5));
        QVERIFY(lastSnack().startsWith(QStringLiteral("Success: Contra Voucher saved: CV-")));
        QCOMPARE(contra->fromBox()->currentIndex(), -1);
        QCOMPARE(contra->amountField()->text(), QString());
    }

    // A UPI expense typed field after field; the category stays for the next one.
    void aUpiExpense()
    {
        rig.shell->navigateTo(AccountingShellScreen::expenseEntry);
        auto* expense = rig.screen<ExpenseEntryScreen>();
        QVERIFY(expense);
        QVERIFY(settleNetwork());
        QCOMPARE(expense->categoryBox()->currentText(), QStringLiteral("Rent"));
        expense->categoryBox()->setCurrentText("Electricity");
        expense->amountField()->setFocus();
        QTRY_COMPARE(focused(), expense->amountField());
        // Text that is no number is sent as 0, and the server's refusal shown; the form stays.
        QVERIFY(rig.f->server.clearRequestCounts());
        type("abc");
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kExpenses, "POST"), 1);
        QVERIFY(lastBody(rig.f->server, kExpenses)["amount"] == json(0.0));
        QVERIFY(lastSnack().startsWith(QStringLiteral("Error: ")));
        QVERIFY(expense->amountProblem()->isHidden());
        QCOMPARE(expense->amountField()->text(), QStringLiteral("abc"));
        expense->amountField()->clear();
        type("2450.75");
        press(Qt::Key_Return);
        QCOMPARE(focused(), expense->descriptionField());
        type("Power bill");
        press(Qt::Key_Return);
        QCOMPARE(focused(), expense->dateField());
        press(Qt::Key_D, Qt::AltModifier);
        QPointer<DatePickerDialog> picker = rig.window->findChild<DatePickerDialog*>();
        QTRY_VERIFY(picker && picker->isVisible());
        picker->calendar()->setSelectedDate(QDate(2025, 3, 5));
        QTest::keyClick(picker->calendar()->findChild<QAbstractItemView*>(), Qt::Key_Return);
        QTRY_VERIFY(!picker);
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        QTRY_COMPARE(focused(), expense->modeBox());
        expense->modeBox()->setCurrentText("UPI");
        expense->referenceField()->setText("UTR-99");
        QVERIFY(rig.f->server.clearRequestCounts());
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kExpenses, "POST"), 1);
        const json sent = lastBody(rig.f->server, kExpenses);
        QCOMPARE(keysOf(sent), (QStringList{"categoryId", "amount", "description", "expenseDate", "paymentMode",
                                            "transactionRef"}));
        QVERIFY(sent["amount"] == json(2450.75));
        QCOMPARE(jsonText(sent["expenseDate"]), QStringLiteral("2025-03-05T00:00:00.000"));
        QVERIFY(lastSnack().startsWith(QStringLiteral("Success: Expense recorded: EXP-")));
        QCOMPARE(expense->categoryBox()->currentText(), QStringLiteral("Electricity"));
        QCOMPARE(expense->modeBox()->currentText(), QStringLiteral("Cash"));
        QCOMPARE(focused(), expense->amountField());

        // A reply without a number reads "EXP-XX"; a refusal keeps the form; a lost server freezes nothing.
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kExpenses, 201, R"({})")));
        type("10");
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Success: Expense recorded: EXP-XX"));
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kExpenses, 400, R"({"message":"Unknown expense category"})")));
        type("10");
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Error: Unknown expense category"));
        QCOMPARE(expense->amountField()->text(), QStringLiteral("10"));
        rig.f->server.stop();
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QVERIFY(lastSnack().startsWith(QStringLiteral("Error: ")));
        QVERIFY(expense->saveButton()->isEnabled());
        QCOMPARE(expense->amountField()->text(), QStringLiteral("10"));
    }

    // While the categories load only the spinner shows, no title; loaded, no field takes the focus. A
    // first category without an id is none chosen: nothing is sent until a category with an id is.
    void expenseCategoriesAsTheyLoad()
    {
        QVERIFY(rig.f->server.addFault(ServerFault::answer(
            kCategories, 200, R"([{"name":"Sundry"},{"id":"c-rent","name":"Rent"}])", "GET", "application/json")));
        rig.shell->navigateTo(AccountingShellScreen::expenseEntry);
        auto* expense = rig.screen<ExpenseEntryScreen>();
        QVERIFY(expense);
        auto* title = expense->findChild<QLabel*>(QStringLiteral("screenTitle"));
        QVERIFY(title && title->isHidden());
        QVERIFY(settleNetwork());
        QTRY_VERIFY(title->isVisible());
        QVERIFY(!expense->isAncestorOf(focused()));
        QCOMPARE(expense->categoryBox()->currentIndex(), -1);

        QVERIFY(rig.f->server.clearRequestCounts());
        expense->amountField()->setFocus();
        QTRY_COMPARE(focused(), expense->amountField());
        type("120");
        press(Qt::Key_A, Qt::ControlModifier);
        expense->categoryBox()->setCurrentText("Sundry"); // shown, but it stands for no id
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kExpenses, "POST"), 0);
        expense->categoryBox()->setCurrentText("Rent");
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kExpenses, "POST"), 1);
        QCOMPARE(jsonText(lastBody(rig.f->server, kExpenses)["categoryId"]), QStringLiteral("c-rent"));
    }

    // Alt+A opens "New Category"; a refusal keeps it open; a saved category with its account is listed.
    void aNewCategory()
    {
        rig.shell->navigateTo(AccountingShellScreen::expenseCategories);
        auto* screen = rig.screen<ExpenseCategoriesScreen>();
        QVERIFY(screen);
        QVERIFY(settleNetwork());
        QCOMPARE(screen->addButton()->toolTip(), QStringLiteral("New Category (Alt+C)"));
        QCOMPARE(screen->model()->rowCount(), 2);
        QCOMPARE(screen->model()->cell(0, 2).text, QStringLiteral("5100"));
        QCOMPARE(screen->model()->cell(0, 3).text, QStringLiteral("Active"));
        QVERIFY(!screen->isAncestorOf(focused())); // no field takes the focus on its own
        screen->table()->setFocus();
        QTRY_COMPARE(focused(), screen->table());
        press(Qt::Key_A, Qt::AltModifier);
        QPointer<NewExpenseCategoryDialog> dialog = rig.window->findChild<NewExpenseCategoryDialog*>();
        QTRY_VERIFY(dialog && dialog->isVisible());
        QVERIFY(rig.f->server.clearRequestCounts());
        dialog->save();
        QCOMPARE(dialog->nameProblem()->text(), QStringLiteral("Required"));
        dialog->nameField()->setText("Shop Cleaning");
        dialog->accountPicker()->field()->setFocus();
        QTest::keyClicks(dialog->accountPicker()->field(), "5300");
        QTest::keyClick(dialog->accountPicker()->field(), Qt::Key_Return);
        // Retyped and left with Tab: the account the field shows is the one mapped.
        QLineEdit* account = dialog->accountPicker()->field();
        account->setFocus();
        account->selectAll();
        QTest::keyClicks(account, "5100");
        QTest::keyClick(account, Qt::Key_Tab);
        QVERIFY(!account->hasFocus());
        QVERIFY(account->text().startsWith(QStringLiteral("5100 ")));
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kCategories, 409, R"({"message":"Category exists"})")));
        dialog->save();
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Category exists"));
        QVERIFY(dialog && dialog->isVisible());
        // One save at a time: a second press while the first runs sends nothing.
        QVERIFY(rig.f->server.clearRequestCounts());
        dialog->save();
        QVERIFY(!dialog->saveButton()->isEnabled());
        dialog->save();
        QVERIFY(settleNetwork());
        QTRY_VERIFY(!dialog);
        QCOMPARE(rig.f->server.requestCount(kCategories, "POST"), 1);
        const json sent = lastBody(rig.f->server, kCategories);
        QCOMPARE(keysOf(sent), (QStringList{"name", "description", "accountId"}));
        QVERIFY(sent["accountId"].is_string());
        QCOMPARE(screen->model()->rowCount(), 3);
        QCOMPARE(screen->model()->cell(2, 0).text, QStringLiteral("Shop Cleaning"));
        QCOMPARE(screen->model()->cell(2, 2).text, QStringLiteral("5100"));

        // Cancel still loads the list again; a category without an account sends null.
        QVERIFY(rig.f->server.clearRequestCounts());
        screen->showCreateDialog()->reject();
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kCategories, "GET"), 1);
        dialog = screen->showCreateDialog();
        dialog->nameField()->setText("   ");
        dialog->save();
        QVERIFY(settleNetwork());
        QVERIFY(lastBody(rig.f->server, kCategories)["accountId"] == json(nullptr));
    }

    // With KELVORA_GRAB_DIR set: each form at 1366 px, in the application's own look. Every fixed text
    // shows whole, the voucher and expense dates too (their white fields took the theme's white text).
    void pictures()
    {
        const ApplicationLook look;
        for (int index : {AccountingShellScreen::paymentVoucher, AccountingShellScreen::contraVoucher,
                          AccountingShellScreen::expenseEntry, AccountingShellScreen::expenseCategories}) {
            rig.shell->navigateTo(index);
            QVERIFY(settleNetwork());
            if (auto* payment = rig.screen<PaymentVoucherScreen>())
                payment->modeFields()->modeBox()->setCurrentText("Cheque");
            QApplication::processEvents();
            const QStringList clipped = clippedTexts(rig.shell->content());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
            saveGrab(rig.window.get(), QStringLiteral("accounting-%1").arg(rig.shell->content()->objectName()));
        }
    }
};

QTEST_MAIN(AccountingEntriesTest)
#include "tst_accounting_entries.moc"
