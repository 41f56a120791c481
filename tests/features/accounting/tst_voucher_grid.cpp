// The keyboard voucher grid: totals in paise and their colours, the lines it lets go, and its keys.

#include "core/container/provider_container.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "features/accounting/widgets/keyboard_voucher_grid.h"
#include "support/mock_clock.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;

namespace {

// Only id, code and name differ between the accounts; the remaining members are filled alike, as
// the tests here do not look at them.
AccountDto account(const QString& id, const QString& code, const QString& name)
{
    return AccountDto{id, "current-assets", std::nullopt, code, name, "Asset", false, 0, "Dr", true, std::nullopt};
}

// The ids differ from the codes, so a test can tell the account a line is sent with from the text
// that was typed.
const std::vector<AccountDto> kChart{account("a1", "1001", "Cash"), account("a2", "1002", "Bank"),
                                     account("a3", "4001", "Sales")};

} // namespace

class VoucherGridTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so it is destroyed before it, and the grid inside never
    // outlives the container it was given.
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child. It dangles from cleanup() until the next init() sets it
    // again.
    KeyboardVoucherGrid* grid = nullptr;
    // Counts the calls of the grid's save callback; nothing is really saved.
    int saves = 0;

    // Looked up on every call, because deleting a row moves the ones below it and a kept pointer
    // could mean another row or a dead one.
    QLineEdit* amount(int row) { return grid->row(row).amountField; }
    QLineEdit* pickerField(int row) { return grid->row(row).picker->field(); }

    // Chooses an account in a row as a user does: focus the field, type, Enter.
    void pick(int row, const QString& text)
    {
        pickerField(row)->setFocus();
        QTest::keyClicks(pickerField(row), text);
        QTest::keyClick(pickerField(row), Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        container = std::make_unique<ProviderContainer>();
        window = std::make_unique<QWidget>();
        window->resize(800, 500);
        saves = 0;
        grid = new KeyboardVoucherGrid(*container, kChart, [this] { ++saves; }, window.get());
        grid->setGeometry(0, 0, 800, 400);
        window->show();
        window->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the focus checks would
        // fail for no fault of the grid.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The window and its grid go first; init() then replaces the container when no grid is left
    // that uses it.
    void cleanup() { window.reset(); }

    void totals_data()
    {
        QTest::addColumn<QStringList>("amounts"); // of the rows Dr, Cr, then Dr, Cr, ...
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("balanced");
        // Zero equals zero, yet an empty voucher does not count as balanced.
        QTest::newRow("fresh") << QStringList{} << "₹0 ₹0 ₹0" << false;
        QTest::newRow("equal") << QStringList{"100", "100"} << "₹100 ₹100 ₹0" << true;
        // The figures show whole rupees: 100.50 rounds to 101, and the difference of 0.50 to 1.
        QTest::newRow("half a rupee apart") << QStringList{"100.5", "100"} << "₹101 ₹100 ₹1" << false;
        // All three figures look settled, but 40 paise are missing. Balance is judged on the
        // paise, not on the rounded figures.
        QTest::newRow("forty paise apart") << QStringList{"100.4", "100"} << "₹100 ₹100 ₹0" << false;
        // As doubles 0.1 + 0.2 is not equal to 0.3; counted in paise, 10 + 20 is exactly 30.
        QTest::newRow("paise add up") << QStringList{"0.1", "0.3", "0.2"} << "₹0 ₹0 ₹0" << true;
        QTest::newRow("negative and equal") << QStringList{"-50", "-50"} << "-₹50 -₹50 ₹0" << false;
        QTest::newRow("no number, blanks") << QStringList{"abc", " 250 "} << "₹0 ₹250 ₹250" << false;
        // An amount of 1e14 is left out of the total like an unreadable one. Posting is stricter
        // and names the row, as linesToPost shows.
        QTest::newRow("too large to count") << QStringList{"1e14", "100"} << "₹0 ₹100 ₹100" << false;
    }

    void totals()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, footer);
        QFETCH(bool, balanced);
        for (int i = 0; i < amounts.size(); ++i) {
            // The grid starts with two rows, so rows are added only from the third amount on.
            while (grid->rowCount() <= i)
                grid->addRow();
            amount(i)->setText(amounts[i]);
        }
        // Keeps what follows the first space of the label's text and drops the closing tag,
        // leaving just the figure, such as ₹101.
        const auto figure = [](QLabel* label) { return label->text().section(QLatin1Char(' '), 1).remove("</b>"); };
        QCOMPARE(QStringList({figure(grid->debitsLabel()), figure(grid->creditsLabel()), figure(grid->differenceLabel())})
                     .join(' '),
                 footer);
        QCOMPARE(grid->isBalanced(), balanced);
        // Green when balanced, red otherwise, so the colour has to follow isBalanced() and not the
        // rounded difference.
        QVERIFY(grid->footer()->styleSheet().contains(balanced ? QStringLiteral("#10b981") : QStringLiteral("#ef4444")));
    }

    void linesToPost_data()
    {
        QTest::addColumn<QStringList>("rows"); // "side:code:amount", code "-" for none
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("sent");     // "accountId side amount; ..."
        // The sides agree (100 against 60 + 40), but one row without an account holds back the
        // whole voucher: no line is handed out.
        QTest::newRow("amount without account") << QStringList{"Dr:1001:100", "Cr:4001:60", "Cr:-:40"}
                                                << "Row 3 has an amount but no account" << "";
        QTest::newRow("negative amount") << QStringList{"Dr:1001:100", "Cr:4001:-100"} << "Row 2 has a negative amount"
                                         << "";
        // The negative amount in row 4 would cancel the huge one in row 3. The first bad row from
        // the top is the one reported.
        QTest::newRow("an amount too large to count")
            << QStringList{"Dr:1001:100", "Cr:4001:100", "Dr:1002:1e14", "Cr:4001:-1e14"}
            << "Row 3 has an amount too large" << "";
        // 1e13 itself is still accepted, written out or with an exponent; both rows give the same
        // number.
        QTest::newRow("the largest amount") << QStringList{"Dr:1001:10000000000000", "Cr:4001:1e13"} << ""
                                            << "a1 Dr 1e+13; a3 Cr 1e+13";
        // Row 3 has an account but no readable amount, and row 4 has neither. Both are left out
        // without a problem being reported.
        QTest::newRow("empty and unreadable rows stay home")
            << QStringList{"Dr:1001:100.26", "Cr:4001:100.26", "Dr:1002:abc", "Cr:-:"} << ""
            << "a1 Dr 100.26; a3 Cr 100.26";
    }

    void linesToPost()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, problem);
        QFETCH(QString, sent);
        for (int i = 0; i < rows.size(); ++i) {
            while (grid->rowCount() <= i)
                grid->addRow();
            const QStringList parts = rows[i].split(':');
            // The grid picks the side of an added row itself, so it is switched only where it
            // differs from the one wanted.
            if (grid->row(i).entryType != parts[0])
                grid->toggleSide(i);
            if (parts[1] != "-")
                pick(i, parts[1]);
            // split() keeps empty parts, so "Cr:-:" still has a third part and sets an empty
            // amount.
            amount(i)->setText(parts[2]);
        }
        const KeyboardVoucherGrid::Lines lines = grid->linesToPost();
        QCOMPARE(lines.problem, problem);
        QStringList out;
        for (const auto& line : lines.lines)
            out << QStringLiteral("%1 %2 %3").arg(line.accountId, line.entryType).arg(line.amount);
        QCOMPARE(out.join("; "), sent);
    }

    void choosingAnAccountMovesToItsAmount()
    {
        pick(0, "cash");
        QCOMPARE(grid->row(0).account->id, QStringLiteral("a1"));
        QCOMPARE(pickerField(0)->text(), QStringLiteral("1001 Cash"));
        QCOMPARE(QApplication::focusWidget(), amount(0));
    }

    // An account field retyped and left with Tab: the text that names one account exactly (its code and
    // name, its code or its name, any case) chooses it; any other text gives way to the account the row
    // keeps. What the field shows is what the row posts to.
    void retypedAndLeftWithTab_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("posted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code and name") << "1002 Bank" << "a2" << "1002 Bank";
        QTest::newRow("name, any case") << " bank " << "a2" << "1002 Bank";
        QTest::newRow("code") << "4001" << "a3" << "4001 Sales";
        // "Ban" fits Bank alone, but it is not the whole name, so leaving the field does not
        // choose it.
        QTest::newRow("part of a name") << "Ban" << "a1" << "1001 Cash";
        QTest::newRow("emptied") << "" << "a1" << "1001 Cash";
    }

    void retypedAndLeftWithTab()
    {
        QFETCH(QString, typed);
        QFETCH(QString, posted);
        QFETCH(QString, shown);
        // The row starts with a1 chosen; this is the account that inexact or empty text must fall
        // back to.
        pick(0, "cash");
        amount(0)->setText("100");
        pickerField(0)->setFocus();
        pickerField(0)->selectAll();
        QTest::keyClick(pickerField(0), Qt::Key_Backspace);
        QTest::keyClicks(pickerField(0), typed);
        QTest::keyClick(pickerField(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), amount(0));
        QCOMPARE(pickerField(0)->text(), shown);
        QCOMPARE(grid->row(0).account->id, posted);
        // The field's text and the posted id are checked side by side: a row must not show one
        // account and post to another.
        QCOMPARE(grid->linesToPost().lines.front().accountId, posted);
    }

    void enterInAnAmount()
    {
        // The focus after an added row comes from a timer; with the mock clock it fires when the
        // test advances it, so the moment before can be checked too.
        testing::MockClock clock;
        // Not the last row: on to the next row's account, nothing added.
        amount(0)->setFocus();
        QTest::keyClick(amount(0), Qt::Key_Return);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(QApplication::focusWidget(), pickerField(1));
        // The last row: a row of the other side, whose account takes the focus a moment later.
        amount(1)->setFocus();
        QTest::keyClick(amount(1), Qt::Key_Return);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->row(2).entryType, QStringLiteral("Dr"));
        // The new row exists already, but until the delay has passed the focus is still in the old
        // amount field.
        QCOMPARE(QApplication::focusWidget(), amount(1));
        clock.advance(std::chrono::milliseconds(KeyboardVoucherGrid::focusDelayMs));
        QCOMPARE(QApplication::focusWidget(), pickerField(2));
        QCOMPARE(saves, 0);
    }

    void deletingRows()
    {
        amount(1)->setFocus();
        QTest::keyClick(amount(1), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(grid->rowCount(), 2); // two rows always stay
        grid->addRow();
        pick(0, "1001");
        amount(0)->setText("10");
        pick(2, "1002");
        amount(2)->setText("30");
        // The middle row gets an amount of its own, so the checks can tell that this row went and
        // the last one moved up.
        amount(1)->setText("20");
        amount(1)->setFocus();
        QTest::keyClick(amount(1), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(amount(0)->text(), QStringLiteral("10"));
        QCOMPARE(amount(1)->text(), QStringLiteral("30"));
        // The chosen account and its shown text must move up with the amount; otherwise 30 would
        // be posted to the wrong account.
        QCOMPARE(grid->row(1).account->id, QStringLiteral("a2"));
        QCOMPARE(pickerField(1)->text(), QStringLiteral("1002 Bank"));
        // The bin does what Alt+D does.
        grid->addRow();
        grid->row(2).remove->click();
        QCOMPARE(grid->rowCount(), 2);
    }

    void sideKeys()
    {
        QPushButton* side = grid->row(0).side;
        side->setFocus();
        // The keys switch and do not set: from Dr, D gives Cr, C gives Dr and Space gives Cr
        // again.
        for (Qt::Key key : {Qt::Key_D, Qt::Key_C, Qt::Key_Space}) {
            const QString before = grid->row(0).entryType;
            QTest::keyClick(side, key);
            QVERIFY(grid->row(0).entryType != before);
            QCOMPARE(side->text(), grid->row(0).entryType);
        }
        // Alt+D on a side button switches the side; it does not delete.
        grid->addRow();
        // Three rows are there, so deleting would be allowed; the count staying at three shows
        // that the side button took the key for itself.
        QTest::keyClick(side, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(grid->rowCount(), 3);
    }

    // One press, one save, wherever in the grid; the field keeps its text unselected.
    void saveKeys()
    {
        amount(0)->setText("12");
        amount(0)->setFocus();
        QTest::keyClick(amount(0), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        // The field's own select-all must not run beside the save, or the next key typed would
        // wipe the amount.
        QVERIFY(!amount(0)->hasSelectedText());
        QTest::keyClick(amount(0), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(saves, 2);
        // Row 0 is not the last one, so its Ctrl+Enter adds no row.
        QCOMPARE(grid->rowCount(), 2);
        pickerField(1)->setFocus();
        // The account field has key handling of its own for Enter, so both save keys are tried
        // there too; each saves once and adds no row.
        QTest::keyClick(pickerField(1), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(saves, 3);
        QTest::keyClick(pickerField(1), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(saves, 4);
        QCOMPARE(grid->rowCount(), 2);
        // Ctrl+Enter in the last row's amount field: one save, and the row its Enter adds.
        testing::MockClock clock;
        amount(1)->setFocus();
        // The keypad's Enter is another key code and brings the keypad modifier with it, so a
        // check for exactly Ctrl and Return would miss it.
        QTest::keyClick(amount(1), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(saves, 5);
        QCOMPARE(grid->rowCount(), 3);
        clock.advance(std::chrono::milliseconds(KeyboardVoucherGrid::focusDelayMs));
        QCOMPARE(QApplication::focusWidget(), pickerField(2));
    }
};

QTEST_MAIN(VoucherGridTest)
#include "tst_voucher_grid.moc"
