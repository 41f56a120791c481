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

const QString kPosts = QStringLiteral("/api/v1/accounting/journal-entries");

} // namespace

class JournalEntryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ClientFixture> f;
    std::unique_ptr<QWidget> window;
    AccountingShellScreen* shell = nullptr;

    JournalEntryScreen* journal() { return qobject_cast<JournalEntryScreen*>(shell->content()); }

    void typeRows(const QString& debit, const QString& credit, const QString& amount)
    {
        testing::typeRows(journal()->grid(), debit, credit, amount);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ClientFixture>();
        QVERIFY2(f->start(), qPrintable(f->server.log()));
        QVERIFY(testing::await(f->container->read(authProvider)
                          .login(LoginRequestDto{TestServer::kAdminEmail, TestServer::kDemoPassword, {}})));
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        shell = new AccountingShellScreen(*f->container, window.get());
        shell->setGeometry(0, 0, 1366, 768);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(focused(), shell);
        QCOMPARE(shell->selectedIndex(), 0);
    }

    void cleanup()
    {
        window.reset();
        QVERIFY(settleNetwork());
        f.reset();
    }

    void aVoucherTypedOnTheKeyboard()
    {
        press(Qt::Key_7, Qt::AltModifier);
        QCOMPARE(shell->selectedIndex(), AccountingShellScreen::journalEntry);
        QCOMPARE(shell->rail()->currentRow(), AccountingShellScreen::journalEntry);
        QVERIFY(journal());
        QVERIFY(settleNetwork());
        QTRY_COMPARE(focused(), journal()->voucherTypeBox());
        QVERIFY(journal()->formShown());

        // Alt+D and a day; the narration takes the focus after it.
        press(Qt::Key_D, Qt::AltModifier);
        QPointer<DatePickerDialog> picker = window->findChild<DatePickerDialog*>();
        QTRY_VERIFY(picker && picker->isVisible());
        picker->calendar()->setSelectedDate(QDate(2025, 3, 5));
        QTest::keyClick(picker->calendar()->focusWidget() ? picker->calendar()->focusWidget() : picker->calendar(),
                        Qt::Key_Return);
        QTRY_VERIFY(!picker);
        // (The offscreen platform does not hand activation back when a dialog closes.)
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(focused(), journal()->narrationField());
        QCOMPARE(journal()->voucherDate(), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        QCOMPARE(journal()->dateField()->text(), QStringLiteral("05 Mar 2025"));
        type("Owner adds cash");
        press(Qt::Key_Tab);
        QCOMPARE(focused(), journal()->grid()->row(0).side);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), journal()->grid()->row(0).picker->field());
        typeRows("1001", "3001", "2500.50");
        QVERIFY(journal()->grid()->isBalanced());

        QVERIFY(f->server.clearRequestCounts());
        KeyboardVoucherGrid* typed = journal()->grid();
        press(Qt::Key_A, Qt::ControlModifier); // in the credit row's amount field
        QVERIFY(settleNetwork());
        QCOMPARE(f->server.requestCount(kPosts, "POST"), 1);
        QCOMPARE(lastSnack(), QStringLiteral("Success: Voucher saved successfully"));
        const QByteArray sent = f->server.requestBodies(kPosts, "POST")->first();
        QVERIFY(sent.contains(R"("voucherDate":"2025-03-05T00:00:00.000","narration":"Owner adds cash")"));
        QVERIFY(sent.contains(R"("amount":2500.5)"));
        // A fresh form: another press posts nothing.
        QTRY_VERIFY(journal()->grid() != typed);
        QCOMPARE(journal()->grid()->row(0).amountField->text(), QString());
        QCOMPARE(journal()->narrationField()->text(), QString());
        QCOMPARE(journal()->voucherTypeBox()->currentText(), QStringLiteral("Journal"));
        journal()->narrationField()->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(f->server.requestCount(kPosts, "POST"), 1);
        QCOMPARE(lastSnack(), QStringLiteral("Error: Voucher is not balanced. Difference: 0.0"));

        // The books balance.
        const auto lines = testing::await(f->container->read(accountingServiceProvider)
                                     .getTrialBalance(QDateTime(QDate(2025, 3, 1), QTime()),
                                                      QDateTime(QDate(2025, 3, 31), QTime())));
        QVERIFY(lines.isSuccess() && !lines.data().empty());
        double debits = 0, credits = 0;
        for (const auto& line : lines.data()) {
            debits += line.debitBalance;
            credits += line.creditBalance;
        }
        QCOMPARE(debits, 2500.5);
        QCOMPARE(credits, 2500.5);
    }

    // Three presses while the post is on its way post one voucher; a refusal keeps the voucher.
    void slowRefusedAndUnreachable()
    {
        shell->navigateTo(AccountingShellScreen::journalEntry);
        QVERIFY(settleNetwork());
        typeRows("1001", "4001", "75");
        ServerFault slow;
        slow.path = kPosts;
        slow.mode = FaultMode::Delay;
        slow.delayMs = 400;
        QVERIFY(f->server.addFault(slow));
        QVERIFY(f->server.clearRequestCounts());
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(journal()->isPosting());
        QVERIFY(!journal()->saveButton()->isEnabled());
        QVERIFY(settleNetwork());
        QCOMPARE(f->server.requestCount(kPosts, "POST"), 1);

        typeRows("1001", "4001", "60");
        QVERIFY(f->server.addFault(ServerFault::answer(kPosts, 400, R"({"message":"Books are closed for March"})")));
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QCOMPARE(lastSnack(), QStringLiteral("Error: Books are closed for March"));
        QCOMPARE(journal()->grid()->row(1).amountField->text(), QStringLiteral("60"));

        f->server.stop();
        press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(settleNetwork());
        QVERIFY(lastSnack().startsWith(QStringLiteral("Error: ")));
        QVERIFY(journal()->saveButton()->isEnabled());
        QCOMPARE(journal()->grid()->row(1).amountField->text(), QStringLiteral("60"));
        // Still at the keyboard's command.
        press(Qt::Key_5, Qt::AltModifier);
        QCOMPARE(shell->selectedIndex(), AccountingShellScreen::paymentVoucher);
    }

    void paletteOfTheWorkspace()
    {
        press(Qt::Key_K, Qt::ControlModifier);
        auto* palette = window->findChild<accounting::CommandPalette*>();
        QTRY_VERIFY(palette && palette->searchField()->hasFocus());
        type("bud");
        press(Qt::Key_Return);
        QCOMPARE(shell->selectedIndex(), 15);
        QCOMPARE(shell->rail()->currentItem()->text(), QStringLiteral("Budgets"));
    }

    // With KELVORA_GRAB_DIR set, pictures of the journal voucher at 1366 and 900 px, of the account panel,
    // the account creation dialog and the palette are saved there. At both widths the form's buttons
    // stay on screen.
    void pictures()
    {
        const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
        const auto save = [&](QWidget* w, const QString& name) {
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                QVERIFY(w->grab().save(dir + QStringLiteral("/accounting-%1.png").arg(name)));
            }
        };
        shell->navigateTo(AccountingShellScreen::journalEntry);
        QVERIFY(settleNetwork());
        journal()->narrationField()->setText("Monthly rent");
        typeRows("5100", "1002", "18000");
        for (int width : {1366, 900}) {
            window->resize(width, 700);
            shell->setGeometry(0, 0, width, 700);
            QApplication::processEvents();
            const QRect save_ = QRect(journal()->saveButton()->mapTo(window.get(), QPoint(0, 0)),
                                      journal()->saveButton()->size());
            QVERIFY(window->rect().contains(save_));
            save(window.get(), QStringLiteral("journal-%1").arg(width));
        }
        window->resize(1366, 700);
        shell->setGeometry(0, 0, 1366, 700);
        AccountAutocomplete* picker = journal()->grid()->row(1).picker;
        picker->field()->setFocus();
        QTRY_VERIFY(picker->panel() && picker->panel()->isVisible());
        picker->field()->clear();
        QTest::keyClicks(picker->field(), "a");
        save(window.get(), QStringLiteral("picker"));
        QTest::keyClick(picker->field(), Qt::Key_A, Qt::AltModifier);
        auto* dialog = window->findChild<CreateAccountDialog*>();
        QTRY_VERIFY(dialog && dialog->isVisible());
        dialog->codeField()->setText("5400");
        dialog->nameField()->setText("Shop Cleaning");
        dialog->typeBox()->setCurrentText("Expense");
        save(dialog, QStringLiteral("create-account"));
        dialog->reject();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* palette = shell->showCommandPalette();
        QTRY_VERIFY(palette->isVisible());
        QTest::keyClicks(palette->searchField(), "bal");
        save(palette, QStringLiteral("palette"));
        palette->reject();
    }

    // The main window's Ctrl+K: "jour" and Enter open the workspace on the journal voucher.
    void fromTheMainWindow()
    {
        window.reset();
        std::unique_ptr<QWidget> main(createAuthenticatedShell(*f->container, nullptr));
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
        QCOMPARE(f->container->read(navigationIndexProvider).state(), NavigationIndex::accounting);
        auto* books = main->findChild<AccountingShellScreen*>();
        QVERIFY(books);
        QCOMPARE(books->selectedIndex(), AccountingShellScreen::journalEntry);
        QVERIFY(qobject_cast<JournalEntryScreen*>(books->content()));
        QVERIFY(settleNetwork());
        main.reset();
    }
};

QTEST_MAIN(JournalEntryTest)
#include "tst_journal_entry.moc"
