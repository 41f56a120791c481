/*
 * Opens the billing screen for a new sale or on an invoice's JSON, works its buttons and popups,
 * and compares the screen, the notifier's state and the server's records. An edit uses the same
 * notifier as the ordinary sale, so several tests check that a page opened on an invoice leaves an
 * empty bill behind, however it ends. Popups open without blocking the click that opens them, and
 * are then found by name among the top-level windows. Toasts belong to the application and can
 * outlast a test, so init() removes them and lastToast() sees what the current test raised.
 */
#include "../billing_rig.h"

#include "core/widgets/app_notification.h"
#include "features/billing/screens/billing_screen.h"
#include "features/billing/widgets/add_customer_dialog.h"
#include "features/billing/widgets/backdate_picker.h"
#include "features/billing/widgets/billing_customer_area.h"
#include "features/billing/widgets/billing_cart_item_widget.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "support/widget_fit.h"
#include "support/settle.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::saveGrab;

// The desktop counter around the sale itself: editing a past invoice, the bill's date, and the customer
// area's popups, against the stand-in server.
class BillingScreenEditTest : public QObject {
    Q_OBJECT

    static BillingScreen::Deps deps(BillingRig& rig) { return {*rig.notifier, *rig.billing, *rig.db, {}, std::nullopt}; }

    // Throws because a QVERIFY in here would return from this helper alone, and the test would go
    // on with a screen that is not shown.
    static void showScreen(BillingScreen& screen)
    {
        screen.resize(1280, 800);
        if (!showActive(screen))
            throw std::runtime_error("screen not shown");
    }

    static std::unique_ptr<BillingScreen> open(BillingRig& rig)
    {
        auto screen = std::make_unique<BillingScreen>(deps(rig));
        showScreen(*screen);
        return screen;
    }

    // Passing the invoice is what makes the page an edit. Its contents are loaded after this
    // returns, so callers wait for the cart or the invoice id before going on; one test closes the
    // page during that time on purpose.
    static std::unique_ptr<BillingScreen> openEdit(BillingRig& rig, const json& invoice)
    {
        auto screen = std::make_unique<BillingScreen>(deps(rig), invoice);
        showScreen(*screen);
        return screen;
    }

    // The window's snack bar while it shows, or null.
    static SnackBar* snackBar(QWidget* in)
    {
        // The bar is a direct child of the window, so the search does not go deeper. A bar that
        // exists but is hidden counts as none, so callers can wait for it to show.
        auto* bar = in->window()->findChild<SnackBar*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
        return bar && bar->isVisible() ? bar : nullptr;
    }

    static QPushButton* button(QWidget* in, const char* name) { return in->findChild<QPushButton*>(QLatin1String(name)); }

    // The message of the newest toast on screen with this type, or empty.
    static QString lastToast(AppNotificationType type, std::optional<QString> title = std::nullopt)
    {
        // The newest card is last in the list, so the search runs backwards. Cards on their way
        // out are still listed and are skipped, or an old message could pass for a new one.
        // Without a title any title matches; with one it has to be equal.
        const auto cards = AppNotification::active();
        for (auto it = cards.crbegin(); it != cards.crend(); ++it)
            if ((*it)->type() == type && !(*it)->isDismissing() && (!title || (*it)->title() == title))
                return (*it)->message();
        return {};
    }

    // The cards are deleted and not dismissed, since a dismissed card can stay in the list for a
    // while.
    static void clearToasts()
    {
        for (AppNotificationCard* card : AppNotification::active())
            delete card;
    }

    // Gives the first match with its whole record, credit figures included. A failed search and an
    // empty one both throw, so a test does not carry on with a blank customer.
    static Customer customerNamed(BillingRig& rig, const QString& name)
    {
        const Result<std::vector<Customer>> found = await(rig.billing->searchCustomers(name));
        if (!found.isSuccess() || found.data().empty())
            throw std::runtime_error("no such customer");
        return found.data().at(0);
    }

    // Makes a past invoice by a real sale: the medicine is found by name, added, given its
    // quantity and checked out. The new line is at the front of the cart, which is why front() is
    // the one changed. The sale also takes the quantity from the stock and leaves one invoice on
    // the server, which later counts have to include.
    static json serverSale(BillingRig& rig, const json& medicine, double quantity)
    {
        rig.add(rig.searchRow(QString::fromStdString(medicine["name"].get<std::string>())));
        rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, quantity);
        const std::optional<json> invoice = rig.checkout();
        if (!invoice)
            throw std::runtime_error("sale not made");
        return *invoice;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one.
    void init() { clearToasts(); }

    void newSaleScreenIsNotAnEdit()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        auto screen = open(rig);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("billingTitle"))->text(), QStringLiteral("Billing"));
        QVERIFY(!button(screen.get(), "backToInvoiceButton")->isVisible());
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        screen->close();
        // Neither closing nor destroying a new-sale page may touch the bill, since the state
        // belongs to the notifier and a page opened later goes on with it. Edit pages do the
        // opposite.
        screen.reset();
        QCOMPARE(rig.notifier->state().cart.size(), std::size_t(1)); // the tab's sale stays
    }

    void editLoadsTheInvoiceAndAsksBeforeDiscarding()
    {
        BillingRig rig;
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        const json invoice = serverSale(rig, amoxy, 3);
        rig.notifier->setCustomInvoiceNumber(QStringLiteral("left over")); // a bill in progress elsewhere

        auto screen = openEdit(rig, invoice);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("billingTitle"))->text(), QStringLiteral("Edit Invoice"));
        QPushButton* back = button(screen.get(), "backToInvoiceButton");
        QVERIFY(back->isVisible());
        QCOMPARE(back->toolTip(), QStringLiteral("Back to Invoice"));
        QTRY_COMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        QCOMPARE(rig.notifier->state().editingInvoiceId, readOptString(invoice, "id"));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 3.0);
        // The invoice's own number has to replace the one left over from the other bill; otherwise
        // saving would put a foreign number on this invoice.
        QTRY_COMPARE(screen->findChild<QLineEdit*>(QStringLiteral("invoiceNumberField"))->text(),
                     readString(invoice, "invoiceNumber"));
        QTRY_COMPARE(screen->findChildren<BillingCartItemWidget*>().size(), 1);
        saveGrab(screen.get(), QStringLiteral("billing_edit"));

        // back with lines: asked; Cancel keeps everything
        QSignalSpy closed(screen.get(), &BillingScreen::pageClosed);
        back->click();
        QDialog* ask = shownTopLevel<QDialog>(QStringLiteral("discardChangesDialog"));
        QVERIFY(ask);
        QCOMPARE(ask->findChild<QLabel*>(QStringLiteral("discardChangesText"))->text(),
                 QStringLiteral("You have unsaved changes. Are you sure you want to go back?"));
        button(ask, "discardCancel")->click();
        // The question closes some time after the click, and it has to be gone before the second
        // round looks for a dialog of the same name.
        QTRY_VERIFY(!shownTopLevel<QDialog>(QStringLiteral("discardChangesDialog")));
        QVERIFY(screen->isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(rig.notifier->state().cart.size(), std::size_t(1));

        // Discard: the page closes with no result and leaves a fresh bill behind
        back->click();
        QVERIFY(shownTopLevel<QDialog>(QStringLiteral("discardChangesDialog")));
        button(shownTopLevel<QDialog>(QStringLiteral("discardChangesDialog")), "discardConfirm")->click();
        QCOMPARE(closed.count(), 1);
        // The signal's argument tells the opener whether the invoice was saved: false here, true
        // after a saved edit.
        QCOMPARE(closed.at(0).at(0).toBool(), false);
        QVERIFY(!screen->isVisible());
        QVERIFY(rig.notifier->state().cart.empty());
        QVERIFY(!rig.notifier->state().editingInvoiceId);
        // The number set before the edit is not brought back either. Leaving an edit gives a blank
        // bill, not the one that was in progress before.
        QVERIFY(!rig.notifier->state().customInvoiceNumber);
        // The single invoice is the one serverSale() made.
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 1); // nothing sent
    }

    void backFromAnEmptyEditClosesAtOnce()
    {
        BillingRig rig;
        auto screen = openEdit(rig, json{{"id", "inv-empty"}, {"invoiceNumber", "INV-7"}, {"items", json::array()}});
        // The cart is empty before and after loading, so its size would say nothing; the invoice
        // id is what shows that the edit has begun.
        QTRY_COMPARE(rig.notifier->state().editingInvoiceId, std::optional<QString>(QStringLiteral("inv-empty")));
        QSignalSpy closed(screen.get(), &BillingScreen::pageClosed);
        button(screen.get(), "backToInvoiceButton")->click();
        QCOMPARE(closed.count(), 1);
        // With no lines there is nothing to lose, so the page closes on the click itself and no
        // question appears.
        QVERIFY(!shownTopLevel<QDialog>(QStringLiteral("discardChangesDialog")));
        QVERIFY(!rig.notifier->state().editingInvoiceId);
    }

    // Here neither the back arrow nor close() is used, so destroying the page has to reset the
    // bill by itself. Otherwise the next ordinary sale would begin with the old invoice's lines
    // and overwrite that invoice.
    void closingAnEditByAnyWayResetsTheBill()
    {
        BillingRig rig;
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        const json invoice = serverSale(rig, amoxy, 2);
        auto screen = openEdit(rig, invoice);
        QTRY_COMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        screen.reset(); // the opener drops the page without the back arrow
        QVERIFY(rig.notifier->state().cart.empty());
        QVERIFY(!rig.notifier->state().editingInvoiceId);
    }

    void closedWhileLoadingLeavesNoEditBehind()
    {
        BillingRig rig;
        json items = json::array();
        // Each line names a medicine that was added just before, so the lines are valid and would
        // end up in the cart if the loading ran to its end.
        for (const char* name : {"Amoxyclav 625", "Cetzine 10", "Dolo 650"}) {
            const json medicine = rig.addMedicine(QString::fromLatin1(name), 50);
            items.push_back({{"drugId", medicine["id"]}, {"medicineName", name}, {"quantity", 1}, {"unitPrice", 10.0},
                             {"mrp", 12.0}, {"gstPercent", 12.0}, {"batchNumber", "B42"}, {"saleUnit", "Strip"}});
        }
        auto screen = openEdit(rig, json{{"id", "inv-slow"}, {"invoiceNumber", "INV-9"}, {"items", items}});
        screen->close(); // before the lines are in
        // Loading that went on after the close would put its lines into the shared notifier.
        // Letting pending events run gives it the chance to do so, so the checks below do not pass
        // merely by being early.
        kelvora::testing::settleEvents();
        QVERIFY(rig.notifier->state().cart.empty());
        QVERIFY(!rig.notifier->state().editingInvoiceId);
    }

    void savedEditClosesThePageWithTrue()
    {
        BillingRig rig;
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        const json invoice = serverSale(rig, amoxy, 2);
        // The sale took 2 of the 100 strips, so the edit starts from 98 on hand.
        QCOMPARE(rig.localStock(idOf(amoxy)), 98.0);
        auto screen = openEdit(rig, invoice);
        QTRY_COMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        QVERIFY(rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 5));

        QSignalSpy closed(screen.get(), &BillingScreen::pageClosed);
        // The list keeps snack bars shown earlier, so the test compares with the count before
        // saving and not with 1. It is read from this list because the page is closed by the time
        // the message matters.
        const qsizetype snacks = AppNotification::shownSnackBars().size();
        screen->summary()->checkoutButton()->setFocus();
        QTest::keyClick(screen->summary()->checkoutButton(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(closed.count() == 1, 15000);
        // A saved edit closes with true, and the success dialog of a new sale does not appear:
        // there is no next sale to start from this page.
        QCOMPARE(closed.at(0).at(0).toBool(), true);
        QVERIFY(!screen->isVisible());
        QVERIFY(!shownTopLevel<QDialog>(QStringLiteral("checkoutSuccessDialog")));
        QCOMPARE(AppNotification::shownSnackBars().size(), snacks + 1);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Invoice updated successfully!"));
        // the invoice was replaced, not sold again
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 1);
        QVERIFY(!rig.notifier->state().editingInvoiceId);
        QVERIFY(rig.notifier->state().cart.empty());
    }

    void backdatePicksTheBillsDate()
    {
        BillingRig rig;
        auto screen = open(rig);
        // A day below 13 with a different month makes the order visible: 5 March is written
        // 5/3/2025, day first and without leading zeros.
        rig.notifier->setInvoiceDate(QDateTime(QDate(2025, 3, 5), QTime(10, 30)));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("invoiceDate"))->text(), QStringLiteral("5/3/2025"));
        QPushButton* calendarButton = button(screen.get(), "backdateButton");
        QCOMPARE(calendarButton->toolTip(), QStringLiteral("Backdate Invoice"));

        // cancel changes nothing
        calendarButton->click();
        auto* picker = shownTopLevel<BackdatePicker>(QStringLiteral("backdatePicker"));
        QVERIFY(picker);
        // The picker starts on the bill's own date and not on today, so opening it and pressing OK
        // would leave the date alone.
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2025, 3, 5));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate::currentDate());
        // Another day is chosen before cancelling, so that there is a change to throw away;
        // cancelling an untouched picker would prove nothing.
        picker->calendar()->setSelectedDate(QDate(2024, 12, 31));
        button(picker, "backdateCancel")->click();
        QTRY_VERIFY(!shownTopLevel<QDialog>(QStringLiteral("backdatePicker")));
        QCOMPARE(rig.notifier->state().invoiceDate.date(), QDate(2025, 3, 5));

        // a picked day becomes the bill's; days outside 2000..today cannot be picked
        calendarButton->click();
        picker = shownTopLevel<BackdatePicker>(QStringLiteral("backdatePicker"));
        picker->calendar()->setSelectedDate(QDate(1999, 6, 1));
        // QCalendarWidget moves a date outside its range to the nearest end, so 1 June 1999
        // becomes 1 January 2000.
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2000, 1, 1));
        picker->calendar()->setSelectedDate(QDate(2024, 12, 31));
        button(picker, "backdateOk")->click();
        QCOMPARE(rig.notifier->state().invoiceDate.date(), QDate(2024, 12, 31));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("invoiceDate"))->text(), QStringLiteral("31/12/2024"));
    }

    void addCustomerOnTheSpot()
    {
        BillingRig rig;
        auto screen = open(rig);
        QPushButton* add = button(screen.get(), "addCustomerButton");
        QCOMPARE(add->toolTip(), QStringLiteral("Add New Customer"));
        add->click();
        auto* popup = shownTopLevel<AddCustomerDialog>(QStringLiteral("addCustomerDialog"));
        QVERIFY(popup);
        // The counts start from zero here, so the check for no POST below covers what the popup
        // sends and nothing from setting up.
        rig.server.clearRequestCounts();

        // a name without a phone: refused here, nothing sent, the popup stays
        QTest::keyClicks(popup->nameField(), QStringLiteral("Meena Iyer"));
        popup->saveButton()->click();
        QCOMPARE(lastToast(AppNotificationType::Warning), QStringLiteral("Name and Phone are required."));
        QVERIFY(popup->isVisible());
        // The missing phone is noticed before any request is made, so no customer can have been
        // created.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("POST")), 0);

        // blanks count as text here; the server refuses them and its message shows, the inputs stay
        popup->nameField()->setText(QStringLiteral("   "));
        QTest::keyClicks(popup->phoneField(), QStringLiteral("9000000009"));
        popup->saveButton()->click();
        QVERIFY(!popup->saveButton()->isEnabled()); // one request at a time
        // The answer comes later. Checking the button first matters, because once events run the
        // request may be over and Save enabled again.
        QTRY_VERIFY(!lastToast(AppNotificationType::Error, QStringLiteral("Error")).isEmpty());
        QCOMPARE(lastToast(AppNotificationType::Error, QStringLiteral("Error")), QStringLiteral("Name is required"));
        QVERIFY(popup->isVisible());
        // A refusal has to give the button back, or the user could not correct the name and try
        // again with the phone number already typed.
        QVERIFY(popup->saveButton()->isEnabled());
        QCOMPARE(popup->phoneField()->text(), QStringLiteral("9000000009"));
        QVERIFY(!rig.notifier->state().selectedCustomer);

        // saved: the server's customer is the bill's, without an address
        popup->nameField()->setText(QStringLiteral("Meena Iyer"));
        popup->saveButton()->click();
        QTRY_VERIFY(!shownTopLevel<QDialog>(QStringLiteral("addCustomerDialog")));
        QVERIFY(rig.notifier->state().selectedCustomer);
        // This reference points into the notifier's state, so it holds as long as nothing changes
        // the customer; the checks after it just read.
        const Customer& chosen = *rig.notifier->state().selectedCustomer;
        QCOMPARE(chosen.name, std::optional<QString>(QStringLiteral("Meena Iyer")));
        // The form has no id, so having one shows that the bill took the customer the server sent
        // back and not a copy of the inputs.
        QVERIFY(chosen.id);
        QVERIFY(!chosen.address);
        QCOMPARE(lastToast(AppNotificationType::Success), QStringLiteral("Customer created!"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("selectedCustomerName"))->text(), QStringLiteral("Meena Iyer"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("selectedCustomerDetails"))->text(),
                 QStringLiteral("Phone: 9000000009"));
    }

    void customerSearchByKeysAndTapOutside()
    {
        BillingRig rig;
        auto screen = open(rig);
        QLineEdit* field = screen->customerSearchField();
        QCOMPARE(field->placeholderText(), QStringLiteral("Search Customer by name or phone..."));
        auto* results = screen->findChild<QListWidget*>(QStringLiteral("customerResults"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Kiran"));
        QTRY_COMPARE(results->count(), 1);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("customerResultRow"))->text().contains(QStringLiteral("Phone: 9810000003")));

        // a tap outside the field and its list takes the focus and empties both
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("emptyCart")), Qt::LeftButton);
        QVERIFY(field->text().isEmpty());
        // The list has to close as well as the field being emptied, or it would stay open over the
        // counter with no text behind it.
        QVERIFY(!results->isVisible());
        QVERIFY(!field->hasFocus());

        // arrow down and Enter choose, with the credit check: 50 of 500 left warns
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Kiran"));
        QTRY_COMPARE(results->count(), 1);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(rig.notifier->state().selectedCustomer);
        // The record has a limit of 500 with 450 outstanding, so 50 is left. That is a warning and
        // not a refusal: the customer has already been chosen when the toast shows.
        QCOMPARE(lastToast(AppNotificationType::Warning, QStringLiteral("Credit Limit Warning")),
                 QStringLiteral("Kiran Rao has ₹50 remaining of ₹500 limit."));
        // With the customer settled, the focus goes on to the medicine search, so the next keys
        // typed look for a medicine.
        QCOMPARE(QApplication::focusWidget(), screen->searchField());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("selectedCustomerDetails"))->text(), QStringLiteral("Phone: 9810000003"));
        QPushButton* remove = button(screen.get(), "clearCustomerButton");
        QCOMPARE(remove->toolTip(), QStringLiteral("Remove Customer"));
        remove->click();
        QVERIFY(!rig.notifier->state().selectedCustomer);
        QVERIFY(field->isVisible());
        // The field was hidden while a customer was chosen. It must come back empty, without the
        // Kiran that led to the last choice.
        QVERIFY(field->text().isEmpty());
    }

    void prescriptionsAttachToTheBill()
    {
        BillingRig rig;
        auto screen = open(rig);
        QStringList picks{QString(), rig.dir.filePath(QStringLiteral("rx1.jpg")), rig.dir.filePath(QStringLiteral("rx2.jpg"))};
        // The picker is replaced by a list of prepared answers, so no file dialog opens. Each
        // click takes the first entry away, so the list needs one entry per click; the empty one
        // stands for a cancelled choice.
        screen->setImagePicker([&picks] { return picks.takeFirst(); });
        rig.notifier->setCustomer(customerNamed(rig, QStringLiteral("Asha")));
        const QString customerId = rig.notifier->state().selectedCustomer->id.value_or(QString());
        QPushButton* rx = button(screen.get(), "prescriptionButton");
        // The button shows once the bill has a customer, whose id each prescription is stored
        // under.
        QTRY_VERIFY(rx->isVisible());
        QCOMPARE(rx->text(), QStringLiteral("Add Prescription"));

        rx->click(); // nothing chosen
        // Pending events run first, so a prescription attached late would still be caught by the
        // next check.
        kelvora::testing::settleEvents();
        QVERIFY(rig.notifier->state().prescriptionIds.isEmpty());
        QCOMPARE(lastToast(AppNotificationType::Success), QString());

        rx->click();
        QTRY_COMPARE(rx->text(), QStringLiteral("1 Attached"));
        QCOMPARE(lastToast(AppNotificationType::Success), QStringLiteral("Prescription attached ✓"));
        rx->click();
        QTRY_COMPARE(rx->text(), QStringLiteral("2 Attached"));
        const QStringList ids = rig.notifier->state().prescriptionIds;
        QCOMPARE(ids.size(), 2);
        // The bill keeps ids alone. Each must lead to a row in the local database, with the same
        // customer and with the status pending.
        for (int i = 0; i < 2; ++i) {
            const auto row = await(rig.db->getPrescription(ids[i]));
            QVERIFY(row);
            QCOMPARE(row->value(QStringLiteral("customerId")).toString(), customerId);
            QCOMPARE(row->value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        }
    }

    void creditWarningsWhenChoosingACustomer_data()
    {
        // The outstanding amount is what varies; the limit stays at 500. 450 leaves 50 and warns,
        // 400 leaves 100 and says nothing, and 650 is 150 over and opens the dialog without a
        // toast.
        QTest::addColumn<double>("outstanding");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("dialogOpens");
        QTest::newRow("50 of 500 left") << 450.0 << QStringLiteral("Kiran Rao has ₹50 remaining of ₹500 limit.") << false;
        QTest::newRow("100 left: nothing") << 400.0 << QString() << false;
        QTest::newRow("over") << 650.0 << QString() << true;
    }
    void creditWarningsWhenChoosingACustomer()
    {
        QFETCH(double, outstanding);
        QFETCH(QString, warning);
        QFETCH(bool, dialogOpens);
        BillingRig rig;
        auto screen = open(rig);
        // The record is changed in this copy and handed straight to the customer area, so the
        // server's customer stays as it was and no search is needed.
        Customer kiran = customerNamed(rig, QStringLiteral("Kiran"));
        kiran.outstandingAmount = outstanding;
        // The blanks and the line break show where a name is tidied: the dialog writes Kiran Rao,
        // while the toast repeats the name as it is stored.
        kiran.name = QStringLiteral("  Kiran \n Rao ");
        screen->customerArea()->selectCustomer(kiran);
        QVERIFY(rig.notifier->state().selectedCustomer); // chosen in every case
        QCOMPARE(QApplication::focusWidget(), screen->searchField());
        // The expected text in the table begins with the tidy name, nine characters long. Cutting
        // those off and putting the stored name in front gives what the toast should say.
        if (warning.isEmpty()) {
            QCOMPARE(lastToast(AppNotificationType::Warning), QString());
        } else {
            // the toast shows the name as the customer record has it
            QCOMPARE(lastToast(AppNotificationType::Warning, QStringLiteral("Credit Limit Warning")),
                     QStringLiteral("  Kiran \n Rao ") + warning.mid(9));
        }
        QDialog* limit = shownTopLevel<QDialog>(QStringLiteral("creditLimitDialog"));
        QCOMPARE(limit != nullptr, dialogOpens);
        // In the rows without a dialog the test is done here; the checks below would use a null
        // pointer.
        if (!limit)
            return;
        QCOMPARE(limit->findChild<QLabel*>(QStringLiteral("creditLimitText"))->text(),
                 QStringLiteral("Cannot create invoice for Kiran Rao because their outstanding balance exceeds the "
                                "allowed limit."));
        QCOMPARE(limit->findChild<QLabel*>(QStringLiteral("creditLimitAmount"))->text(), QStringLiteral("₹500.00"));
        QCOMPARE(limit->findChild<QLabel*>(QStringLiteral("creditOutstandingAmount"))->text(), QStringLiteral("₹650.00"));
        // 500 less 650 is 150 below zero. The amount keeps its minus sign and is shown in red, not
        // cut to 0.
        QLabel* remaining = limit->findChild<QLabel*>(QStringLiteral("creditRemainingAmount"));
        QCOMPARE(remaining->text(), QStringLiteral("₹-150.00"));
        QVERIFY(remaining->styleSheet().contains(QStringLiteral("#DC2626")));
        button(limit, "creditUnderstood")->click();
        QTRY_VERIFY(!shownTopLevel<QDialog>(QStringLiteral("creditLimitDialog")));
        // Closing the dialog just takes note of the warning. The customer stays on the bill,
        // unlike with the Remove Customer button.
        QVERIFY(rig.notifier->state().selectedCustomer);
    }

    void creditRefusalAtCheckoutOpensTheDialog()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        auto screen = open(rig);
        rig.notifier->setCustomer(customerNamed(rig, QStringLiteral("Kiran"))); // 500 limit, 450 outstanding
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        // 10 strips at 10 come to at least 100 against the 50 still left, so the credit sale has
        // to be refused. Choosing this customer alone would not open the dialog.
        rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, 10);
        rig.notifier->setPaymentMode(QStringLiteral("Credit"));
        QTRY_VERIFY(screen->summary()->checkoutButton()->isEnabled());
        screen->summary()->checkoutButton()->click();

        QTRY_VERIFY(shownTopLevel<QDialog>(QStringLiteral("creditLimitDialog")));
        QDialog* limit = shownTopLevel<QDialog>(QStringLiteral("creditLimitDialog"));
        // The dialog shows the account as it stands, without the refused sale: 450 outstanding and
        // 50 left, which is above zero and therefore green.
        QCOMPARE(limit->findChild<QLabel*>(QStringLiteral("creditOutstandingAmount"))->text(), QStringLiteral("₹450.00"));
        QVERIFY(limit->findChild<QLabel*>(QStringLiteral("creditRemainingAmount"))->styleSheet().contains(QStringLiteral("#059669")));
        QVERIFY(!snackBar(screen.get())); // the dialog says it all
        // The dialog has reported the error, so it is cleared from the state and cannot come up
        // again for the next checkout.
        QTRY_VERIFY(!rig.notifier->state().error);
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 0);

        // Remove Customer: the sale goes on without one, the search field is back
        button(limit, "creditRemoveCustomer")->click();
        QTRY_VERIFY(!shownTopLevel<QDialog>(QStringLiteral("creditLimitDialog")));
        QVERIFY(!rig.notifier->state().selectedCustomer);
        QVERIFY(screen->customerSearchField()->isVisible());
        // Removing the customer must not cost the cashier the lines already rung up.
        QCOMPARE(rig.notifier->state().cart.size(), std::size_t(1));

        // any other refusal of checkout is noted by the panel
        rig.addMedicine(QStringLiteral("Alprax 0.5"), 20, QStringLiteral("H1"));
        // An H1 medicine needs a customer, and the one on the bill was removed just above, so this
        // checkout is refused for a reason other than credit. Such a refusal has to end in the
        // snack bar and not in the credit dialog.
        rig.add(rig.searchRow(QStringLiteral("Alprax")));
        screen->summary()->checkoutButton()->click();
        QTRY_VERIFY(snackBar(screen.get()));
        QVERIFY(snackBar(screen.get())->text().startsWith(QStringLiteral("Schedule H1 Drug: A customer must be linked")));
        // only the orange bar with its information mark: no box to click away
        QCOMPARE(snackBar(screen.get())->background(), SnackColors::orange);
        QVERIFY(snackBar(screen.get())->hasInfoIcon());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!shownTopLevel<QDialog>(QStringLiteral("creditLimitDialog")));
    }
};

QTEST_MAIN(BillingScreenEditTest)
#include "tst_billing_screen_edit.moc"
