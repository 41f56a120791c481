// The Customers screen over the stand-in server as a user drives it: opened with Alt+C and searched
// after "/", pages loaded while scrolling, a card's history in both tabs, the long press and the
// selection bar, single and bulk deletion with their outcomes, and the ledger page. With
// KELVORA_GRAB_DIR set, pictures of the screen at 1280 and 800 pixels and of both history tabs are
// saved there.

#include "customers_rig.h"

#include "app/root_screens.h"
#include "features/customers/providers/customer_provider.h"
#include "features/customers/screens/customer_screen.h"
#include "features/customers/widgets/customer_form_dialog.h"
#include "features/customers/widgets/customer_history_dialog.h"
#include "features/premium_ledgers/screens/ledger_screens.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/workspace.h"
#include "support/mnemonic_marks.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_window.h"
#include "widgets/placeholder_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTabWidget>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Sends mouse and key events to real widgets and compares what they show with the list's state and
// the server's request counts. All slots share one rig, whose server and container are started
// once, so customers added by one slot are still there for the next, while cleanup takes away the
// screen, the search and the selection. Time moves only when a test advances the mock clock, and
// replies are awaited with settleNetwork before anything is read. Slots run in the order of their
// declaration, and some of the expected counts rely on it.
QStringList shownNames(CustomerScreen& screen)
{
    return cardNames(*screen.model());
}

} // namespace

class TestCustomerScreen : public QObject {
    Q_OBJECT

    CustomersRig rig;
    std::unique_ptr<MockClock> clock; // the search's pause and the long press run on it
    // Built over the rig's container. Members are destroyed in reverse order, so as the last one
    // declared it goes before the clock and the rig.
    std::unique_ptr<CustomerScreen> screen;

    // The list searched for `text`, once the search's pause has passed.
    void searchFor(const QString& text)
    {
        // The call only starts the pause. The request leaves once the clock has passed
        // searchDelay, and the cards are right only after the network has settled; leaving out
        // either step would show the former list.
        list().search(text);
        clock->advance(CustomerListNotifier::searchDelay);
        QVERIFY(settleNetwork());
    }

    // The notifier belongs to the container and outlives each screen, which is why cleanup can
    // still use it after the screen is gone.
    CustomerListNotifier& list() { return rig.container->read(customerListProvider); }

    // A fresh screen over a list reloaded from page 1.
    void showScreen(int width = 1280, int height = 800)
    {
        screen = std::make_unique<CustomerScreen>(*rig.container);
        screen->resize(width, height);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Pages loaded by an earlier slot could still be in the shared list, so each screen starts
        // again from the first 50 customers.
        list().loadFirstPage();
        QVERIFY(settleNetwork());
    }

    // The first card whose customer has this name.
    int rowOf(const QString& name)
    {
        // Gives -1 when no loaded card has the name; customers on pages not yet fetched are not
        // found.
        return int(shownNames(*screen).indexOf(name));
    }

    // The part is a pointer to a member of PartyCardGeometry, so one helper can click any
    // rectangle of a card. By default it is the avatar, which opens the history or, in selection
    // mode, selects the card.
    void clickCard(int row, QRect PartyCardGeometry::*part = &PartyCardGeometry::avatar)
    {
        // The centre is used as a point of the viewport, so the event has to go to the viewport
        // and not to the view around it.
        const QPoint at = (screen->listView()->cardGeometry(row).*part).center();
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, at);
    }

    QAction* menuEntry(int row, const QString& text)
    {
        return cardMenuEntry(*screen->listView(), row, QStringLiteral("customerMenu"), text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        clock = std::make_unique<MockClock>();
        // 120 customers besides the demo three, and one with a history.
        for (int i = 1; i <= 120; ++i) {
            // Numbers are padded so that searches can be exact: i = 7 gives "Bulk 007" with the
            // phone 7000000007. "Bulk 00" then matches 001 to 009 and nothing else.
            const QString id = rig.addCustomer({{"name", QStringLiteral("Bulk %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
                                                {"phoneNumber", QStringLiteral("70000%1").arg(i, 5, 10, QLatin1Char('0')).toStdString()}});
            QVERIFY(!id.isEmpty());
        }
    }

    void cleanup()
    {
        // The screen goes first, so the reload below runs without it. Clearing the search starts
        // the same pause as typing does; unless it is run out here, the request would fall into
        // the next slot.
        screen.reset();
        list().search(QString());
        clock->advance(CustomerListNotifier::searchDelay);
        QVERIFY(settleNetwork());
        // Takes back an answer that no dialog has used, so that it cannot decide a question in a
        // later slot.
        ConfirmDialog::setNextAnswer(std::nullopt);
        list().clearSelection();
    }

    void altCThenSlashSearches()
    {
        // This slot works in the whole main window instead of the screen member, because the
        // shortcut belongs to the shell. cleanup knows nothing of this window, so the slot deletes
        // it at its end.
        QWidget* window = rig.openShell();
        QVERIFY(window);
        const int loads = rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("GET"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        settleEvents();
        auto* customers = window->findChild<CustomerScreen*>();
        QVERIFY(customers && customers->isVisible());
        QVERIFY(settleNetwork());
        // Compared with the count taken before Alt+C: opening the screen must itself ask for the
        // list.
        QVERIFY(rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("GET")) > loads);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Slash);
        QCOMPARE(QApplication::focusWidget(), customers->searchField());
        QTest::keyClicks(customers->searchField(), QStringLiteral("kiran"));
        const int beforePause = rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("GET"));
        // The pause is 300 ms. At 299 no request may have left, and the one millisecond more sends
        // it, so the two steps pin the limit from both sides.
        clock->advance(299ms);
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("GET")), beforePause);
        clock->advance(1ms);
        QVERIFY(settleNetwork());
        QCOMPARE(shownNames(*customers), QStringList{"Kiran Rao"});
        QCOMPARE(customers->countLabel()->text(), QStringLiteral("1 customers loaded"));

        // Nothing found: the hint names the search; cleared, the list comes back.
        QTest::keyClicks(customers->searchField(), QStringLiteral("zzz"));
        // keyClicks types on after the text already there, so the field now holds "kiranzzz".
        clock->advance(300ms);
        QVERIFY(settleNetwork());
        QCOMPARE(customers->findChild<QLabel*>(QStringLiteral("customerEmptyHint"))->text(),
                 QStringLiteral("Try a different search term"));
        customers->searchField()->clear();
        clock->advance(300ms);
        QVERIFY(settleNetwork());
        QCOMPARE(shownNames(*customers).size(), 50);
        delete window;
    }

    void pagesComeWhileScrolling()
    {
        showScreen();
        QLabel* count = screen->countLabel();
        QCOMPARE(count->text(), QStringLiteral("50 customers loaded"));
        QScrollBar* bar = screen->listView()->verticalScrollBar();
        // Stops 50 short of the distance at which the next page is fetched, so the list must stay
        // at 50 customers.
        bar->setValue(bar->maximum() - CustomerScreen::nextPageDistance - 50); // not near enough yet
        QVERIFY(settleNetwork());
        QCOMPARE(count->text(), QStringLiteral("50 customers loaded"));
        saveGrab(screen.get(), QStringLiteral("customers_1280"));
        bar->setValue(bar->maximum());
        QVERIFY(settleNetwork());
        QCOMPARE(count->text(), QStringLiteral("100 customers loaded"));
        // The maximum is read anew each time, because every page that arrives makes the list
        // longer and moves its end.
        bar->setValue(bar->maximum());
        QVERIFY(settleNetwork());
        // The 120 added customers and the three of the demo: two full pages of 50 and a last one
        // of 23. The slots that add more customers come later, so a new one must not be placed
        // before this slot.
        QCOMPARE(count->text(), QStringLiteral("123 customers loaded"));
        bar->setValue(bar->maximum());
        QVERIFY(settleNetwork());
        QCOMPARE(count->text(), QStringLiteral("123 customers loaded")); // no page after the last

        screen->resize(800, 800);
        QVERIFY(clippedTexts(screen.get()).isEmpty());
        bar->setValue(0);
        saveGrab(screen.get(), QStringLiteral("customers_800"));
    }

    void historyInBothTabs()
    {
        const QString id = rig.addCustomer({{"name", "Meera Iyer"}, {"phoneNumber", "9899900000"}});
        const json sale{{"customerId", ss(id)},
                        {"paymentMode", "UPI"},
                        {"items", json::array({{{"medicineName", "Paracetamol"}, {"quantity", 1}, {"unitPrice", 12500.0}}})}};
        // The invoice goes straight to the server, past the app, so it has to be there before the
        // screen and the history load.
        QCOMPARE(rig.server.sendJson("POST", QStringLiteral("/api/invoice"), sale, rig.token).status, 201);
        showScreen();
        searchFor(QStringLiteral("Meera"));
        QCOMPARE(shownNames(*screen), QStringList{"Meera Iyer"});
        clickCard(0);
        auto* dialog = shownTopLevel<CustomerHistoryDialog>(QStringLiteral("customerHistoryDialog"));
        QVERIFY(dialog);
        QVERIFY(settleNetwork());
        QVERIFY(dialog->width() <= 600 && dialog->height() <= 600);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("historyInitials"))->text(), QStringLiteral("MI"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("historyPhone"))->text(), QStringLiteral("9899900000"));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("historyTotal"))->text().startsWith(QStringLiteral("₹")));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("historyCount"))->text(), QStringLiteral("1 invoices"));
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("historyTabs"));
        QVERIFY(tabs->isVisible());
        QCOMPARE(tabs->currentIndex(), 0);
        auto* invoices = tabs->widget(0)->findChild<QAbstractItemView*>(QStringLiteral("historyInvoices"));
        QCOMPARE(invoices->model()->rowCount(), 1);
        // The item's data under this role is the line with the item count and the payment mode.
        // Only its beginning is compared, which leaves whatever follows open.
        QVERIFY(invoices->model()->index(0, 0).data(Qt::UserRole + 3).toString().startsWith(QStringLiteral("1 items • UPI")));
        saveGrab(dialog, QStringLiteral("customer_history_invoices"));
        // The tab has to be switched first: widgets on a page that is not the current one do not
        // count as visible, and the check on the empty text below would fail.
        tabs->setCurrentIndex(1);
        QCOMPARE(tabs->widget(1)->findChild<QLabel*>(QStringLiteral("historyPrescriptionsEmpty"))->text(),
                 QStringLiteral("No prescriptions"));
        QVERIFY(tabs->widget(1)->findChild<QLabel*>(QStringLiteral("historyPrescriptionsEmpty"))->isVisible());
        saveGrab(dialog, QStringLiteral("customer_history_prescriptions"));
        // Closed before the next customer is opened, so that the search for a shown history dialog
        // cannot come upon this one.
        dialog->findChild<QPushButton*>(QStringLiteral("historyClose"))->click();

        // A customer without any: no tabs; a failed load: its text, without totals.
        searchFor(QStringLiteral("Asha"));
        QCOMPARE(shownNames(*screen), QStringList{"Asha Verma"});
        menuEntry(0, QStringLiteral("View History"))->trigger();
        dialog = shownTopLevel<CustomerHistoryDialog>(QStringLiteral("customerHistoryDialog"));
        QVERIFY(settleNetwork());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("historyEmpty"))->isVisible());
        // The tabs still exist without any history and are merely hidden, so visibility is checked
        // and not presence.
        QVERIFY(!dialog->findChild<QTabWidget*>(QStringLiteral("historyTabs"))->isVisible());
        dialog->close();
        // The path given ends at the slash, yet it catches the longer address of a customer's
        // history. The next GET there gets this answer, so the fault is set just before the card
        // is clicked.
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/customer/"), 500,
                                                        R"({"message":"History is down"})", "GET",
                                                        "application/json")));
        clickCard(0);
        dialog = shownTopLevel<CustomerHistoryDialog>(QStringLiteral("customerHistoryDialog"));
        QVERIFY(settleNetwork());
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("historyMessage"))->text(), QStringLiteral("History is down"));
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("historyTotal"))->isVisible());
        dialog->close();
    }

    void longPressAndSelectionBar()
    {
        showScreen();
        PartyListView* view = screen->listView();
        const QPoint at = view->cardGeometry(1).avatar.center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        // The clock is advanced while the button is still down, which is what makes the press a
        // long one. The release that follows must not count as a tap, or it would deselect the
        // card again and leave none selected.
        clock->advance(std::chrono::milliseconds(CardListView::kLongPressMs));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(list().state().isSelectionMode);
        QCOMPARE(list().state().selectedIds.size(), 1);
        auto* bar = screen->findChild<QWidget*>(QStringLiteral("customerSelectionBar"));
        QVERIFY(bar->isVisible());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("customerSelectedCount"))->text(), QStringLiteral("1 selected"));

        // A tap in selection mode selects, and opens no history.
        clickCard(2);
        QCOMPARE(list().state().selectedIds.size(), 2);
        QVERIFY(!shownTopLevel<CustomerHistoryDialog>(QStringLiteral("customerHistoryDialog")));
        // A second long press changes nothing.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->cardGeometry(3).avatar.center());
        clock->advance(std::chrono::milliseconds(CardListView::kLongPressMs));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->cardGeometry(3).avatar.center());
        // In selection mode neither the long press nor its release may touch the card: the third
        // one stays out and the count stays 2.
        QCOMPARE(list().state().selectedIds.size(), 2);

        screen->findChild<QPushButton*>(QStringLiteral("customerSelectAll"))->click();
        // "Select all" takes the cards loaded so far, one page of 50, and not every customer on
        // the server.
        QCOMPARE(list().state().selectedIds.size(), 50);
        QCOMPARE(screen->findChild<QPushButton*>(QStringLiteral("customerBulkDelete"))->text(), QStringLiteral("Delete (50)"));
        screen->findChild<QPushButton*>(QStringLiteral("customerSelectionCancel"))->click();
        QVERIFY(!bar->isVisible());
        QVERIFY(!list().state().isSelectionMode);

        // Deselecting the only one by its checkbox ends selection mode.
        list().toggleSelection(screen->model()->party(0).id.value());
        // Selecting a card brings up the selection bar; the events are handled first so that the
        // checkbox is clicked where it then stands.
        settleEvents();
        clickCard(0, &PartyCardGeometry::checkbox);
        QVERIFY(!list().state().isSelectionMode);
        QVERIFY(!bar->isVisible());
        QVERIFY(settleNetwork());
    }

    void bulkDeleteWithOneFailure()
    {
        showScreen();
        searchFor(QStringLiteral("Bulk 00"));
        QCOMPARE(shownNames(*screen).size(), 9);
        for (int row : {0, 1, 2})
            list().toggleSelection(screen->model()->party(row).id.value());
        // Kept before the deletion, as rows change afterwards. It is the middle one of the three,
        // so the test also shows that a refusal does not stop the one after it.
        const QString failing = screen->model()->party(1).id.value();
        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/customer/") + failing, 409,
                                                        R"({"message":"Customer has invoices"})", "DELETE",
                                                        "application/json")));
        // The answer is laid ready before the click, standing in for the user's yes in the
        // confirmation.
        ConfirmDialog::setNextAnswer(true);
        screen->findChild<QPushButton*>(QStringLiteral("customerBulkDelete"))->click();
        QVERIFY(settleNetwork());
        QCOMPARE(toasts().last(), QStringLiteral("Successfully deleted 2 of 3 customer(s)."));
        QCOMPARE(AppNotification::active().last()->type(), AppNotificationType::Warning);
        QVERIFY(!list().state().isSelectionMode);
        QVERIFY(list().state().selectedIds.isEmpty());
        // The search still holds after the reload: 9 matches less the 2 deleted.
        QCOMPARE(shownNames(*screen).size(), 7); // page 1 again, without the two
        QVERIFY(shownNames(*screen).contains(QStringLiteral("Bulk 002")));
    }

    void singleDeleteAndItsFailure()
    {
        const QString id = rig.addCustomer({{"name", "Zed Removable"}, {"phoneNumber", "9000000009"}});
        showScreen();
        searchFor(QStringLiteral("Zed"));
        QCOMPARE(shownNames(*screen), QStringList{"Zed Removable"});

        QVERIFY(rig.server.addFault(ServerFault::answer(QStringLiteral("/api/customer/") + id, 409,
                                                        R"({"message":"Customer has invoices"})", "DELETE",
                                                        "application/json")));
        ConfirmDialog::setNextAnswer(true);
        menuEntry(0, QStringLiteral("Delete"))->trigger();
        QVERIFY(settleNetwork());
        QCOMPARE(toasts().last(), QStringLiteral("Error: Customer has invoices"));
        // The refused customer keeps its card; it leaves the list only after the server has
        // deleted it.
        QCOMPARE(shownNames(*screen), QStringList{"Zed Removable"});

        // Declined: nothing is deleted, and the last failure is not said again.
        const QStringList shown = toasts();
        ConfirmDialog::setNextAnswer(false);
        menuEntry(0, QStringLiteral("Delete"))->trigger();
        QVERIFY(settleNetwork());
        // Asks the server and not the list, so a deletion sent in spite of the "no" would be
        // noticed.
        QCOMPARE(rig.customer(id)["name"].get<std::string>(), std::string("Zed Removable"));
        QCOMPARE(toasts(), shown);

        // The fault answered one request and is used up, so the same deletion now goes through.
        ConfirmDialog::setNextAnswer(true);
        menuEntry(0, QStringLiteral("Delete"))->trigger();
        QVERIFY(settleNetwork());
        QCOMPARE(toasts().last(), QStringLiteral("\"Zed Removable\" deleted"));
        QVERIFY(shownNames(*screen).isEmpty());
    }

    void menuOpensEditAndLedger()
    {
        showScreen();
        searchFor(QStringLiteral("Ravi"));
        // The row is looked up by name, so the test does not rely on being the only match for
        // "Ravi".
        const int row = rowOf(QStringLiteral("Ravi Medicals"));
        QVERIFY(row >= 0);
        menuEntry(row, QStringLiteral("Edit"))->trigger();
        auto* form = shownTopLevel<CustomerFormDialog>(QStringLiteral("customerFormDialog"));
        QVERIFY(form && form->isEditing());
        // Leaves the form without saving, so the customer is unchanged when the ledger is opened.
        form->reject();
        // Shown as "Ledger & Analytics", not with the A underlined for a shortcut.
        QAction* ledgerEntry = menuEntry(row, QStringLiteral("Ledger & Analytics"));
        QVERIFY(ledgerEntry);
        ledgerEntry->trigger();
        PageWindow* page = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<PageWindow*>(w); p && p->isVisible())
                    page = p;
        QVERIFY(page);
        // The cast gives null if the page window holds some other screen, and the check below then
        // fails.
        auto* ledger = qobject_cast<CustomerLedgerScreen*>(page->screen());
        QVERIFY(ledger);
        QCOMPARE(ledger->title()->text(), QStringLiteral("Ravi Medicals - Ledger & Analytics"));
        page->close();
        // Lets the ledger's requests finish here, before cleanup changes the shared list.
        QVERIFY(settleNetwork());
    }
};

QTEST_MAIN(TestCustomerScreen)
#include "tst_customer_screen.moc"
