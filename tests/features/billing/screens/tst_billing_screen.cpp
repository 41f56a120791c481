/*
 * Runs the billing screen by key presses and compares, after each step, what the widgets show,
 * what the notifier's state holds, and what the server and the local database were given. Each
 * test builds its own BillingRig first and the screen after it, so the rig outlives the screen
 * that works on its notifier and database. Keys go to the widget that has the focus, so the window
 * must be active and a focus in the wrong place fails the test. Effects that come later are waited
 * for with the QTRY macros or settleNetwork(); plain checks stand where the effect must be there
 * at once.
 */
#include "../billing_rig.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/snack_bar.h"
#include "features/billing/screens/billing_screen.h"
#include "features/billing/widgets/billing_cart_item_widget.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "features/billing/widgets/pos_fields.h"
#include "features/inventory/widgets/quick_inventory_update_dialog.h"
#include "support/widget_fit.h"
#include "support/settle.h"
#include "widgets/confirm_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::saveGrab;

// The desktop counter driven by the keyboard alone, against the stand-in server.
class BillingScreenTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<BillingScreen> open(BillingRig& rig)
    {
        auto screen = std::make_unique<BillingScreen>(BillingScreen::Deps{*rig.notifier, *rig.billing, *rig.db, {}, std::nullopt});
        screen->resize(1280, 800);
        // QVERIFY ends in a bare return and does not fit a function with a result, so a failure is
        // thrown. An inactive window would leave QApplication::focusWidget() null and key()
        // without a target.
        if (!showActive(*screen))
            throw std::runtime_error("screen not shown");
        return screen;
    }

    // Takes the target afresh at each call, so a key lands where a user's would, and function keys
    // reach the screen from whichever child has the focus. Some widget must have the focus when
    // this is called.
    static void key(int k)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target, Qt::Key(k));
    }

    // Null when the focus is on something other than a line edit. Callers first wait until the
    // focused widget is named lineQuantity, then keep the pointer.
    static QLineEdit* focusedLine() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    // Width a line field leaves for its text once its frame, padding and margins are taken off: what a
    // figure has to fit into to be read whole.
    static int textRoom(QLineEdit* field)
    {
        // QLineEdit fills its own style option in a protected method, so the same values are put
        // together here by hand. The style needs them to say where the text goes under the current
        // theme, including padding from a style sheet.
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        // The narrower of the two rectangles counts, since either can cut the text off. With 80
        // pixels of contents and no text margins, 76 are left for the figure.
        return std::min(contents.width(), field->contentsRect().width()) - field->textMargins().left() -
               field->textMargins().right() - 4; // QLineEdit's own two pixels each side
    }

    // Searches again at each call and gives null when the dialog is not shown, so a test can wait
    // for it to appear and, after the button is clicked, to go.
    static QDialog* successDialog() { return shownTopLevel<QDialog>(QStringLiteral("checkoutSuccessDialog")); }

private Q_SLOTS:
    // A line at its stock opens the quick stock update; saved with the server answering 204, the line's
    // limit becomes the typed stock and the local copy holds it.
    void aLineAtItsLimitTakesTheQuickUpdate()
    {
        BillingRig rig;
        // A stock of 1 is used up by the line's first unit, so a single click on plus goes past
        // the limit and brings up the stock dialog.
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 1);
        const QString id = QString::fromStdString(amoxy["id"].get<std::string>());
        BillingScreen::Deps deps{*rig.notifier, *rig.billing, *rig.db, {}, std::nullopt};
        QPointer<QuickInventoryUpdateDialog> opened;
        // The lambda is a coroutine: its parameters are copied into the coroutine's frame, but its
        // captures stay in the closure and refer to locals of this test. The closure, the rig and
        // the opened pointer must therefore outlive the dialog.
        deps.quickStockUpdate = [&](QWidget* parent, json medicine) -> QCoro::Task<std::optional<json>> {
            QuickInventoryUpdateDialog::Sources sources{
                [&rig](QString medicineId, json body) { return rig.inventory->patchMedicine(medicineId, body); },
                [&rig](json saved) { return rig.db->upsertInventoryItem(saved); }};
            auto* dialog = new QuickInventoryUpdateDialog(std::move(medicine), sources, parent);
            opened = dialog;
            std::optional<json> saved;
            // The result is copied out while the dialog still exists, because the dialog is gone
            // after it closes, as the check on the opened pointer further down shows. If the
            // dialog is cancelled, accepted is not emitted, saved stays empty and the screen gets
            // nullopt.
            connect(dialog, &QDialog::accepted, dialog, [dialog, &saved] { saved = dialog->saved(); });
            co_await askDialog(dialog);
            co_return saved;
        };
        auto screen = std::make_unique<BillingScreen>(deps);
        screen->resize(1280, 800);
        QVERIFY(showActive(*screen));
        MedicineRow row = MedicineRow::fromJson(amoxy);
        await(rig.notifier->addMedicineToCart(row));
        QCOMPARE(rig.notifier->state().cart.size(), size_t(1));
        // The widget is named after the cart line's id, which is not the medicine's id.
        const QString lineId = rig.notifier->state().cart.front().id;
        QTRY_VERIFY(screen->findChild<QWidget*>(QStringLiteral("cartLine_") + lineId));
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("cartLine_") + lineId)
                              ->findChild<QPushButton*>(QStringLiteral("linePlus")),
                          Qt::LeftButton);
        QVERIFY(kelvora::testing::settleNetwork());
        QVERIFY(opened && opened->isVisible());
        QCOMPARE(opened->windowTitle(), QStringLiteral("Quick Update: Amoxyclav 625"));
        saveGrab(opened, QStringLiteral("quick_update_from_cart"));

        // A 204 carries no body, so the new stock cannot be read from the answer and has to come
        // from what was typed. The fault is limited to PATCH on this one medicine and must be in
        // place before Save is clicked.
        QVERIFY(rig.server.addFault(kelvora::testing::ServerFault::answer(QStringLiteral("/api/medicine/") + id, 204, {}, QStringLiteral("PATCH"))));
        auto* stock = opened->findChild<QLineEdit*>(QStringLiteral("quickUpdateStock"));
        // Typing replaces a selection; without it the 25 would be added to whatever the field
        // already shows.
        stock->selectAll();
        QTest::keyClicks(stock, QStringLiteral("25"));
        QTest::mouseClick(opened->findChild<QPushButton*>(QStringLiteral("quickUpdateSave")), Qt::LeftButton);
        QVERIFY(kelvora::testing::settleNetwork());
        // The QPointer turns null when the dialog is deleted, so this checks that it is gone and
        // not just hidden.
        QVERIFY(!opened);
        QCOMPARE(rig.notifier->state().cart.front().maxStock, 25.0);
        // Read back through the same local search the counter uses, so a limit raised in the cart
        // alone would not pass. One row means that the update replaced the old entry and did not
        // add a second.
        const auto rows = await(rig.db->searchInventory(QStringLiteral("Amoxyclav"), 10));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().value(QStringLiteral("stockQuantity")).toDouble(), 25.0);
    }

    void sellWithTheKeyboardOnly()
    {
        BillingRig rig;
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        auto screen = open(rig);
        // The count shows that the screen knows of the one medicine in the local copy, so the
        // search further down has something to find.
        QTRY_VERIFY(screen->searchField()->placeholderText().contains(QStringLiteral("Lightning Fast | 1 items synced")));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("emptyCart"))->isVisible());
        QVERIFY(!screen->summary()->checkoutButton()->isEnabled());

        // F12 with an empty cart does nothing
        key(Qt::Key_F12);
        // The checkout button is disabled while the cart is empty, and a disabled widget does not
        // take the focus.
        QVERIFY(QApplication::focusWidget() != screen->summary()->checkoutButton());

        // F2: customer
        key(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), screen->customerSearchField());
        QTest::keyClicks(screen->customerSearchField(), QStringLiteral("Asha"));
        auto* customers = screen->findChild<QListWidget*>(QStringLiteral("customerResults"));
        // The search answers later, so the row has to be in the list before Down and Return are
        // pressed; sooner, they would find nothing to choose.
        QTRY_COMPARE(customers->count(), 1);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_VERIFY(rig.notifier->state().selectedCustomer.has_value());
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("selectedCustomerName"))->text().startsWith(QStringLiteral("Asha")));
        QVERIFY(!screen->customerSearchField()->isVisible());

        // F1 and a typed name: the medicine; Enter adds it and the quantity field takes the focus
        key(Qt::Key_F1);
        QCOMPARE(QApplication::focusWidget(), screen->searchField());
        QTest::keyClicks(screen->searchField(), QStringLiteral("Amoxy"));
        auto* results = screen->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"));
        QTRY_VERIFY(results->model()->rowCount() >= 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        QCOMPARE(rig.notifier->state().cart.front().medicineId, idOf(amoxy));
        // The field belongs to a line widget that is made after the cart changes, so the focus is
        // waited for before the pointer is taken.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lineQuantity"));
        QLineEdit* qty = focusedLine();
        QCOMPARE(qty->text(), QStringLiteral("1.0"));
        // With the whole text selected the first key replaces it: typing 2 gives 2 and not 1.02.
        QCOMPARE(qty->selectedText(), QStringLiteral("1.0"));

        // typing replaces the quantity; "2." is not rewritten while it means 2
        QTest::keyClicks(qty, QStringLiteral("2."));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 2.0);
        // If the change in the state wrote 2 back into the field, the dot would be lost and the
        // next key, 5, would make 25 and not 2.5.
        QCOMPARE(qty->text(), QStringLiteral("2."));
        QTest::keyClicks(qty, QStringLiteral("5"));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 2.5);

        // Tab reaches the unit; Down sells boxes of ten: the box price, 25 strips out of the stock
        key(Qt::Key_Tab);
        auto* unit = screen->findChild<QComboBox*>(QStringLiteral("lineUnit"));
        QCOMPARE(QApplication::focusWidget(), unit);
        QCOMPARE(unit->currentText(), QStringLiteral("Strip"));
        key(Qt::Key_Down);
        QCOMPARE(rig.notifier->state().cart.front().selectedSaleUnit, QStringLiteral("Box"));
        // Changing the unit keeps the number typed, so the same 2.5 now stands for 25 strips. The
        // stock of 100 covers that; the new unit is not refused.
        QCOMPARE(rig.notifier->state().cart.front().quantity, 2.5);
        QCOMPARE(unit->currentText(), QStringLiteral("Box"));
        QCOMPARE(QApplication::focusWidget(), unit); // the rebuilt line keeps the focus where it was
        QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("lineRate"))->text(), QStringLiteral("95.00"));
        // The pointers qty and unit were taken before the unit changed and are still used here, so
        // the line has to update these widgets in place. Replacing them would leave the pointers
        // dangling.
        QCOMPARE(qty->text(), QStringLiteral("2.5"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("lineNumber"))->text(), QStringLiteral("1"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("grandTotal"))->text(),
                 QStringLiteral("₹") + QString::number(rig.notifier->state().grandTotal, 'f', 2));

        // F12 only moves the focus; Enter checks out
        key(Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), screen->summary()->checkoutButton());
        // No invoice request may have gone out yet: F12 alone must not sell, or one key pressed by
        // mistake would make an invoice.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(successDialog() != nullptr, 15000);
        QDialog* dialog = successDialog();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("checkoutSuccessMessage"))->text(),
                 QStringLiteral("Invoice created successfully!"));
        QVERIFY(rig.notifier->state().cart.empty());
        QVERIFY(rig.notifier->state().selectedCustomer.has_value()); // kept for the next sale
        const json sold = rig.serverInvoices();
        QCOMPARE(sold["total"].get<int>(), 1);
        QCOMPARE(sold["items"][0]["items"].size(), std::size_t(1));
        JSON_COMPARE(sold["items"][0]["items"][0]["saleUnit"], json("Box"));
        JSON_COMPARE(sold["items"][0]["items"][0]["quantity"], json(2.5));
        JSON_COMPARE(sold["items"][0]["items"][0]["unitPrice"], json(95.0));
        // The sale is 2.5 boxes of 10 strips, so 25 of the 100 strips are gone and 75 are left.
        // The local copy and the server have to agree on this; taking off the bare 2.5 would leave
        // 97.5.
        QCOMPARE(rig.localStock(idOf(amoxy)), 75.0);
        QCOMPARE(rig.serverStock(idOf(amoxy)), 75.0);
        saveGrab(dialog, QStringLiteral("billing_success"));
        dialog->findChild<QPushButton*>(QStringLiteral("startNewSaleButton"))->click();
        // The dialog closes after the click returns, so its end is waited for before the empty
        // cart is checked.
        QTRY_VERIFY(successDialog() == nullptr);
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("emptyCart"))->isVisible());
        QVERIFY(rig.notifier->state().selectedCustomer.has_value()); // the customer stays for the next sale
    }

    // The summary's CGST and SGST rows add up to its GST row: a GST of 77.27 is 38.63 and 38.64.
    void gstHalvesAddUp()
    {
        BillingRig rig;
        json insulin = medicineRow(QStringLiteral("adhoc_1"), QStringLiteral("Insulin"), 10);
        // 18 percent of 429.28 is 77.2704, which rounds to 77.27, an odd number of paise. Half of
        // it is 38.635; rounding both halves up would give 38.64 twice, 77.28 together and one
        // paisa too much.
        insulin["sellingPrice"] = 429.28;
        insulin["mrp"] = 600.0;
        insulin["gstPercent"] = 18.0;
        rig.add(insulin);
        QCOMPARE(rig.notifier->state().gstTotal, 77.27);
        // The widget is built alone and never shown, after the line is in the cart. Its labels
        // must be filled from the state during construction, since no later change would update
        // them.
        BillingSummaryWidget summary(*rig.notifier, {});
        QCOMPARE(summary.findChild<QLabel*>(QStringLiteral("cgst"))->text(), QStringLiteral("₹38.63"));
        QCOMPARE(summary.findChild<QLabel*>(QStringLiteral("sgst"))->text(), QStringLiteral("₹38.64"));
    }

    // A quantity typed as 0 sends nothing; leaving the field shows the quantity the line still has, and
    // the sale bills exactly what the fields show, also when F12 is pressed straight from the field.
    void aQuantityOfZeroIsNotWhatTheScreenShows()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        auto screen = open(rig);
        key(Qt::Key_F1);
        QTest::keyClicks(screen->searchField(), QStringLiteral("Amoxy"));
        QTRY_VERIFY(screen->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"))->model()->rowCount() >= 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lineQuantity"));
        QLineEdit* qty = focusedLine();
        // The field arrives with its text selected, so this 3 replaces the 1.0.
        QTest::keyClicks(qty, QStringLiteral("3"));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 3.0);

        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("0"));
        QCOMPARE(qty->text(), QStringLiteral("0"));
        // The field and the state differ on purpose while the user is still typing: 0 may be the
        // start of 0.5. The line keeps its last accepted quantity of 3 until a usable number is
        // there.
        QCOMPARE(rig.notifier->state().cart.front().quantity, 3.0);
        key(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != qty);
        // Losing the focus is what brings the two together again, by writing the state's 3 over
        // the 0.
        QCOMPARE(qty->text(), QStringLiteral("3"));

        auto* rate = screen->findChild<QLineEdit*>(QStringLiteral("lineRate"));
        rate->setFocus();
        rate->selectAll();
        QTest::keyClick(rate, Qt::Key_Backspace);
        qty->setFocus();
        // An emptied rate is treated the same way: it is not taken as a price of 0, and leaving
        // the field shows the line's 10.00 again.
        QCOMPARE(rate->text(), QStringLiteral("10.00"));
        qty->selectAll();
        QTest::keyClick(qty, Qt::Key_Backspace);
        // F12 takes the focus away from the emptied quantity, and that puts the 3 back before
        // Enter can check out. If the focus stayed in the field, the sale would go through with an
        // empty quantity on screen.
        key(Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), screen->summary()->checkoutButton());
        QCOMPARE(qty->text(), QStringLiteral("3"));
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(successDialog() != nullptr, 15000);
        const json sold = rig.serverInvoices();
        // The sold invoice is read from the server, so the numbers compared are the ones billed: 3
        // at 10, the same as the fields showed.
        JSON_COMPARE(sold["items"][0]["items"][0]["quantity"], json(3.0));
        JSON_COMPARE(sold["items"][0]["items"][0]["unitPrice"], json(10.0));
        successDialog()->findChild<QPushButton*>(QStringLiteral("startNewSaleButton"))->click();
    }

    // With the server gone, checkout still ends in the success dialog: the invoice waits in the
    // local queue as pending and the local stock drops at once.
    void saleWithTheServerAwayIsQueued()
    {
        BillingRig rig;
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        auto screen = open(rig);
        key(Qt::Key_F1);
        QTest::keyClicks(screen->searchField(), QStringLiteral("Amoxy"));
        QTRY_VERIFY(screen->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"))->model()->rowCount() >= 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        // The server is needed up to here, to set up the medicine. Stopped now, it can no longer
        // take the invoice, while the cart is already filled.
        rig.server.stop();
        key(Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), screen->summary()->checkoutButton());
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(successDialog() != nullptr, 20000);
        const Rows rows = rig.queuedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        // One strip of 100 is sold. The local stock has to fall before the queued invoice is sent,
        // or the counter could sell the same strip again meanwhile.
        QCOMPARE(rig.localStock(idOf(amoxy)), 99.0);
        successDialog()->findChild<QPushButton*>(QStringLiteral("startNewSaleButton"))->click();
    }

    // One screen goes through all the steps in turn, so state carries over: the discount of 5 and
    // the Credit mode set on the way are still there at the end. A step put in between has to
    // allow for that.
    void functionKeysAndFieldsFollowTheState()
    {
        BillingRig rig;
        rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        rig.addMedicine(QStringLiteral("Cetzine 10"), 50);
        auto screen = open(rig);
        rig.add(rig.searchRow(QStringLiteral("Amoxyclav")));
        rig.add(rig.searchRow(QStringLiteral("Cetzine")));
        QTRY_COMPARE(screen->findChildren<BillingCartItemWidget*>().size(), 2);

        // F4 toggles wholesale, held or pressed again
        key(Qt::Key_F1);
        key(Qt::Key_F4);
        QVERIFY(rig.notifier->state().isWholesale);
        // The label belongs to the mode, so it shows that the summary followed the state and not
        // just that the state changed.
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("billDiscountLabel"))->text(), QStringLiteral("Scheme Disc (%)"));
        key(Qt::Key_F4);
        QVERIFY(!rig.notifier->state().isWholesale);

        // F9: the bill discount; the field takes 0 to 100 and follows changes from elsewhere
        key(Qt::Key_F9);
        QLineEdit* discount = screen->summary()->discountField();
        QCOMPARE(QApplication::focusWidget(), discount);
        discount->selectAll();
        QTest::keyClicks(discount, QStringLiteral("12"));
        QCOMPARE(rig.notifier->state().discountPercent, 12.0);
        QTest::keyClick(discount, Qt::Key_Backspace);
        QTest::keyClick(discount, Qt::Key_Backspace);
        QCOMPARE(rig.notifier->state().discountPercent, 0.0);
        QCOMPARE(discount->text(), QString()); // empty means 0: left alone
        QTest::keyClicks(discount, QStringLiteral("150")); // the field takes no more than 100
        // The keys are judged one by one: 1 and 15 are within range, then the 0 would make 150 and
        // is dropped, so 15 stays in both places.
        QCOMPARE(rig.notifier->state().discountPercent, 15.0);
        QCOMPARE(discount->text(), QStringLiteral("15"));
        rig.notifier->setDiscountPercent(5);
        // A value set from outside is written with a decimal, as 5.0, while text typed by the user
        // is left as it was typed.
        QCOMPARE(discount->text(), QStringLiteral("5.0"));

        // F8: payment mode; Credit shows the amount received
        key(Qt::Key_F8);
        QCOMPARE(QApplication::focusWidget(), screen->summary()->paymentModeSelector());
        rig.notifier->setPaymentMode(QStringLiteral("Credit"));
        QVERIFY(screen->findChild<QLineEdit*>(QStringLiteral("amountReceived"))->isVisible());

        // the newest line is on top and carries the highest number; a quantity set elsewhere shows
        const auto lines = screen->findChildren<BillingCartItemWidget*>();
        // New lines go to the front of the cart, so front() is the one added last. Numbers count
        // from the oldest, so with two lines the front one is 2.
        const QString newest = rig.notifier->state().cart.front().id;
        for (BillingCartItemWidget* line : lines) {
            const QString number = line->findChild<QLabel*>(QStringLiteral("lineNumber"))->text();
            QCOMPARE(number, line->lineId() == newest ? QStringLiteral("2") : QStringLiteral("1"));
        }
        QVERIFY(rig.notifier->updateItemQuantity(newest, 3));
        BillingCartItemWidget* top = screen->findChild<BillingCartItemWidget*>(QStringLiteral("cartLine_") + newest);
        QCOMPARE(top->findChild<QLineEdit*>(QStringLiteral("lineQuantity"))->text(), QStringLiteral("3"));
        QVERIFY(top->findChild<QPushButton*>(QStringLiteral("lineMinus"))->isEnabled());

        // a refused quantity puts the old one back and the stock message shows once
        QLineEdit* qty = top->findChild<QLineEdit*>(QStringLiteral("lineQuantity"));
        qty->setFocus();
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("99")); // 9 fits the 50 in stock, 99 does not
        // The first 9 had already been accepted, so the refused second key falls back to 9 and not
        // to the 3 set before typing. The newest line is Cetzine, added last, with 50 in stock.
        QCOMPARE(rig.notifier->state().line(newest)->quantity, 9.0);
        QCOMPARE(qty->text(), QStringLiteral("9"));
        // The desktop counter reports it as the "Error" toast of 4 seconds, not in the snack bar.
        QTRY_COMPARE(AppNotification::active().size(), 1);
        const AppNotificationCard* toast = AppNotification::active().first();
        QCOMPARE(toast->title(), std::optional<QString>(QStringLiteral("Error")));
        QCOMPARE(toast->type(), AppNotificationType::Error);
        QVERIFY(toast->message().contains(QStringLiteral("stock"), Qt::CaseInsensitive));
        const auto timers = toast->findChildren<QVariantAnimation*>();
        // The display time is not read from a property of the card; it is found as the one among
        // its animations that lasts 4000 ms.
        QVERIFY(std::any_of(timers.begin(), timers.end(), [](const QVariantAnimation* a) { return a->duration() == 4000; }));
        QVERIFY(!screen->findChild<SnackBar*>(QStringLiteral("snackBar")) ||
                !screen->findChild<SnackBar*>(QStringLiteral("snackBar"))->isVisible());
        // Once shown, the error is cleared from the state, so it does not linger there after the
        // toast has reported it.
        QTRY_VERIFY(!rig.notifier->state().error);

        // Zero GST notice
        screen->findChild<QWidget*>(QStringLiteral("zeroGstSwitch"))->setFocus();
        QTest::keyClick(screen->findChild<QWidget*>(QStringLiteral("zeroGstSwitch")), Qt::Key_Space);
        // Switching the mode is a coroutine in the notifier, so the state may change after the key
        // press has returned.
        QTRY_VERIFY(rig.notifier->state().isZeroGst);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("zeroGstNotice"))->isVisible());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("zeroGstNotice"))->text(),
                 QStringLiteral("ZERO GST — Estimate Mode (Excluded from Reports)"));
    }

    // A full counter at 1280x800 in each mode, and in a narrow window: the panel keeps its rows evenly
    // spaced (no hole where the GST halves are hidden), CHECKOUT stays on screen, and every figure in the
    // lines is shown whole.
    void fiveLineCartOnTheDesktop_data()
    {
        // The slot runs once for each row, and QFETCH has to use these same names and types. The
        // width of 900 lies below the 1000 that the test takes as the border of the compact
        // layout.
        QTest::addColumn<bool>("wholesale");
        QTest::addColumn<bool>("zeroGst");
        QTest::addColumn<int>("width");
        QTest::newRow("retail") << false << false << 1280;
        QTest::newRow("wholesale") << true << false << 1280;
        QTest::newRow("retail zero GST") << false << true << 1280;
        QTest::newRow("wholesale narrow") << true << false << 900; // the lines take their compact layout
    }
    void fiveLineCartOnTheDesktop()
    {
        QFETCH(bool, wholesale);
        QFETCH(bool, zeroGst);
        QFETCH(int, width);
        // In the application's own look: its roomy fields are what pushed rows apart.
        struct Look {
            // The members copy the old look when the object is made and the destructor puts it
            // back, also when a failed check returns early. Declared first, the object is
            // destroyed last, after the screen and the rig, so later tests do not run in this
            // theme.
            QPalette palette = QApplication::palette();
            QFont font = QApplication::font();
            QString css = qApp->styleSheet();
            ~Look()
            {
                qApp->setStyleSheet(css);
                QApplication::setPalette(palette);
                QApplication::setFont(font);
            }
        } restore;
        // The theme may change only after restore has made its copies; the other way round it
        // would save the new look as the old one.
        AppTheme::registerFonts();
        AppTheme::apply(*qApp);
        BillingRig rig;
        const QStringList names{QStringLiteral("Amoxyclav 625"), QStringLiteral("Cetzine 10"), QStringLiteral("Dolo 650"),
                                QStringLiteral("Pantocid 40"), QStringLiteral("Azithral 500")};
        for (const QString& name : names)
            rig.addMedicine(name, 200);
        rig.notifier->setCustomer(Customer::fromJson(json{{"id", "c-1"}, {"name", "Asha Verma"}, {"phoneNumber", "9876543210"}}));
        if (wholesale)
            rig.notifier->toggleWholesaleMode(true);
        if (zeroGst)
            await(rig.notifier->toggleZeroGst(true));
        // Customer and mode are set before the screen exists, so it has to show them from the
        // state it finds at the start and not from a change it hears of. The lines are added
        // afterwards and must arrive as changes.
        auto screen = open(rig);
        screen->resize(width, 800);
        // The first word of the name is the search text: Amoxyclav 625 is looked up as Amoxyclav.
        for (const QString& name : names)
            rig.add(rig.searchRow(name.section(QLatin1Char(' '), 0, 0)));
        BillingNotifier& pos = *rig.notifier;
        // The cart runs from newest to oldest: index 0 is Azithral 500 and index 4 is Amoxyclav
        // 625. The lines are then varied by quantity, unit, discount and price so that the fields
        // hold figures of different widths.
        QVERIFY(pos.updateItemQuantity(pos.state().cart[0].id, 3));
        QVERIFY(pos.updateItemUnit(pos.state().cart[1].id, QStringLiteral("Box")));
        QVERIFY(pos.updateItemQuantity(pos.state().cart[2].id, 2));
        if (wholesale)
            QVERIFY(pos.updateWholesaleFields(pos.state().cart[3].id, 5.0, 2.0));
        else
            pos.updateRetailItemDiscount(pos.state().cart[3].id, 5);
        pos.setDiscountPercent(2);
        // figures as wide as a counter sees: a dear line and a large quantity
        pos.updateItemCustomPrice(pos.state().cart[4].id, 13485);
        // 150.5 still fits the stock of 200; more than that would be refused. At 13485 each the
        // line comes to 2029492.5 before discounts and tax, which puts the width checks below to
        // the test.
        QVERIFY(pos.updateItemQuantity(pos.state().cart[4].id, 150.5));
        const auto lines = screen->findChildren<BillingCartItemWidget*>();
        QCOMPARE(lines.size(), 5);
        QTRY_VERIFY(std::all_of(lines.begin(), lines.end(), [](QWidget* line) { return line->isVisible(); }));
        // a long cart scrolls; its lines are not squeezed to fit
        QTRY_VERIFY(std::all_of(lines.begin(), lines.end(),
                                [](QWidget* line) { return line->height() >= line->sizeHint().height(); }));
        // Adding a line asks for the focus on its quantity. That request has to be dealt with
        // first, or it could take the focus back after F1 has moved it to the search.
        QTRY_VERIFY(!pos.state().focusedItemId);
        key(Qt::Key_F1); // back to the search, as after ringing up the last line
        QCOMPARE(QApplication::focusWidget(), screen->searchField());
        screen->findChild<QScrollArea*>(QStringLiteral("cartList"))->verticalScrollBar()->setValue(0);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("grandTotal"))->text(), rupees(pos.state().grandTotal));

        BillingSummaryWidget* panel = screen->summary();
        // Gives the vertical middle of a named widget in the panel's coordinates, so labels of
        // different heights and parents can be compared row by row. The name has to exist in the
        // panel.
        const auto middle = [panel](const char* name) {
            QWidget* w = panel->findChild<QWidget*>(QString::fromLatin1(name));
            return w->mapTo(panel, QPoint(0, w->height() / 2)).y();
        };
        // The distance between these two neighbouring rows is the measure for the rest. With
        // middles at 40 and 64 the pitch is 24, and with the GST halves hidden the discount row
        // must lie at 88, give or take 4.
        const int pitch = middle("gstTotal") - middle("subTotal");
        QVERIFY(pitch > 0);
        if (zeroGst) {
            QVERIFY(!panel->findChild<QLabel*>(QStringLiteral("cgst"))->isVisible());
            // the discount comes next, as evenly spaced as the rows above it: no hole
            QVERIFY2(qAbs(middle("billDiscountLabel") - middle("gstTotal") - pitch) <= 4,
                     qPrintable(QStringLiteral("pitch %1, then %2").arg(pitch).arg(middle("billDiscountLabel") - middle("gstTotal"))));
        } else {
            // With the halves shown, the order of the rows is checked but not their spacing.
            QVERIFY(panel->findChild<QLabel*>(QStringLiteral("cgst"))->isVisible());
            QVERIFY(middle("cgst") > middle("gstTotal") && middle("sgst") > middle("cgst"));
            QVERIFY(middle("billDiscountLabel") > middle("sgst"));
        }
        // every figure is shown whole: nothing scrolled out of its field; the quantity, unit and rate sit on
        // one row, the unit under the quantity in the wide layout, and nothing overlaps
        for (BillingCartItemWidget* line : lines) {
            QCOMPARE(line->isCompact(), width < 1000);
            // The list covers the fields of both selling modes. A line has them all as children
            // and hides those that do not apply, so hidden ones are skipped and not taken as
            // missing.
            for (const char* name : {"lineQuantity", "lineRate", "lineDiscount", "lineTradeDiscount",
                                     "lineSchemeDiscount", "lineFreeQuantity"}) {
                auto* field = line->findChild<QLineEdit*>(QString::fromLatin1(name));
                if (!field->isVisible())
                    continue;
                const int text = field->fontMetrics().horizontalAdvance(field->text());
                QVERIFY2(text <= textRoom(field), qPrintable(QStringLiteral("%1 \"%2\": %3 px of text in %4 px")
                                                                 .arg(QString::fromLatin1(name), field->text())
                                                                 .arg(text)
                                                                 .arg(textRoom(field))));
            }
            // Rectangles are mapped into the line's own coordinates, because children of different
            // parents cannot be compared or intersected by their plain geometry.
            const auto box = [line](const char* name) {
                QWidget* w = line->findChild<QWidget*>(QString::fromLatin1(name));
                return QRect(w->mapTo(line, QPoint(0, 0)), w->size());
            };
            const QRect qty = box("lineQuantity"), rate = box("lineRate"), unit = box("lineUnit");
            QCOMPARE(rate.center().y(), qty.center().y());
            for (const char* button : {"lineMinus", "linePlus"}) {
                QCOMPARE(box(button).center().y(), qty.center().y());
                QVERIFY(!box(button).intersects(unit));
            }
            QVERIFY(!qty.intersects(unit) && !rate.intersects(unit) && !qty.intersects(rate));
            if (line->isCompact())
                QCOMPARE(unit.center().y(), qty.center().y());
            else
                QVERIFY(unit.top() > qty.bottom());
        }
        for (QLineEdit* field : panel->findChildren<QLineEdit*>())
            if (field->isVisible())
                QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) <= textRoom(field));

        QPushButton* checkout = panel->checkoutButton();
        QVERIFY(checkout->isEnabled());
        // The button's rectangle is mapped into the screen and must lie wholly inside it, so a
        // button pushed partly below the 800 pixel edge fails even though isVisible() would still
        // be true.
        QVERIFY(screen->rect().contains(QRect(checkout->mapTo(screen.get(), QPoint(0, 0)), checkout->size())));
        // The row's name goes into the picture's name, with underscores for blanks: retail zero
        // GST ends in retail_zero_GST. Without it the four runs would share one name.
        saveGrab(screen.get(), QStringLiteral("billing_five_lines_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    }
};

// Makes the QApplication and runs the private slots. The moc file is included below because a
// class with Q_OBJECT is defined in a cpp file.
QTEST_MAIN(BillingScreenTest)
#include "tst_billing_screen.moc"
