// The settings screen's frame and its profile, staff and devices tabs against the stand-in server.

#include "core/app_info.h"
#include "features/devices/screens/device_management_screen.h"
#include "features/settings/providers/settings_provider.h"
#include "features/settings/screens/profile_tab.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/screens/staff_management_tab.h"
#include "widgets/settings_ui.h"
#include "core/widgets/app_notification.h"
#include "providers/navigation_provider.h"
#include "widgets/confirm_dialog.h"
#include "settings_screen_harness.h"
#include "support/await.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Works the settings screen, its staff and profile tabs and the terminal prefix card as real
// widgets, and reads the outcome from child widgets found by object name, from the snack bars
// shown and from the server's request counts. Each widget test builds a SettingsHarness first,
// since its container gives the widgets their state and must outlive them. Dialogs are filled in
// and submitted from code; the list behind them is read again later, so it is polled.
// emailsWithMenus tells which staff members can be acted on.
QStringList emailsWithMenus(StaffManagementTab& tab)
{
    QStringList emails;
    // The address is a property of the widget around the button. A member without a menu and a
    // member not listed both end up missing from the result.
    for (auto* menu : tab.findChildren<QToolButton*>("staffMenu"))
        emails << menu->parentWidget()->property("staffEmail").toString();
    return emails;
}

} // namespace

class TestSettingsTabs : public QObject {
    Q_OBJECT

    TestServer server;

private slots:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.log())); }
    void init() { server.resetControls(); }

    // The two functions get separate columns because they differ for a name with no letters: the
    // profile falls back to "U", the staff list to "?".
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("staff");
        QTest::newRow("empty") << "" << "U" << "?";
        QTest::newRow("blanks") << "   " << "U" << "?";
        QTest::newRow("one word") << "asha" << "A" << "A";
        // Runs of blanks produce no empty words, and only the first two words count: ravi and
        // kumar give "RK", shetty is dropped.
        QTest::newRow("three words, extra blanks") << "  ravi   kumar  shetty " << "RK" << "RK";
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, profile);
        QFETCH(QString, staff);
        QCOMPARE(profileInitials(name), profile);
        QCOMPARE(staffInitials(name), staff);
    }

    void pharmacistSeesNoStaffActions()
    {
        SettingsHarness h(server, TestServer::kPharmacistEmail, "Pharmacist");
        QWidget window;
        // The tab is a stack object with a parent. Being declared after the window it is destroyed
        // first and leaves the window's child list, so the window does not delete it a second
        // time.
        StaffManagementTab tab(*h.container, &window);
        window.show();
        auto& staff = h.container->read(staffListProvider);
        // Waiting for a filled list first gives the checks below their meaning: with no members
        // loaded there would be no menus for an administrator either.
        QTRY_VERIFY(!staff.state().isLoading && !staff.state().items.empty());
        QTRY_VERIFY(tab.findChild<QFrame*>("staffAdminNote"));
        QVERIFY(!tab.findChild<QPushButton*>("addStaff"));
        QVERIFY(tab.findChildren<QToolButton*>("staffMenu").isEmpty());
    }

    void adminManagesStaffFromTheTab()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        window.resize(900, 700);
        StaffManagementTab tab(*h.container, &window);
        window.show();
        auto& staff = h.container->read(staffListProvider);
        QTRY_VERIFY(!staff.state().isLoading && !staff.state().items.empty());
        QTRY_VERIFY(tab.findChild<QPushButton*>("addStaff"));
        QVERIFY(!emailsWithMenus(tab).contains(TestServer::kAdminEmail));  // no menu on an administrator

        // Add: checks first, then the account.
        auto* add = tab.showAddStaffDialog();
        // Nine characters with the blanks, seven without: the minimum of 8 applies to the trimmed
        // text.
        add->passwordField()->setText(QStringLiteral(" 1234567 "));
        await(add->submit());
        // One submit marks the name and the password together; it does not stop at the first wrong
        // field.
        QCOMPARE(add->nameField()->error(), QStringLiteral("Required"));
        QCOMPARE(add->passwordField()->error(), QStringLiteral("Min 8 chars"));
        const QString email = QStringLiteral("meera.%1@greenlife.test").arg(QDateTime::currentMSecsSinceEpoch());
        add->nameField()->setText(QStringLiteral(" Meera Nair "));
        add->emailField()->setText(email);
        add->passwordField()->setText(QStringLiteral("counter88"));
        add->roleChoice()->setCurrentText(QStringLiteral("Cashier"));
        await(add->submit());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Staff created"));
        QTRY_VERIFY(emailsWithMenus(tab).contains(email));
        // A copy, because each change makes the list load again and replaces its items. If the
        // address is not found it stays blank and the comparisons below fail.
        StaffResponse member;
        for (const auto& s : staff.state().items)
            if (s.email == email)
                member = s;
        // The blanks typed around the name are gone from the stored one.
        QCOMPARE(member.fullName, QStringLiteral("Meera Nair"));
        QCOMPARE(member.role, QStringLiteral("Cashier"));

        // Edit: name, role and the active switch.
        auto* edit = tab.showEditStaffDialog(member);
        edit->nameField()->setText(QStringLiteral("Meera N"));
        edit->roleChoice()->setCurrentText(QStringLiteral("Pharmacist"));
        edit->activeSwitch()->toggle()->setChecked(false);
        await(edit->submit());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Staff updated"));
        // Waits for the mark on the row, which shows that the tab was redrawn from the new list.
        QTRY_VERIFY(tab.findChild<QLabel*>("staffInactive"));

        // Reset: too short is refused without a request, then the new password works.
        auto* reset = tab.showResetPasswordDialog(member);
        reset->passwordEdit()->setText(QStringLiteral("short"));
        await(reset->submit());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Password must be at least 8 characters"));
        // The refused submit left the dialog usable, so the same one takes the second try.
        reset->passwordEdit()->setText(QStringLiteral("  newpass99 "));
        await(reset->submit());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Password reset"));

        // The copy is taken afresh because the edit renamed the member, and the text shown after
        // the deletion quotes the new name.
        for (const auto& s : staff.state().items)
            if (s.email == email)
                member = s;
        // Delete: "Cancel" deletes nothing; "Delete" does.
        ConfirmDialog::setNextAnswer(false);
        await(tab.confirmDeleteStaff(member));
        QVERIFY(emailsWithMenus(tab).contains(email));
        ConfirmDialog::setNextAnswer(true);
        await(tab.confirmDeleteStaff(member));
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("\"Meera N\" deleted"));
        QTRY_VERIFY(!emailsWithMenus(tab).contains(email));
    }

    void wrongCurrentPasswordKeepsTheDialogOpen()
    {
        SettingsHarness h(server, TestServer::kPharmacistEmail, "Pharmacist");
        QWidget window;
        ProfileTab tab(*h.container, &window);
        window.show();
        QCOMPARE(tab.findChild<QLabel*>("info_Phone")->text(), QStringLiteral("Not set"));
        QCOMPARE(tab.findChild<QLabel*>("profileAvatar")->text(), QStringLiteral("TU"));

        auto* dialog = tab.showChangePasswordDialog();
        // Turns null when the dialog is deleted, so the check further down can ask whether it
        // still exists before touching it.
        QPointer<ChangePasswordDialog> alive(dialog);
        // Five characters where six are needed, and a confirmation that differs in the last digit.
        // With the current password left blank, one submit must mark the three fields.
        dialog->newField()->setText(QStringLiteral("12345"));
        dialog->confirmField()->setText(QStringLiteral("12346"));
        await(dialog->submit());
        QCOMPARE(dialog->currentField()->error(), QStringLiteral("Required"));
        QCOMPARE(dialog->newField()->error(), QStringLiteral("Must be at least 6 characters"));
        QCOMPARE(dialog->confirmField()->error(), QStringLiteral("Passwords do not match"));
        // Errors found in the form itself must not reach the server.
        QCOMPARE(server.requestCount("/api/auth/change-password"), 0);

        dialog->currentField()->setText(QStringLiteral("wrong-password"));
        dialog->newField()->setText(QStringLiteral("Fresh@123"));
        dialog->confirmField()->setText(QStringLiteral("Fresh@123"));
        await(dialog->submit());
        QVERIFY(alive && dialog->isVisible());
        QCOMPARE(dialog->errorText(), QStringLiteral("Current password is incorrect"));
        // The typed text stays, so the user can correct it instead of starting over.
        QCOMPARE(dialog->currentField()->text(), QStringLiteral("wrong-password"));
        // Still signed in: the same token reaches the server, no refresh was tried.
        QCOMPARE(server.requestCount("/api/auth/refresh"), 0);
        QVERIFY(await(h.container->read(settingsServiceProvider).getStaffList()).isSuccess());
        dialog->close();
    }

    void terminalPrefixCard()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        QWidget window;
        TerminalPrefixCard card(*h.container, &window);
        window.show();
        QCOMPARE(card.shownPrefix(), QStringLiteral("T1"));
        card.startEditing();
        QCOMPARE(card.input()->maxLength(), 5);
        // Editing starts with the stored prefix in the field, which would otherwise take up part
        // of the five characters.
        card.input()->clear();
        // Six characters are typed one by one; the sixth, "X", no longer fits.
        QTest::keyClicks(card.input(), QStringLiteral("t2345X"));
        QCOMPARE(card.input()->text(), QStringLiteral("t2345"));
        // Saving trims and changes to capitals: " t2 " becomes "T2", both on the card and in the
        // session.
        card.input()->setText(QStringLiteral(" t2 "));
        card.save();
        QVERIFY(!card.isEditing());
        QCOMPARE(card.shownPrefix(), QStringLiteral("T2"));
        QCOMPARE(h.container->read(sessionServiceProvider).terminalPrefix(), QStringLiteral("T2"));

        card.startEditing();
        card.input()->setText(QStringLiteral("   "));
        card.save();  // blank keeps the old prefix
        QCOMPARE(card.shownPrefix(), QStringLiteral("T2"));
        card.startEditing();
        card.input()->setText(QStringLiteral("T22"));
        // Cancel must drop "T22" from the field too, not just close it.
        card.cancel();
        card.startEditing();
        QCOMPARE(card.input()->text(), QStringLiteral("T2"));  // the next edit starts from the stored one
    }

    void screenRemembersTheLastTab()
    {
        SettingsHarness h(server, TestServer::kAdminEmail, "TenantAdmin");
        {
            SettingsScreen screen(*h.container, nullptr);
            QCOMPARE(screen.tabBar()->currentIndex(), SettingsScreen::kProfile);
            // The version is taken from appVersion(), so the expected text follows a new release
            // by itself.
            QCOMPARE(screen.findChild<QLabel*>("settingsSubtitle")->text(),
                     QStringLiteral("GreenLife Pharmacy • ") + TestServer::kAdminEmail + QStringLiteral(" • v") + appVersion());
            screen.tabBar()->setCurrentIndex(SettingsScreen::kBulkImport);
        }
        SettingsScreen again(*h.container, nullptr);
        QCOMPARE(again.tabBar()->currentIndex(), SettingsScreen::kBulkImport);
        QCOMPARE(h.container->read(settingsTabProvider).state(), SettingsScreen::kBulkImport);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestSettingsTabs)
#include "tst_settings_tabs.moc"
