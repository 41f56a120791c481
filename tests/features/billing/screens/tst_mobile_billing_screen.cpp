/*
 * Drives the compact billing screen as the editor of an existing invoice, from loading it to
 * leaving, discarding or saving it. A test usually sells something through the rig, opens the
 * screen on the resulting JSON, and then works its widgets by name while checking the notifier's
 * state, the server's invoices and request counts. Pickers and the stock dialog are replaced by
 * scripted answers that a test can change while the screen is open. Loading and saving run
 * asynchronously, so a test first waits for a sign of the loaded state. The end of the screen is
 * seen through a guarded pointer turning null and through the result it signalled.
 */
#include "../billing_rig.h"

#include "features/billing/screens/mobile_billing_screen.h"
#include "features/billing/widgets/billing_cart_item_widget.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "widgets/floating_results_list.h"
#include "support/widget_fit.h"
#include "support/settle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::saveGrab;

namespace {

// Throws with the missing name instead of returning null, so calls can be chained without a check.
// A null parent ends in the same error, which covers a dialog that is not shown.
template <typename T> T* child(QWidget* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        throw std::runtime_error(("no " + name).toStdString());
    return found;
}

// The compact screen over a billing rig, with the platform's pickers and the stock dialog scripted.
struct Counter {
    BillingRig rig;
    // The screen gets this through a callback and not as a value, so a test can switch it while
    // the screen is open; the next search then sees the change.
    bool showMaster = false;
    std::vector<json> stockDialogs;          // what the quick stock update was opened with
    // Left empty, it stands for a dialog closed without saving. A value stays in place and answers
    // later openings too, until a test changes it.
    std::optional<json> stockAnswer;         // what it gives back
    // Returned by the scripted file picker as it is; while unset it plays a picker that was
    // cancelled.
    QString pickedFile;
    // Turns null when the screen is deleted, which is how the tests recognise that it has closed
    // itself.
    QPointer<MobileBillingScreen> screen;
    // Kept apart from the screen so that the recorded result can still be read after the screen is
    // gone.
    std::unique_ptr<QSignalSpy> finished;

    // The callbacks capture this Counter, so it must outlive the screen and stay at the same
    // address.
    MobileBillingScreen::Deps deps()
    {
        return MobileBillingScreen::Deps{
            *rig.notifier,
            *rig.billing,
            *rig.db,
            [this] { return showMaster; },
            [this]() -> QCoro::Task<void> { co_await rig.sync->forceInventorySync(); },
            std::nullopt,
            [this](QWidget*, json medicine) -> QCoro::Task<std::optional<json>> {
                // The opening is recorded before the answer is given, so it counts even when the
                // dialog is closed without saving. The stored row also lets a test build its
                // answer from what the screen passed in.
                stockDialogs.push_back(medicine);
                co_return stockAnswer;
            },
            [this](QWidget*) { return pickedFile; }};
    }

    // Opens the screen on the invoice and returns once it is shown and active, which the keyboard
    // tests need for focus. The invoice may still be loading at that point, so callers wait for
    // the cart or another loaded value.
    MobileBillingScreen* open(const json& invoice, int width = 700)
    {
        screen = new MobileBillingScreen(deps(), invoice);
        // Connected before the screen is shown, so no closing signal can be missed.
        finished = std::make_unique<QSignalSpy>(screen.data(), &MobileBillingScreen::pageClosed);
        screen->resize(width, 900);
        if (!showActive(*screen))
            throw std::runtime_error("screen not shown");
        return screen;
    }

    // The screen works on objects from the rig, so it has to go first; the body of the destructor
    // runs before the members are destroyed. If the screen has already closed itself, the pointer
    // is null and the delete does nothing.
    ~Counter() { delete screen.data(); }

    FloatingResultsList* medicines() { return child<FloatingResultsList>(screen, QStringLiteral("medicineResults")); }
    FloatingResultsList* customers() { return child<FloatingResultsList>(screen, QStringLiteral("customerResults")); }
    // The window's snack bar, made by the first message.
    QLabel* snack() { return screen->findChild<QLabel*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly); }
    bool snackShown() { return snack() && snack()->isVisible(); }
    // Gives the last text even when the bar is hidden, so an old message can still be returned.
    // Use snackShown() to learn whether anything is on display.
    QString snackText() { return snack() ? snack()->text() : QString(); }
    // Hides an earlier message so that the next snackShown() can be true only for a new one.
    void hideSnack()
    {
        if (snack())
            snack()->hide();
    }

    // A sale of `quantity` strips of each medicine, checked out on the server: the invoice to edit.
    json soldInvoice(const QList<QPair<QString, double>>& lines)
    {
        // The quantity is set on the front line right after the add, so this relies on a new
        // medicine taking the front of the cart. A refused quantity throws, as the invoice would
        // not be the one the test asked for.
        for (const auto& [name, quantity] : lines) {
            rig.add(rig.searchRow(name));
            if (!rig.notifier->updateItemQuantity(rig.notifier->state().cart.front().id, quantity))
                throw std::runtime_error("quantity refused");
        }
        const auto sold = rig.checkout();
        if (!sold)
            throw std::runtime_error("sale not made");
        return *sold;
    }

    // Adds up the medicine's lines in base units, so that lines sold in different units can be
    // compared; 0 if the cart has none.
    double held(const QString& medicineId) const
    {
        double units = 0;
        for (const BillingItemDto& line : rig.notifier->state().cart)
            if (line.medicineId == medicineId)
                units += line.baseQuantityEquivalent();
        return units;
    }

    // True when nothing of an edit is left: no lines, no invoice id, no number and no customer.
    // Leaving the screen has to restore this, or the next bill would start with remains of the
    // edit.
    bool freshBill() const
    {
        const BillingState& s = rig.notifier->state();
        return s.cart.empty() && !s.editingInvoiceId && !s.customInvoiceNumber && !s.selectedCustomer;
    }
};

} // namespace

// Each test builds its own Counter and with it its own rig, so carts and request counts start
// afresh.
class MobileBillingScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First compares the loaded fields with the sale, then presses the back arrow twice: Cancel
    // must change nothing, Discard must close the screen with a false result.
    void editLoadsOnceShownAndLeavingAsksFirst()
    {
        Counter c;
        c.rig.addMedicine(QStringLiteral("Azee 500"), 30);
        const json sold = c.soldInvoice({{QStringLiteral("Azee"), 2}});
        c.rig.notifier->setCustomer(Customer::fromJson(json{{"id", "elsewhere"}})); // a leftover of the tab: replaced by the load
        MobileBillingScreen* screen = c.open(sold);
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        // Without this id a checkout could not be told apart from a new sale; the load has to
        // carry it over from the invoice.
        QCOMPARE(c.rig.notifier->state().editingInvoiceId, std::optional<QString>(idOf(sold)));
        QCOMPARE(child<QLabel>(screen, QStringLiteral("screenTitle"))->text(), QStringLiteral("Edit Invoice"));
        QCOMPARE(child<QLineEdit>(screen, QStringLiteral("invoiceNumberField"))->text(),
                 QString::fromStdString(sold["invoiceNumber"].get<std::string>()));
        // the field's label stays once the number is in it
        QVERIFY(child<QLabel>(screen, QStringLiteral("invoiceNumberLabel"))->isVisible());
        QCOMPARE(child<QLabel>(screen, QStringLiteral("invoiceNumberLabel"))->text(), QStringLiteral("Invoice # (Auto)"));
        QCOMPARE(child<QLabel>(screen, QStringLiteral("totalItems"))->text(), QStringLiteral("Total (1 items)"));
        QCOMPARE(child<QLabel>(screen, QStringLiteral("bottomGrandTotal"))->text(),
                 QStringLiteral("₹") + QString::number(c.rig.notifier->state().grandTotal, 'f', 2));
        QVERIFY(screen->checkoutButton()->isEnabled());
        const QDate today = QDate::currentDate();
        // Day and month are written without leading zeros, so the fifth of March starts with 5/3.
        QCOMPARE(child<QLabel>(screen, QStringLiteral("invoiceDate"))->text(),
                 QStringLiteral("%1/%2/%3").arg(today.day()).arg(today.month()).arg(today.year()));

        // the back arrow with lines asks; Cancel keeps everything
        child<QPushButton>(screen, QStringLiteral("backButton"))->click();
        QTRY_VERIFY(shownTopLevel(QStringLiteral("discardChangesDialog")));
        child<QPushButton>(shownTopLevel(QStringLiteral("discardChangesDialog")), QStringLiteral("discardCancel"))->click();
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("discardChangesDialog")));
        QVERIFY(c.screen);
        QCOMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        // A count of zero shows that the screen did not announce its closing before the question
        // was answered.
        QCOMPARE(c.finished->count(), 0);

        // Discard leaves with no result and a fresh bill behind
        child<QPushButton>(screen, QStringLiteral("backButton"))->click();
        QTRY_VERIFY(shownTopLevel(QStringLiteral("discardChangesDialog")));
        child<QPushButton>(shownTopLevel(QStringLiteral("discardChangesDialog")), QStringLiteral("discardConfirm"))->click();
        QTRY_VERIFY(!c.screen);
        QCOMPARE(c.finished->count(), 1);
        // The first argument of the signal is the result for the caller: false here, true after a
        // saved edit.
        QCOMPARE(c.finished->at(0).at(0).toBool(), false);
        QVERIFY(c.freshBill());
        // The discarded edit has neither removed the sold invoice nor added another.
        QCOMPARE(c.rig.serverInvoices()["total"].get<int>(), 1);
    }

    void anEmptyCartLeavesAtOnce()
    {
        Counter c;
        MobileBillingScreen* screen = c.open(json{{"id", "inv-empty"}, {"invoiceNumber", "INV-9"}, {"items", json::array()}});
        // An invoice without items leaves the cart empty before and after loading, so the number
        // serves as the sign that the load is done.
        QTRY_COMPARE(c.rig.notifier->state().customInvoiceNumber, std::optional<QString>(QStringLiteral("INV-9")));
        QVERIFY(!screen->checkoutButton()->isEnabled());
        QVERIFY(child<QWidget>(screen, QStringLiteral("emptyCart"))->isVisible());
        child<QPushButton>(screen, QStringLiteral("backButton"))->click();
        QTRY_VERIFY(!c.screen);
        // Checked after the screen has gone, when a question would have been on display.
        QVERIFY(!shownTopLevel(QStringLiteral("discardChangesDialog")));
        QCOMPARE(c.finished->count(), 1);
        QVERIFY(c.freshBill());
    }

    // Leaves in the gap between the reset of the state and the arrival of the lines, then lets the
    // load finish and checks that it no longer writes to the bill.
    void leftWhileTheInvoiceLoadsLeavesNoEditBehind()
    {
        Counter c;
        const json azee = c.rig.addMedicine(QStringLiteral("Azee 500"), 300);
        // many lines: each is looked up in the local inventory before the cart is set
        json items = json::array();
        // One strip per line makes 100 in all, well within the stock of 300, so the stock does not
        // get in the way of loading.
        for (int i = 0; i < 100; ++i)
            items.push_back(json{{"drugId", ss(idOf(azee))}, {"medicineName", "Azee 500"}, {"quantity", 1}, {"unitPrice", 10.0}});
        // Serves as a marker: the load starts by replacing the state, so the moment this customer
        // disappears tells that it is under way.
        c.rig.notifier->setCustomer(Customer::fromJson(json{{"id", "marker"}}));
        // Built here and not by open(), so the loop below can follow the load from its start. The
        // closing signal is not recorded, therefore c.finished stays null and must not be used in
        // this test.
        auto* screen = new MobileBillingScreen(c.deps(), json{{"id", "inv-slow"}, {"items", items}});
        c.screen = screen;
        screen->show();
        // the load has begun once it has replaced the state by a fresh one
        QElapsedTimer clock;
        clock.start();
        // Handles events one pass at a time, to stop as soon as the marker is gone and before the
        // lines arrive. The limit of 10 seconds keeps a load that never begins from hanging the
        // run.
        while (c.rig.notifier->state().selectedCustomer && clock.elapsed() < 10000)
            QCoreApplication::processEvents();
        // The lines must still be missing here; with a filled cart the back arrow would ask first.
        QVERIFY(c.rig.notifier->state().cart.empty());
        child<QPushButton>(screen, QStringLiteral("backButton"))->click(); // an empty cart leaves at once
        QTRY_VERIFY(!c.screen);
        QVERIFY(c.freshBill());
        // the load ends after the screen has gone: it leaves nothing behind
        kelvora::testing::settleEvents();
        // The same check as before the wait: a late result that set the cart or the invoice id
        // would fail it.
        QVERIFY(c.freshBill());
    }

    // Follows the stock through an edit: 30 less the 2 sold leaves 28 locally, and a strip added
    // during the edit brings the displayed figure to 27.
    void medicineSearchByKeyboardCountsOnlyWhatTheEditAdds()
    {
        Counter c;
        const json azee = c.rig.addMedicine(QStringLiteral("Azee 500"), 30);
        const json sold = c.soldInvoice({{QStringLiteral("Azee"), 2}});
        MobileBillingScreen* screen = c.open(sold);
        QTRY_COMPARE(c.held(idOf(azee)), 2.0);
        QLineEdit* field = screen->searchField();
        field->setFocus();

        QTest::keyClicks(field, QStringLiteral("A"));
        kelvora::testing::settleEvents();
        // One letter lists nothing, even after the pending events were handled; the second letter
        // starts the search.
        QVERIFY(!c.medicines()->isVisible());
        QTest::keyClicks(field, QStringLiteral("z"));
        QTRY_VERIFY(c.medicines()->isVisible() && c.medicines()->rowText(0).startsWith(QStringLiteral("Azee 500")));
        // the 2 strips on the invoice are the invoice's own: the local 28 are all there
        QVERIFY2(c.medicines()->rowText(0).contains(QStringLiteral("Stock: 28.0 • Batch: B42 • Exp: 06/28")),
                 qPrintable(c.medicines()->rowText(0)));

        QTest::keyClick(field, Qt::Key_Return); // nothing selected yet
        kelvora::testing::settleEvents();
        // Unlike the search of the counter in the main window, Return on its own adds nothing
        // here; a row has to be selected with Down first.
        QCOMPARE(c.held(idOf(azee)), 2.0);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        // The pick raises the 2 strips of the invoice to 3. The field is then cleared, the list
        // closed and the focus released, as the next checks confirm.
        QTRY_COMPARE(c.held(idOf(azee)), 3.0);
        QCOMPARE(field->text(), QString());
        QVERIFY(!c.medicines()->isVisible());
        QVERIFY(!field->hasFocus());

        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Az"));
        // Of the 3 strips now in the cart, 2 belong to the invoice and were already taken from the
        // local 28, so just 1 is deducted.
        QTRY_VERIFY(c.medicines()->rowText(0).contains(QStringLiteral("Stock: 27.0 ")));
        saveGrab(screen, QStringLiteral("mobile_billing_search"));
        QVERIFY(c.stockDialogs.empty());
    }

    // Picks the same medicine twice, first with the stock dialog closed without an answer and then
    // with a saved stock, to show that the answer decides whether a line is added.
    void aBatchWithoutStockGoesThroughTheStockUpdate()
    {
        Counter c;
        const json nil = c.rig.addMedicine(QStringLiteral("Nilstock 5"), 0);
        MobileBillingScreen* screen = c.open(json{{"id", "inv-1"}, {"items", json::array()}});
        QLineEdit* field = screen->searchField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Nil"));
        QTRY_VERIFY(c.medicines()->rowText(0).contains(QStringLiteral("Stock: 0.0 ")));

        // closed without saving: nothing added, the text and the list stay
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(c.stockDialogs.size(), std::size_t(1));
        QCOMPARE(readString(c.stockDialogs[0], "id"), idOf(nil));
        QCOMPARE(field->text(), QStringLiteral("Nil"));
        QVERIFY(c.medicines()->isVisible());
        QVERIFY(c.rig.notifier->state().cart.empty());

        // saved with a stock of 10: added at once with quantity 1
        json saved = c.stockDialogs[0];
        // The answer is the row the dialog was opened with, changed in its stock alone, so its id
        // and other fields still match the medicine.
        saved["stockQuantity"] = 10.0;
        c.stockAnswer = saved;
        c.medicines()->rowClicked(0);
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        QCOMPARE(c.rig.notifier->state().cart.front().quantity, 1.0);
        // The limit of the new line comes from the saved 10 and not from the 0 the search had
        // shown.
        QCOMPARE(c.rig.notifier->state().cart.front().maxStock, 10.0);
        QCOMPARE(field->text(), QString());
    }

    // The limit of a line being edited is what is left locally plus what the invoice already
    // holds: 3 in stock less 2 sold leaves 1, and 1 + 2 gives 3.
    void aLineAtItsStockLimitRaisesItThroughTheStockUpdate()
    {
        Counter c;
        const json azee = c.rig.addMedicine(QStringLiteral("Azee 500"), 3);
        const json sold = c.soldInvoice({{QStringLiteral("Azee"), 2}}); // 1 left on this computer
        MobileBillingScreen* screen = c.open(sold);
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        QCOMPARE(c.rig.notifier->state().cart.front().maxStock, 3.0);
        auto* line = screen->findChild<BillingCartItemWidget*>();
        QTRY_VERIFY(line);
        // The same button is pressed through the whole test, so the widget of the line has to
        // survive the changes of the cart.
        QPushButton* plus = line->findChild<QPushButton*>(QStringLiteral("linePlus"));
        plus->click(); // 3 of 3
        QCOMPARE(c.rig.notifier->state().cart.front().quantity, 3.0);
        QVERIFY(c.stockDialogs.empty());

        // over the limit: the stock update opens with the local row of the line's medicine
        plus->click();
        QTRY_COMPARE(c.stockDialogs.size(), std::size_t(1));
        QCOMPARE(readString(c.stockDialogs[0], "id"), idOf(azee));
        // The dialog gets the local stock of 1, not the limit of 3 that applies to the line.
        QCOMPARE(jsonDouble(c.stockDialogs[0]["stockQuantity"]), 1.0);
        QCOMPARE(c.rig.notifier->state().cart.front().maxStock, 3.0); // closed without saving

        json saved = c.stockDialogs[0];
        saved["stockQuantity"] = 20.0;
        c.stockAnswer = saved;
        plus->click();
        // The limit becomes 20 and not 22: the 2 strips of the invoice are not added to a stock
        // that was just entered.
        QTRY_COMPARE(c.rig.notifier->state().cart.front().maxStock, 20.0); // the saved stock itself
        QCOMPARE(c.rig.notifier->state().cart.front().quantity, 3.0);     // the refused press is not applied
        plus->click();
        QCOMPARE(c.rig.notifier->state().cart.front().quantity, 4.0);
    }

    void masterDrugsOnlyWithTheSettingAndAddedAsAdHocItems()
    {
        Counter c;
        // Puts the drug into the local list of master drugs only; it has no inventory row, so it
        // can be found through that list alone.
        await(c.rig.db->syncMasterDrugs(
            {localdb::MasterDrug::fromJson(json{{"id", "md-1"}, {"name", "Zincovit"}, {"manufacturer", "Apex"}, {"mrp", 105.0}})}));
        MobileBillingScreen* screen = c.open(json{{"id", "inv-1"}, {"items", json::array()}});
        QLineEdit* field = screen->searchField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Zinc"));
        kelvora::testing::settleEvents();
        QVERIFY(!c.medicines()->isVisible()); // off: nothing listed

        c.showMaster = true;
        // The text is typed again to start a new search, since the setting is asked for by
        // callback and the earlier, empty result would not change by itself.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("Zinc"));
        QTRY_VERIFY(c.medicines()->rowText(0).startsWith(QStringLiteral("Zincovit Add to Inv\nApex • MRP: ₹105")));
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(shownTopLevel(QStringLiteral("adHocItemPopup")));
        // "Save to Inventory" only announces the inventory form: nothing on the bill, the search stays
        child<QPushButton>(shownTopLevel(QStringLiteral("adHocItemPopup")), QStringLiteral("adHocSaveToInventory"))->click();
        QTRY_COMPARE(c.snackText(), QStringLiteral("Navigating to Inventory Form for Zincovit..."));
        QVERIFY(c.rig.notifier->state().cart.empty());
        QCOMPARE(field->text(), QStringLiteral("Zinc"));
        QTest::keyClick(field, Qt::Key_Return); // the row is still selected
        QTRY_VERIFY(shownTopLevel(QStringLiteral("adHocItemPopup")));
        QWidget* popup = shownTopLevel(QStringLiteral("adHocItemPopup"));
        QCOMPARE(child<QLineEdit>(popup, QStringLiteral("adHocName"))->text(), QStringLiteral("Zincovit"));
        // A GST rate is a percentage: a keystroke past 100 is refused, as the server refuses such a line
        // (a sale queued with it would never be taken).
        auto* gst = child<QLineEdit>(popup, QStringLiteral("adHocGst"));
        gst->clear();
        QTest::keyClicks(gst, QStringLiteral("180"));
        // "1" and "18" are accepted and the last key would make 180, so the field stays at 18.
        QCOMPARE(gst->text(), QStringLiteral("18"));
        child<QPushButton>(popup, QStringLiteral("adHocAddToBill"))->click();
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        const BillingItemDto& line = c.rig.notifier->state().cart.front();
        QCOMPARE(line.medicineName, QStringLiteral("Zincovit"));
        // An ad hoc line has no inventory batch behind it and carries this fixed text instead.
        QCOMPARE(line.batchNumber, QStringLiteral("ADHOC"));
        QCOMPARE(line.mrp, 105.0);
        QCOMPARE(line.gstPercent, 18.0);
        QVERIFY(c.stockDialogs.empty());
    }

    // Takes one customer through the whole card: search, pick, prescriptions, removal. The steps
    // build on one another, so their order matters.
    void customersByKeyboardWithoutCreditWarning()
    {
        Counter c;
        MobileBillingScreen* screen = c.open(json{{"id", "inv-1"}, {"items", json::array()}});
        // Loading replaces the state, so a customer chosen before it is done would be lost.
        QTRY_VERIFY(c.rig.notifier->state().editingInvoiceId.has_value());
        QLineEdit* field = screen->customerSearchField();
        field->setFocus();
        // The requests are compared with this earlier count, so any made while opening don't
        // disturb the check.
        const int before = c.rig.server.requestCount(QStringLiteral("/api/customer"));
        QTest::keyClicks(field, QStringLiteral("R"));
        QVERIFY(kelvora::testing::settleNetwork()); // a search it started would have reached the server
        QCOMPARE(c.rig.server.requestCount(QStringLiteral("/api/customer")), before);
        QTest::keyClicks(field, QStringLiteral("avi"));
        QTRY_VERIFY(c.customers()->isVisible() && c.customers()->rowText(0).startsWith(QStringLiteral("Ravi Medicals")));
        QTest::keyClick(field, Qt::Key_Return); // nothing highlighted
        // Return without a highlighted row must not choose the first match.
        QVERIFY(!c.rig.notifier->state().selectedCustomer);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(c.rig.notifier->state().selectedCustomer.has_value());

        // a wholesale customer turns wholesale on; 8000 left of 50000 gives no warning here
        QVERIFY(c.rig.notifier->state().isWholesale);
        // The state and the switch are checked separately, because the switch has to follow a
        // change it did not cause.
        QVERIFY(child<QCheckBox>(screen, QStringLiteral("wholesaleSwitch"))->isChecked());
        QVERIFY(!shownTopLevel(QStringLiteral("creditLimitDialog")));
        QVERIFY(!c.snackShown());
        QCOMPARE(child<QLabel>(screen, QStringLiteral("customerName"))->text(), QStringLiteral("Ravi Medicals"));
        QCOMPARE(child<QLabel>(screen, QStringLiteral("customerDetails"))->text(),
                 QStringLiteral("Phone: 9810000002 • Biz: Ravi Medicals • GST: 07ABCDE1234F1Z5 • DL: DL-20B-1234"));
        QVERIFY(!field->isVisible());
        QCOMPARE(field->text(), QString());

        // prescriptions: the button turns to the receipt once one is attached; each adds one id
        QPushButton* prescription = child<QPushButton>(screen, QStringLiteral("prescriptionButton"));
        QVERIFY(!prescription->property("attached").toBool());
        prescription->click(); // picker cancelled
        kelvora::testing::settleEvents();
        QVERIFY(c.rig.notifier->state().prescriptionIds.isEmpty());
        QTemporaryFile image(QDir::tempPath() + QStringLiteral("/rx_XXXXXX.png"));
        // The file gets its name and exists on disk only once it is open; fileName() is read after
        // that. It is removed when the test ends.
        QVERIFY(image.open());
        c.pickedFile = image.fileName();
        prescription->click();
        QTRY_COMPARE(c.rig.notifier->state().prescriptionIds.size(), 1);
        QVERIFY(prescription->property("attached").toBool());
        QTRY_COMPARE(c.snackText(), QStringLiteral("Prescription attached ✓"));
        prescription->click();
        // The same file is chosen again and still adds a second id, so attachments are not merged
        // by file.
        QTRY_COMPARE(c.rig.notifier->state().prescriptionIds.size(), 2);
        QCOMPARE(prescription->toolTip(), QStringLiteral("2 Attached"));

        // the card's close button: no customer, wholesale stays on
        child<QPushButton>(screen, QStringLiteral("clearCustomerButton"))->click();
        QVERIFY(!c.rig.notifier->state().selectedCustomer);
        // Removing the customer does not undo the mode the customer brought along; going back to
        // retail is a separate step.
        QVERIFY(c.rig.notifier->state().isWholesale);
        QVERIFY(field->isVisible());
    }

    void addingACustomerNeedsNameAndPhone()
    {
        Counter c;
        MobileBillingScreen* screen = c.open(json{{"id", "inv-1"}, {"items", json::array()}});
        child<QPushButton>(screen, QStringLiteral("addCustomerButton"))->click();
        QTRY_VERIFY(shownTopLevel(QStringLiteral("addCustomerDialog")));
        QWidget* dialog = shownTopLevel(QStringLiteral("addCustomerDialog"));
        // Counts POST requests alone, so the searches and loads on the same path can't hide or
        // imitate a creation.
        const int posts = c.rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("POST"));
        child<QLineEdit>(dialog, QStringLiteral("newCustomerPhone"))->setText(QStringLiteral("9876543210"));
        child<QPushButton>(dialog, QStringLiteral("newCustomerSave"))->click();
        QTRY_COMPARE(c.snackText(), QStringLiteral("Name and Phone are required."));
        QVERIFY(c.snackShown());
        QVERIFY(dialog->isVisible());
        // The missing name is caught on the screen: the dialog stays open and no creation has been
        // sent.
        QCOMPARE(c.rig.server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("POST")), posts);

        // The phone number entered before is still in the open dialog, so the name is all that is
        // missing.
        child<QLineEdit>(dialog, QStringLiteral("newCustomerName"))->setText(QStringLiteral("Meera Iyer"));
        child<QPushButton>(dialog, QStringLiteral("newCustomerSave"))->click();
        QTRY_VERIFY(c.rig.notifier->state().selectedCustomer.has_value());
        QCOMPARE(c.rig.notifier->state().selectedCustomer->name.value_or(QString()), QStringLiteral("Meera Iyer"));
        QTRY_COMPARE(c.snackText(), QStringLiteral("Customer created!"));
        QTRY_VERIFY(!shownTopLevel(QStringLiteral("addCustomerDialog")));
        // In contrast to the wholesale customer found by search, a customer created here leaves
        // the bill at retail.
        QVERIFY(!c.rig.notifier->state().isWholesale);
    }

    // Covers two ways of showing an error: a refused quantity goes to the snack bar, a credit
    // refusal to its own dialog and not to both.
    void errorsShowOnceEachAndCreditRefusalsOpenTheDialog()
    {
        Counter c;
        c.rig.addMedicine(QStringLiteral("Azee 500"), 30);
        const json sold = c.soldInvoice({{QStringLiteral("Azee"), 2}});
        MobileBillingScreen* screen = c.open(sold);
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        const QString lineId = c.rig.notifier->state().cart.front().id;

        // the same refusal twice in a row shows twice
        for (int round = 0; round < 2; ++round) {
            c.hideSnack();
            // 500 is far above the 30 strips available to this line, so the call returns false and
            // leaves an error in the state.
            QVERIFY(!c.rig.notifier->updateItemQuantity(lineId, 500));
            QTRY_VERIFY(c.snackShown());
            QVERIFY(c.snack()->text().contains(QStringLiteral("stock"), Qt::CaseInsensitive));
            QVERIFY(c.snack()->styleSheet().contains(QStringLiteral("#DC2626")));
            // The error has to be cleared from the state before the next round; otherwise the
            // second, identical refusal would not stand out as a new one.
            QTRY_VERIFY(!c.rig.notifier->state().error);
        }

        // a credit sale over the limit: the dialog, no snack bar
        c.hideSnack();
        // 490 of the limit of 500 are used, so a credit sale of more than 10 is refused.
        c.rig.notifier->setCustomer(
            Customer::fromJson(json{{"id", "k1"}, {"name", "Kiran  Rao"}, {"creditLimit", 500.0}, {"outstandingAmount", 490.0}}));
        c.rig.notifier->setPaymentMode(QStringLiteral("Credit"));
        screen->checkoutButton()->click();
        QTRY_VERIFY(screen->checkoutSheet() && screen->checkoutSheet()->isVisible());
        // Checkout takes two steps: the button of the screen opens the sheet, and the one in the
        // summary on that sheet submits.
        screen->checkoutSheet()->findChild<BillingSummaryWidget*>()->checkoutButton()->click();
        QTRY_VERIFY(shownTopLevel(QStringLiteral("creditLimitDialog")));
        QVERIFY(kelvora::testing::settleNetwork()); // whatever the refusal would still send or show
        QVERIFY(!c.snackShown());
        QVERIFY(!shownTopLevel(QStringLiteral("checkoutErrorNote")));
        // A saved edit would go out as a PUT, so zero shows that the refusal came before anything
        // was sent. The sale that created the invoice is not part of this count.
        QCOMPARE(c.rig.server.requestCount(QStringLiteral("/api/invoice"), QStringLiteral("PUT")), 0);
        QVERIFY(screen->checkoutSheet()); // the sheet stays for another try
        QTRY_VERIFY(!c.rig.notifier->state().error);
        QWidget* dialog = shownTopLevel(QStringLiteral("creditLimitDialog"));
        child<QPushButton>(dialog, QStringLiteral("creditRemoveCustomer"))->click();
        QTRY_VERIFY(!c.rig.notifier->state().selectedCustomer);
        QVERIFY(screen->customerSearchField()->isVisible());
    }

    // Goes through both layouts on the way to a saved edit, then checks that the sheet and the
    // screen close by themselves and that the bill is empty.
    void aSavedEditClosesTheSheetAndTheScreen()
    {
        Counter c;
        c.rig.addMedicine(QStringLiteral("Azee 500"), 30);
        c.rig.addMedicine(QStringLiteral("Crocin Advance"), 40);
        c.rig.addMedicine(QStringLiteral("Pantocid DSR with a name long enough to need two lines"), 25);
        // The long name gives one line a text that needs wrapping, which matters most for the
        // saved pictures of the narrow layout.
        const json sold = c.soldInvoice(
            {{QStringLiteral("Azee"), 2}, {QStringLiteral("Crocin"), 3}, {QStringLiteral("Pantocid"), 1}});
        MobileBillingScreen* screen = c.open(sold, 700);
        QTRY_COMPARE(screen->findChildren<BillingCartItemWidget*>().size(), 3);
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(3));
        // the line area of a 700-wide screen is wider than 600: the wide layout
        QTRY_VERIFY(!screen->findChildren<BillingCartItemWidget*>().first()->isCompact());
        saveGrab(screen, QStringLiteral("mobile_billing_700"));
        screen->resize(420, 900);
        // At 420 the line area can't exceed 600, so the same lines have to switch to the compact
        // layout without a reload.
        QTRY_VERIFY(screen->findChildren<BillingCartItemWidget*>().first()->isCompact());
        saveGrab(screen, QStringLiteral("mobile_billing_420"));

        const QString first = c.rig.notifier->state().cart.front().id;
        QVERIFY(c.rig.notifier->updateItemQuantity(first, 2));
        screen->checkoutButton()->click();
        QTRY_VERIFY(screen->checkoutSheet() && screen->checkoutSheet()->isVisible());
        saveGrab(screen->checkoutSheet(), QStringLiteral("mobile_billing_sheet"));
        BillingSummaryWidget* summary = screen->checkoutSheet()->findChild<BillingSummaryWidget*>();
        QVERIFY(summary);
        summary->checkoutButton()->click();
        // The edit is sent to the server before the screen closes, so the wait is longer than the
        // 5 seconds QTRY_VERIFY allows.
        QTRY_VERIFY_WITH_TIMEOUT(!c.screen, 15000);
        QCOMPARE(c.finished->count(), 1);
        QCOMPARE(c.finished->at(0).at(0).toBool(), true);
        QVERIFY(c.freshBill());
        // The editor reports success through its closing result, not through the success dialog.
        QVERIFY(!shownTopLevel(QStringLiteral("checkoutSuccessDialog")));
        // Still one invoice: the edit has replaced the original and not added a second one.
        QCOMPARE(c.rig.serverInvoices()["total"].get<int>(), 1);
    }

    // Closing the sheet is not leaving the edit: the lines, the invoice id and the screen have to
    // remain, so that checkout can be opened again.
    void aSheetClosedOtherwiseLeavesTheScreenAsItWas()
    {
        Counter c;
        c.rig.addMedicine(QStringLiteral("Azee 500"), 30);
        const json sold = c.soldInvoice({{QStringLiteral("Azee"), 2}});
        MobileBillingScreen* screen = c.open(sold);
        QTRY_COMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        screen->checkoutButton()->click();
        QTRY_VERIFY(screen->checkoutSheet() && screen->checkoutSheet()->isVisible());
        QTest::keyClick(screen->checkoutSheet(), Qt::Key_Escape);
        // The pointer to the sheet is null again after closing, which is also how the screen tells
        // that no sheet is open.
        QTRY_VERIFY(!screen->checkoutSheet());
        QVERIFY(c.screen);
        QCOMPARE(c.finished->count(), 0);
        QCOMPARE(c.rig.notifier->state().cart.size(), std::size_t(1));
        QVERIFY(c.rig.notifier->state().editingInvoiceId.has_value());
    }
};

QTEST_MAIN(MobileBillingScreenTest)
#include "tst_mobile_billing_screen.moc"
