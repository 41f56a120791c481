// The journal voucher over the stand-in server, typed on the keyboard in the accounting workspace: one
// keystroke posts one balanced voucher, a refusal keeps the voucher, an unreachable server leaves the
// window usable; and the main window's Ctrl+K leads there.

#include "app/root_screens.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/screens/accounting_shell_screen.h"
#include "features/accounting/screens/journal_entry_screen.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/account_autocomplete.h"
#include "features/accounting/widgets/accounting_command_palette.h"
#include "features/accounting/widgets/create_account_dialog.h"
#include "features/accounting/widgets/keyboard_voucher_grid.h"
#include "providers/auth_provider.h"
#include "providers/navigation_provider.h"
#include "services/client_fixture.h"
#include "support/await.h"
#include "support/settle.h"
#include "widgets/date_picker_dialog.h"
#include "workspace_rig.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kelvora;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::settleNetwork;
using kelvora::testing::TestServer;
using kelvora::testing::focused;
using kelvora::testing::lastSnack;
using kelvora::testing::press;
using kelvora::testing::type;

namespace {

// Used both for counting the posts that arrive and for aiming faults at them, so the two always
// speak of the same request.
const QString kPosts = QStringLiteral("/api/v1/accounting/journal-entries");

} // namespace

// Each test slot gets its own workspace: init() opens the rig before it and cleanup() closes it
// after it.
class JournalEntryTest : public QObject {
    Q_OBJECT
    testing::WorkspaceRig rig;

    // Asks the rig on every call instead of keeping a pointer, so the tests work with the screen
    // as it is at that moment.
    JournalEntryScreen* journal() { return rig.screen<JournalEntryScreen>(); }

    // One amount goes to both sides, so the rows typed here make a balanced voucher.
    void typeRows(const QString& debit, const QString& credit, const QString& amount)
    {
        testing::typeRows(journal()->grid(), debit, credit, amount);
    }

private Q_SLOTS:
    void init()
    {
        // When a check in init() fails, Qt Test skips the test slot, so no test runs on a
        // half-opened workspace.
        QVERIFY2(rig.open(), "the workspace did not open");
        QCOMPARE(rig.shell->selectedIndex(), 0);
    }

    // Runs after a failed test as well, so the rig is closed before the next one opens it.
    void cleanup() { QVERIFY(rig.close()); }

    void aVoucherTypedOnTheKeyboard()
    {
        press(Qt::Key_7, Qt::AltModifier);
        // The shell's index and the rail's highlighted row are checked separately, since a
        // shortcut could change one and forget the other.
        QCOMPARE(rig.shell->selectedIndex(), AccountingShellScreen::journalEntry);
        QCOMPARE(rig.shell->rail()->currentRow(), AccountingShellScreen::journalEntry);
        QVERIFY(journal());
        // The screen's first requests are let through before the form and its focus are checked.
        QVERIFY(settleNetwork());
        QTRY_COMPARE(focused(), journal()->voucherTypeBox());
        QVERIFY(journal()->formShown());

        // Alt+D and a day; the narration takes the focus after it.
        press(Qt::Key_D, Qt::AltModifier);
        // A QPointer, because it turns null when the dialog is destroyed; the wait for !picker
        // below depends on that, and a plain pointer would dangle.
        QPointer<DatePickerDialog> picker = rig.window->findChild<DatePickerDialog*>();
        QTRY_VERIFY(picker && picker->isVisible());
        picker->calendar()->setSelectedDate(QDate(2025, 3, 5));
        // QCalendarWidget is made of inner widgets, so Return goes to the one that has the focus,
        // and to the calendar itself only when there is none.
        QTest::keyClick(picker->calendar()->focusWidget() ? picker->calendar()->focusWidget() : picker->calendar(),
                        Qt::Key_Return);
        QTRY_VERIFY(!picker);
        // (The offscreen platform does not hand activation back when a dialog closes.)
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        QTRY_COMPARE(focused(), journal()->narrationField());
        // The day alone is chosen, so the voucher is dated at midnight; the same time shows up in
        // the posted body below.
        QCOMPARE(journal()->voucherDate(), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        QCOMPARE(journal()->dateField()->text(), QStringLiteral("05 Mar 2025"));
        type("Owner adds cash");
        press(Qt::Key_Tab);
        // Tab order under test: narration, then the first row's side button, then its account
        // field. typeRows() starts from there.
        QCOMPARE(focused(), journal()->grid()->row(0).side);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), journal()->grid()->row(0).picker->field());
        typeRows("1001", "3001", "2500.50");
        QVERIFY(journal()->grid()->isBalanced());

        // Forgets the requests made while the screen loaded, so the counts that follow are those
        // of the saves alone.
        QVERIFY(rig.f->server.clearRequestCounts());
        // Kept to prove later that saving leaves this very grid in place and does not build a new
        // one.
        KeyboardVoucherGrid* typed = journal()->grid();
        // A type other than "Journal", so that the box's return to "Journal" after the save can be
        // seen.
        journal()->voucherTypeBox()->setCurrentText("Contra");
        // Ctrl+A selects all in an ordinary line edit; here it has to save, and to do so once.
        press(Qt::Key_A, Qt::ControlModifier); // in the credit row's amount field
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kPosts, "POST"), 1);
        QCOMPARE(lastSnack(), QStringLiteral("Success: Voucher saved successfully"));
        // The bytes sent are checked, not just the widgets: 2500.50 goes out as the number 2500.5,
        // and the date carries milliseconds but no zone.
        const QByteArray sent = rig.f->server.requestBodies(kPosts, "POST")->first();
        QVERIFY(sent.contains(R"("voucherType":"Contra")"));
        QVERIFY(sent.contains(R"("voucherDate":"2025-03-05T00:00:00.000","narration":"Owner adds cash")"));
        QVERIFY(sent.contains(R"("amount":2500.5)"));
        // The header starts again; the grid keeps the posted lines, and the focus stays where it was.
        QCOMPARE(journal()->grid(), typed);
        QCOMPARE(focused(), typed->row(1).amountField);
        QCOMPARE(typed->row(0).amountField->text(), QStringLiteral("2500.50"));
        QCOMPARE(typed->row(1).picker->field()->text(), QStringLiteral("3001 Owner's Capital"));
        QCOMPARE(journal()->narrationField()->text(), QString());
        QCOMPARE(journal()->voucherTypeBox()->currentText(), QStringLiteral("Journal"));
        QVERIFY(journal()->voucherDate() != QDateTime(QDate(2025, 3, 5), QTime(0, 0))); // now again
        // Saving again posts the same lines as a further voucher under the reset header.
        journal()->narrationField()->setFocus();
        // Nothing is typed into the grid between the two saves; the lines of the second voucher
        // are those left from the first.
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(rig.f->server.requestCount(kPosts, "POST"), 2);
        const QByteArray again = rig.f->server.requestBodies(kPosts, "POST")->last();
        QVERIFY(again.contains(R"("voucherType":"Journal")"));
        QVERIFY(again.contains(R"("narration":"")"));
        QVERIFY(again.contains(R"("amount":2500.5)"));

        // The books balance.
        const auto lines = testing::await(rig.f->container->read(accountingServiceProvider)
                                     .getTrialBalance(QDateTime(QDate(2025, 3, 1), QTime()),
                                                      QDateTime(QDate(2025, 3, 31), QTime())));
        // The success check comes first, so that data() is not asked of a failed result; an empty
        // list would make the sums below meaningless.
        QVERIFY(lines.isSuccess() && !lines.data().empty());
        double debits = 0, credits = 0;
        for (const auto& line : lines.data()) {
            debits += line.debitBalance;
            credits += line.creditBalance;
        }
        // Two vouchers of 2500.5 were posted, but the second carries the reset date, not 5 March
        // 2025. March therefore holds one of them: 2500.5 on each side, not 5001.
        QCOMPARE(debits, 2500.5);
        QCOMPARE(credits, 2500.5);
    }

    // Three presses while the post is on its way post one voucher; a refusal keeps the voucher.
    void slowRefusedAndUnreachable()
    {
        rig.shell->navigateTo(AccountingShellScreen::journalEntry);
        QVERIFY(settleNetwork());
        typeRows("1001", "4001", "75");
        // The answer is held back for 400 ms, so that all three presses fall while the first post
        // is still open.
        ServerFault slow;
        slow.path = kPosts;
        slow.mode = FaultMode::Delay;
        slow.delayMs = 400;
        QVERIFY(rig.f->server.addFault(slow));
        QVERIFY(rig.f->server.clearRequestCounts());
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_A, Qt::ControlModifier);
        // Checked before the network settles, because the posting state ends with the answer.
        QVERIFY(journal()->isPosting());
        QVERIFY(!journal()->saveButton()->isEnabled());
        QVERIFY(settleNetwork());
        // One request for three presses: the second and third were dropped, not queued.
        QCOMPARE(rig.f->server.requestCount(kPosts, "POST"), 1);

        // The posted lines are still in the grid, so they are typed over. The new amount, 60,
        // tells this voucher from the one of 75 when the checks look for what was kept.
        typeRows("1001", "4001", "60");
        QVERIFY(rig.f->server.addFault(ServerFault::answer(kPosts, 400, R"({"message":"Books are closed for March"})")));
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        // The message in the server's JSON reaches the user behind "Error: ", not a general text
        // about status 400.
        QCOMPARE(lastSnack(), QStringLiteral("Error: Books are closed for March"));
        QCOMPARE(journal()->grid()->row(1).amountField->text(), QStringLiteral("60"));

        // Now there is no answer at all. The wording of such an error is left open and only its
        // prefix is checked; the button must come back to life on this path too.
        rig.f->server.stop();
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QVERIFY(lastSnack().startsWith(QStringLiteral("Error: ")));
        QVERIFY(journal()->saveButton()->isEnabled());
        QCOMPARE(journal()->grid()->row(1).amountField->text(), QStringLiteral("60"));
        // Still at the keyboard's command.
        press(Qt::Key_5, Qt::AltModifier);
        QCOMPARE(rig.shell->selectedIndex(), AccountingShellScreen::paymentVoucher);
    }

    void paletteOfTheWorkspace()
    {
        press(Qt::Key_K, Qt::ControlModifier);
        auto* palette = rig.window->findChild<accounting::CommandPalette*>();
        // The keys that follow are sent without naming a widget, so the search field must have the
        // focus before typing starts.
        QTRY_VERIFY(palette && palette->searchField()->hasFocus());
        type("bud");
        press(Qt::Key_Return);
        QCOMPARE(rig.shell->selectedIndex(), 15);
        // The label pins down which screen index 15 is, so a reordered rail fails here and does
        // not pass by number alone.
        QCOMPARE(rig.shell->rail()->currentItem()->text(), QStringLiteral("Budgets"));
    }

    // With KELVORA_GRAB_DIR set, pictures of the journal voucher at 1366 and 900 px, of the account panel,
    // the account creation dialog and the palette are saved there. At both widths the form's buttons
    // stay on screen.
    void pictures()
    {
        // Unset gives an empty string: no files are written, but every layout and visibility check
        // still runs.
        const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
        // A QVERIFY that fails in here returns from the lambda only; the failure is recorded and
        // the test goes on.
        const auto save = [&](QWidget* w, const QString& name) {
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                QVERIFY(w->grab().save(dir + QStringLiteral("/accounting-%1.png").arg(name)));
            }
        };
        rig.shell->navigateTo(AccountingShellScreen::journalEntry);
        QVERIFY(settleNetwork());
        journal()->narrationField()->setText("Monthly rent");
        typeRows("5100", "1002", "18000");
        for (int width : {1366, 900}) {
            rig.window->resize(width, 700);
            // The shell is sized together with the window, so the layout is measured at the width
            // under test.
            rig.shell->setGeometry(0, 0, width, 700);
            // Lets pending resize and layout events run; without them the button's old position
            // would be measured.
            QApplication::processEvents();
            // The button's corner is mapped into window coordinates. The rectangle must lie inside
            // the window as a whole, so a button cut off at the edge at 900 px fails.
            const QRect save_ = QRect(journal()->saveButton()->mapTo(rig.window.get(), QPoint(0, 0)),
                                      journal()->saveButton()->size());
            QVERIFY(rig.window->rect().contains(save_));
            save(rig.window.get(), QStringLiteral("journal-%1").arg(width));
        }
        rig.window->resize(1366, 700);
        rig.shell->setGeometry(0, 0, 1366, 700);
        AccountAutocomplete* picker = journal()->grid()->row(1).picker;
        picker->field()->setFocus();
        // The panel opens on focus alone, before anything is typed.
        QTRY_VERIFY(picker->panel() && picker->panel()->isVisible());
        picker->field()->clear();
        QTest::keyClicks(picker->field(), "a");
        save(rig.window.get(), QStringLiteral("picker"));
        // Alt+A in an account field opens the dialog for a new account.
        QTest::keyClick(picker->field(), Qt::Key_A, Qt::AltModifier);
        auto* dialog = rig.window->findChild<CreateAccountDialog*>();
        QTRY_VERIFY(dialog && dialog->isVisible());
        dialog->codeField()->setText("5400");
        dialog->nameField()->setText("Shop Cleaning");
        dialog->typeBox()->setCurrentText("Expense");
        save(dialog, QStringLiteral("create-account"));
        // The fields were filled for the picture only; rejecting the dialog leaves without
        // accepting the account.
        dialog->reject();
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        auto* palette = rig.shell->showCommandPalette();
        QTRY_VERIFY(palette->isVisible());
        QTest::keyClicks(palette->searchField(), "bal");
        save(palette, QStringLiteral("palette"));
        palette->reject();
    }

    // The main window's Ctrl+K: "jour" and Enter open the workspace on the journal voucher.
    void fromTheMainWindow()
    {
        // The rig's window goes first, so that the main window is the one to take activation and
        // keys. The container and the server behind rig.f stay.
        rig.window.reset();
        // Built on the rig's container, so the navigation state read below is the one this window
        // changes. It has no parent, and the unique_ptr owns it.
        std::unique_ptr<QWidget> main(createAuthenticatedShell(*rig.f->container, nullptr));
        main->resize(1366, 800);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QVERIFY(settleNetwork());
        QWidget* mainShell = main->findChild<QWidget*>(QStringLiteral("mainShell"));
        mainShell->setFocus();
        QTRY_COMPARE(focused(), mainShell);
        press(Qt::Key_K, Qt::ControlModifier);
        auto* palette = main->findChild<accounting::CommandPalette*>();
        QTRY_VERIFY(palette && palette->searchField()->hasFocus());
        QCOMPARE(palette->model().shownCount(), 3);
        QCOMPARE(palette->model().shown(0).shortcut, QStringLiteral("Ctrl+J"));
        type("jour");
        press(Qt::Key_Return);
        QCOMPARE(rig.f->container->read(navigationIndexProvider).state(), NavigationIndex::accounting);
        // The workspace is looked up after the palette has led there; its index and the type of
        // its content are both checked, as either could be wrong alone.
        auto* books = main->findChild<AccountingShellScreen*>();
        QVERIFY(books);
        QCOMPARE(books->selectedIndex(), AccountingShellScreen::journalEntry);
        QVERIFY(qobject_cast<JournalEntryScreen*>(books->content()));
        // Requests of the opened workspace finish while it still exists. The window is then
        // destroyed before cleanup() closes the rig whose container it uses.
        QVERIFY(settleNetwork());
        main.reset();
    }
};

QTEST_MAIN(JournalEntryTest)
#include "tst_journal_entry.moc"
