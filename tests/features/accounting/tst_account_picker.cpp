// The account picker's matching and keys, and the account creation dialog's refusals and keys.

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "features/accounting/widgets/create_account_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kelvora;

namespace {

// Drives the account autocomplete over a five-row chart in memory, and the creation dialog over a
// bare provider container. Qt Test runs init before and cleanup after each test row, so a row
// starts with a fresh window, picker and second field. Focus opens the picker's panel, typing
// filters its matches, and Return sends the highlighted account out through the selected signal;
// the tests read the outcome from matches(), highlighted() and panel().
AccountDto account(const QString& id, const QString& group, const QString& code, const QString& name)
{
    return AccountDto{id, group, std::nullopt, code, name, "Asset", false, 0, "Dr", true, std::nullopt};
}

// A search for "cash" reaches three rows by three routes: the name of a1, the code of a2 and the
// group id of a4. Petty Float and Counter Tea lack the word, so those hits can't come from the
// name.
const std::vector<AccountDto> kChart{
    account("a1", "current-assets", "1001", "Cash"),       account("a2", "current-assets", "CASH-2", "Petty Float"),
    account("a3", "bank-accounts", "1002", "State Bank"),  account("a4", "cashier-desk", "5100", "Counter Tea"),
    account("a5", "revenue", "4001", "Sales"),
};

// Keeps the model's order, so comparing with an expected list checks the order of the matches too.
QStringList codes(AccountMatchesModel& model)
{
    QStringList out;
    for (int i = 0; i < model.matchCount(); ++i)
        out << model.matchAt(i).code;
    return out;
}

} // namespace

class AccountPickerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    AccountAutocomplete* picker = nullptr;
    QLineEdit* other = nullptr;

private Q_SLOTS:
    void init()
    {
        container = std::make_unique<ProviderContainer>();
        window = std::make_unique<QWidget>();
        window->resize(600, 500);
        picker = new AccountAutocomplete(*container, kChart, kChart[4], window.get());
        picker->setGeometry(10, 10, 400, 30);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 450, 200, 30);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The window goes first and takes its picker along, while the container the picker was built
    // from still exists.
    void cleanup() { window.reset(); }

    void matching_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name, code and group, any case") << "cash" << QStringList{"1001", "CASH-2", "5100"};
        QTest::newRow("upper case") << "CASH-" << QStringList{"CASH-2"};
        QTest::newRow("part of a group id") << "k-acc" << QStringList{"1002"};
        // Neither field holds this text alone: code 1002 and name State Bank have to be searched
        // together.
        QTest::newRow("across code and name") << "1002 state" << QStringList{"1002"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void matching()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        picker->field()->setFocus();
        QVERIFY(picker->panel());
        // The field starts out showing 4001 Sales; emptying it makes the typed text the whole
        // search.
        picker->field()->clear();
        QTest::keyClicks(picker->field(), typed);
        QCOMPARE(codes(picker->matches()), found);
        QCOMPARE(picker->highlighted(), found.isEmpty() ? -1 : 0);
    }

    // Focus offers every account (whatever the field shows); the arrows wrap; Escape closes.
    void keys()
    {
        QCOMPARE(picker->field()->text(), QStringLiteral("4001 Sales"));
        picker->field()->setFocus();
        // Filtered by the shown text, the list would hold just 4001 Sales; five rows show that
        // focus alone doesn't search.
        QCOMPARE(picker->matches().matchCount(), 5);
        QCOMPARE(picker->highlighted(), 0);
        QTest::keyClick(picker->field(), Qt::Key_Up);
        QCOMPARE(picker->highlighted(), 4);
        QTest::keyClick(picker->field(), Qt::Key_Down);
        QCOMPARE(picker->highlighted(), 0);
        QTest::keyClick(picker->field(), Qt::Key_Escape);
        QVERIFY(!picker->panel());
        QVERIFY(!picker->field()->hasFocus());

        // Enter without a match chooses nothing; Down keeps the panel open without a highlight.
        QSignalSpy chosen(picker, &AccountAutocomplete::selected);
        picker->field()->setFocus();
        picker->field()->clear();
        QTest::keyClicks(picker->field(), "zzz");
        QTest::keyClick(picker->field(), Qt::Key_Return);
        QTest::keyClick(picker->field(), Qt::Key_Down);
        QVERIFY(picker->panel());
        QCOMPARE(picker->highlighted(), -1);
        QCOMPARE(chosen.count(), 0);

        // Enter on a highlight chooses it and lets the focus go.
        picker->field()->clear();
        // In the chart just a3 contains "bank", in its group id and its name, so the highlighted
        // first row must be a3.
        QTest::keyClicks(picker->field(), "bank");
        QTest::keyClick(picker->field(), Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].value<AccountDto>().id, QStringLiteral("a3"));
        QCOMPARE(picker->field()->text(), QStringLiteral("1002 State Bank"));
        QVERIFY(!picker->panel());

        // Losing the focus closes the panel.
        picker->field()->setFocus();
        QVERIFY(picker->panel());
        other->setFocus();
        QVERIFY(!picker->panel());
    }

    void panelSitsUnderTheField()
    {
        picker->field()->setFocus();
        QFrame* panel = picker->panel();
        QVERIFY(panel && panel->isVisible());
        // The field's bottom edge is mapped to window coordinates to compare with the panel's
        // geometry. If the field fills its picker (y 10, height 30), it ends at 40 and the panel's
        // top must be 40 + panelGap.
        const QPoint fieldBottom = picker->field()->mapTo(window.get(), QPoint(0, picker->field()->height()));
        QCOMPARE(panel->geometry().top(), fieldBottom.y() + AccountAutocomplete::panelGap);
        QCOMPARE(panel->width(), picker->field()->width());
        QVERIFY(panel->height() <= AccountAutocomplete::panelMaxHeight);
        QVERIFY(picker->field()->hasFocus());
    }

    // Refusals before anything is sent: nothing without a name; no group for the type without a chart.
    void creationRefusals()
    {
        CreateAccountDialog dialog(*container, window.get());
        dialog.show();
        dialog.codeField()->setText("3005");
        // Snack bars from earlier may still be listed, so a silent refusal is measured as an
        // unchanged count, not as zero.
        const int before = AppNotification::shownSnackBars().size();
        dialog.saveButton()->click();
        QCOMPARE(AppNotification::shownSnackBars().size(), before);
        QVERIFY(!dialog.isSaving());
        dialog.nameField()->setText("Partner");
        dialog.typeBox()->setCurrentText("Equity");
        // Enter in a field is not Save.
        QTest::keyClick(dialog.nameField(), Qt::Key_Return);
        QCOMPARE(AppNotification::shownSnackBars().size(), before);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isSaving());
        // With a name filled in, this click gets past the silent refusal and on to the group
        // lookup. kChart was given to the picker, not to this dialog, so Equity finds no group.
        dialog.saveButton()->click();
        QCOMPARE(AppNotification::shownSnackBars().last(),
                 QStringLiteral("Error: Exception: Cannot find a group for Equity. Please seed accounts first."));
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isSaving());
        QVERIFY(dialog.saveButton()->isEnabled());
    }
};

QTEST_MAIN(AccountPickerTest)
#include "tst_account_picker.moc"
