// The Suppliers screen and its form dialog over the stand-in server, as a user drives them: opened with
// Alt+U, a supplier added with the GSTIN check, one edited with a field emptied, deactivated from the
// card's menu, a refused save, a bulk delete with one failure, and two tabs sharing one list. With
// KELVORA_GRAB_DIR set, a picture of the screen is saved there.

#include "../customers/customers_rig.h"

#include "app/root_screens.h"
#include "features/suppliers/providers/supplier_provider.h"
#include "features/suppliers/screens/supplier_screen.h"
#include "features/suppliers/widgets/supplier_form_dialog.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "widgets/confirm_dialog.h"
#include "widgets/party_form/party_form.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Names come from the model, so they are what the list holds, in its order.
QStringList shownNames(SupplierScreen& screen)
{
    return cardNames(*screen.model());
}

// Focuses the button and sends Space, so its handler runs by way of the keyboard and not through a
// direct call to click().
void press(QWidget* button)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

} // namespace

// The tests share one server, one mock clock and one supplier list, which lives in the rig's
// container and so outlasts the screen. Most add suppliers straight on the server, open a screen
// and search, so that row 0 is known before they act. Members are destroyed in reverse order: the
// screen and the clock go before the rig.
class TestSupplierScreen : public QObject {
    Q_OBJECT

    CustomersRig rig;
    std::unique_ptr<MockClock> clock;
    std::unique_ptr<SupplierScreen> screen;

    SupplierListNotifier& list() { return rig.container->read(supplierListProvider); }

    // Posts past the screen, so a list already loaded does not show the supplier until it loads
    // again. Returns the new id, or an empty string for any status but 201.
    QString addSupplier(const nlohmann::ordered_json& body)
    {
        const auto reply = rig.server.sendJson("POST", QStringLiteral("/api/supplier"), body, rig.token);
        return reply.status == 201 ? QString::fromStdString(reply.json()["id"].get<std::string>()) : QString();
    }

    void showScreen()
    {
        screen = std::make_unique<SupplierScreen>(*rig.container);
        screen->resize(1100, 760);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // The shared list may still hold rows from an earlier test; without this load a supplier
        // just added through addSupplier could be missing.
        list().loadFirstPage();
        QVERIFY(settleNetwork());
    }

    void searchFor(const QString& text)
    {
        list().search(text);
        // The search waits for searchDelay on the clock before it asks the server; moving the mock
        // clock by that much starts it without a real wait.
        clock->advance(SupplierListNotifier::searchDelay);
        QVERIFY(settleNetwork());
    }

    QAction* menuEntry(int row, const QString& text)
    {
        return cardMenuEntry(*screen->listView(), row, QStringLiteral("supplierMenu"), text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        clock = std::make_unique<MockClock>();
    }
    void init() { QVERIFY(rig.server.resetControls()); }
    // Runs after a failed test too. The screen goes first, then the shared list is put back: no
    // search text, no preset answer, no selection. Otherwise a search such as "Dormant" would
    // still narrow the list in the next test.
    void cleanup()
    {
        screen.reset();
        searchFor(QString());
        ConfirmDialog::setNextAnswer(std::nullopt);
        list().clearSelection();
    }

    void altUThenAddWithVerify()
    {
        QWidget* window = rig.openShell();
        QVERIFY(window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        settleEvents();
        auto* suppliers = window->findChild<SupplierScreen*>();
        QVERIFY(suppliers && suppliers->isVisible());
        QVERIFY(settleNetwork());
        QVERIFY(shownNames(*suppliers).contains(QStringLiteral("Apex Pharma Agencies")));

        press(suppliers->findChild<QPushButton*>(QStringLiteral("supplierAdd")));
        // A QPointer turns null when the dialog is deleted, so the check after the save can accept
        // a deleted dialog as well as a hidden one.
        QPointer<SupplierFormDialog> dialog = shownTopLevel<SupplierFormDialog>(QStringLiteral("supplierFormDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Supplier"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QTest::keyClicks(name, QStringLiteral("Kaveri Distributors"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("contactPerson")), QStringLiteral("R. Iyer"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("panNumber")), QStringLiteral("abcde1234f"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("gstNumber")), QStringLiteral("29ABCDE1234F1Z5"));
        press(dialog->findChild<QPushButton*>(QStringLiteral("verifyGstin")));
        QVERIFY(settleNetwork());
        // The state was never typed. The first two digits of a GSTIN are the state code, and 29 is
        // Karnataka, so the value comes from the verification.
        QCOMPARE(dialog->form().text(QStringLiteral("state")), QStringLiteral("Karnataka"));
        // Counting starts again here, so the GET found below must come from the reload after the
        // save and not from the list's first load.
        QVERIFY(rig.server.clearRequestCounts());
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
        QVERIFY(!dialog || !dialog->isVisible());
        QVERIFY(toasts().contains(QStringLiteral("Supplier \"Kaveri Distributors\" added successfully")));
        // The list was loaded again from its first page, and shows the new supplier.
        QVERIFY(rig.server.requestCount(QStringLiteral("/api/supplier"), QStringLiteral("GET")) >= 1);
        QVERIFY(shownNames(*suppliers).contains(QStringLiteral("Kaveri Distributors")));
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/supplier"), QStringLiteral("POST"));
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->at(0).toStdString());
        QCOMPARE(sent["panNumber"].get<std::string>(), std::string("abcde1234f")); // left as typed
        QCOMPARE(sent["contactPerson"].get<std::string>(), std::string("R. Iyer"));
        // A phone left blank is dropped from a new supplier's body and not sent as empty text; an
        // edit that clears a stored phone does send it.
        QVERIFY(!sent.contains("phone"));
        QVERIFY(!sent.contains("isActive"));
        delete window;
    }

    void editSendsAnEmptiedFieldAndNeverIsActive()
    {
        const QString id = addSupplier({{"name", "Edit Me Traders"}, {"phone", "9811111111"}, {"email", "e@m.in"}});
        QVERIFY(!id.isEmpty());
        showScreen();
        searchFor(QStringLiteral("Edit Me"));
        QCOMPARE(shownNames(*screen), QStringList{"Edit Me Traders"});
        // A pointer to a listed party opens the form for an edit, saved with PATCH; a null
        // pointer, as in the failed save below, opens it for a new supplier, saved with POST.
        screen->showAddEditDialog(&screen->model()->party(0));
        auto* dialog = shownTopLevel<SupplierFormDialog>(QStringLiteral("supplierFormDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->form().text(QStringLiteral("creditDays")), QStringLiteral("0"));
        QCOMPARE(dialog->form().text(QStringLiteral("creditLimit")), QStringLiteral("0.0"));
        dialog->findChild<QLineEdit*>(QStringLiteral("phoneNumber"))->clear();
        // A credit limit that is no number is left out, with no message.
        dialog->form().setText(QStringLiteral("creditLimit"), QStringLiteral("1,500"));
        QVERIFY(rig.server.clearRequestCounts());
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
        QVERIFY(toasts().contains(QStringLiteral("Supplier \"Edit Me Traders\" updated successfully")));
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/supplier/") + id, QStringLiteral("PATCH"));
        QVERIFY(bodies && bodies->size() == 1);
        const json sent = json::parse(bodies->at(0).toStdString());
        // The emptied phone goes out as "", because a member missing from the patch would not tell
        // the server to clear it.
        QCOMPARE(sent["phone"].get<std::string>(), std::string());
        QCOMPARE(sent["creditDays"].get<int>(), 0);
        QVERIFY(!sent.contains("creditLimit"));
        // The contact person was blank before the edit and stays blank, so it is left out, unlike
        // the phone, which had a value to clear.
        QVERIFY(!sent.contains("isActive") && !sent.contains("contactPerson"));
        const json stored = rig.server.send("GET", QStringLiteral("/api/supplier/") + id, {}, rig.token).json();
        QCOMPARE(stored["phone"].get<std::string>(), std::string());
        QCOMPARE(stored["email"].get<std::string>(), std::string("e@m.in"));
    }

    void deactivateSendsIsActiveAlone()
    {
        const QString id = addSupplier({{"name", "Dormant Supplies"}});
        showScreen();
        searchFor(QStringLiteral("Dormant"));
        QVERIFY(rig.server.clearRequestCounts());
        QAction* deactivate = menuEntry(0, QStringLiteral("Deactivate"));
        QVERIFY(deactivate);
        deactivate->trigger();
        // Triggering an action from code does not close the menu it belongs to, so the test closes
        // it before going on.
        shownTopLevel<QMenu>(QStringLiteral("supplierMenu"))->close();
        QVERIFY(settleNetwork());
        const auto bodies = rig.server.requestBodies(QStringLiteral("/api/supplier/") + id, QStringLiteral("PATCH"));
        QVERIFY(bodies && bodies->size() == 1);
        // The whole body is compared byte for byte, so any further member, even an unchanged one,
        // would fail the test.
        QCOMPARE(bodies->at(0), QByteArray(R"({"isActive":false})"));
        QVERIFY(!screen->model()->party(0).isActive);
        // The menu is looked up again because its entry follows the supplier's state: the same row
        // now offers the opposite action.
        QVERIFY(menuEntry(0, QStringLiteral("Activate")));
        shownTopLevel<QMenu>(QStringLiteral("supplierMenu"))->close();
    }

    void aFailedSaveKeepsTheDialogAndShowsError()
    {
        showScreen();
        // The fault is limited to POST, so the list's own GET on the same path is still answered
        // as usual.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/supplier"), 409,
                                                        R"({"message":"Supplier with this name already exists"})",
                                                        QStringLiteral("POST"), "application/json")));
        screen->showAddEditDialog(nullptr);
        auto* dialog = shownTopLevel<SupplierFormDialog>(QStringLiteral("supplierFormDialog"));
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Apex Pharma Agencies"));
        press(dialog->saveButton());
        QVERIFY(settleNetwork());
        // What the user typed must survive a refusal: the dialog stays open, its button works
        // again and a second try needs no retyping.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(dialog->form().text(QStringLiteral("name")), QStringLiteral("Apex Pharma Agencies"));
        QCOMPARE(toasts().last(), QStringLiteral("Error: Supplier with this name already exists"));
        dialog->reject();
    }

    void bulkDeleteCountsWhatWent()
    {
        QStringList ids;
        for (int i = 1; i <= 3; ++i)
            ids << addSupplier({{"name", QStringLiteral("Bulk Gone %1").arg(i).toStdString()}});
        showScreen();
        searchFor(QStringLiteral("Bulk Gone"));
        // Checked before anything is selected: if the search had not narrowed the list, Select All
        // could put other suppliers up for deletion.
        QCOMPARE(shownNames(*screen).size(), 3);
        // A long press selects the first; Select All the rest.
        list().toggleSelectionMode();
        list().selectAll();
        // ids[1] is "Bulk Gone 2". Its DELETE is answered 500 while the other two succeed, which
        // gives "2 of 3" in the toast and leaves that one name in the list.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/supplier/") + ids[1], 500,
                                                        R"({"message":"Busy"})", QStringLiteral("DELETE"),
                                                        "application/json")));
        // The answer must be set before confirmBulkDelete asks for it, as no user is there to
        // click.
        ConfirmDialog::setNextAnswer(true);
        screen->confirmBulkDelete();
        QVERIFY(settleNetwork());
        QCOMPARE(toasts().last(), QStringLiteral("Successfully deleted 2 of 3 supplier(s)."));
        QCOMPARE(shownNames(*screen), QStringList{"Bulk Gone 2"});
        // The selection is emptied even though one delete failed, so the supplier left over has to
        // be selected again for another try.
        QVERIFY(list().state().selectedIds.isEmpty());
    }

    void twoTabsShareOneList()
    {
        // Both tabs have the rig's container as parent. The supplier list is found there once for
        // both, while the form holder is made in each tab. The screens are declared after the
        // containers they use, so they are destroyed first.
        ProviderContainer tabA({}, rig.container.get(), Lifetime::perTab);
        ProviderContainer tabB({}, rig.container.get(), Lifetime::perTab);
        SupplierScreen first(tabA), second(tabB);
        QVERIFY(settleNetwork());
        QTest::keyClicks(first.searchField(), QStringLiteral("Sunrise"));
        clock->advance(SupplierListNotifier::searchDelay);
        QVERIFY(settleNetwork());
        QCOMPARE(shownNames(second), QStringList{"Sunrise Healthcare"});
        // The tabs share the list but not the text typed: the second shows the narrowed rows
        // beside an empty search field.
        QCOMPARE(second.searchField()->text(), QString());
        // Each tab's form holder is its own.
        QVERIFY(&tabA.read(supplierFormProvider) != &tabB.read(supplierFormProvider));
    }

    void picture()
    {
        const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("KELVORA_GRAB_DIR not set");
        showScreen();
        screen->grab().save(dir + QStringLiteral("/suppliers.png"));
        screen->showAddEditDialog(nullptr);
        auto* dialog = shownTopLevel<SupplierFormDialog>(QStringLiteral("supplierFormDialog"));
        QVERIFY(dialog);
        dialog->grab().save(dir + QStringLiteral("/supplier_form.png"));
        dialog->reject();
    }
};

QTEST_MAIN(TestSupplierScreen)
#include "tst_supplier_screen.moc"
