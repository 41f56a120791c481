#include "../billing_rig.h"

#include "features/billing/screens/billing_screen.h"
#include "features/billing/widgets/billing_cart_item_widget.h"
#include "features/billing/widgets/billing_summary_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

// The desktop counter driven by the keyboard alone, against the stand-in server.
class BillingScreenTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<BillingScreen> open(BillingRig& rig)
    {
        auto screen = std::make_unique<BillingScreen>(BillingScreen::Deps{*rig.notifier, *rig.billing, *rig.db, {}, std::nullopt});
        screen->resize(1280, 800);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            throw std::runtime_error("screen not shown");
        screen->activateWindow();
        return screen;
    }

    static void key(int k)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target, Qt::Key(k));
    }

    static QLineEdit* focusedLine() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    static QDialog* successDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("checkoutSuccessDialog") && w->isVisible())
                return qobject_cast<QDialog*>(w);
        return nullptr;
    }

private Q_SLOTS:
    void sellWithTheKeyboardOnly()
    {
        BillingRig rig;
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        auto screen = open(rig);
        QTRY_VERIFY(screen->searchField()->placeholderText().contains(QStringLiteral("Lightning Fast | 1 items synced")));
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("emptyCart"))->isVisible());
        QVERIFY(!screen->summary()->checkoutButton()->isEnabled());

        // F12 with an empty cart does nothing
        key(Qt::Key_F12);
        QVERIFY(QApplication::focusWidget() != screen->summary()->checkoutButton());

        // F2: customer
        key(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), screen->customerSearchField());
        QTest::keyClicks(screen->customerSearchField(), QStringLiteral("Asha"));
        auto* customers = screen->findChild<QListWidget*>(QStringLiteral("customerResults"));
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
        auto* results = screen->findChild<QListWidget*>(QStringLiteral("posSearchResults"));
        QTRY_VERIFY(results->count() >= 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        QCOMPARE(rig.notifier->state().cart.front().medicineId, idOf(amoxy));
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lineQuantity"));
        QLineEdit* qty = focusedLine();
        QCOMPARE(qty->text(), QStringLiteral("1.0"));
        QCOMPARE(qty->selectedText(), QStringLiteral("1.0"));

        // typing replaces the quantity; "2." is not rewritten while it means 2
        QTest::keyClicks(qty, QStringLiteral("2."));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 2.0);
        QCOMPARE(qty->text(), QStringLiteral("2."));
        QTest::keyClicks(qty, QStringLiteral("5"));
        QCOMPARE(rig.notifier->state().cart.front().quantity, 2.5);
        // the unit: a box of ten
        auto* unit = screen->findChild<QComboBox*>(QStringLiteral("lineUnit"));
        QVERIFY(unit);
        QCOMPARE(unit->currentText(), QStringLiteral("Strip"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("lineNumber"))->text(), QStringLiteral("1"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("grandTotal"))->text(),
                 QStringLiteral("₹") + QString::number(rig.notifier->state().grandTotal, 'f', 2));

        // F12 only moves the focus; Enter checks out
        key(Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), screen->summary()->checkoutButton());
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/invoice")), 0);
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(successDialog() != nullptr, 15000);
        QDialog* dialog = successDialog();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("checkoutSuccessMessage"))->text(),
                 QStringLiteral("Invoice created successfully!"));
        QVERIFY(rig.notifier->state().cart.empty());
        QVERIFY(rig.notifier->state().selectedCustomer.has_value()); // kept for the next sale
        QCOMPARE(rig.serverInvoices()["total"].get<int>(), 1);
        QCOMPARE(rig.localStock(idOf(amoxy)), 97.5);
        if (qEnvironmentVariableIsSet("KELVORA_SCREENSHOT_DIR"))
            dialog->grab().save(qEnvironmentVariable("KELVORA_SCREENSHOT_DIR") + QStringLiteral("/billing_success.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("startNewSaleButton"))->click();
        QTRY_VERIFY(successDialog() == nullptr);
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("emptyCart"))->isVisible());
    }

    void saleWithTheServerAwayIsQueued()
    {
        BillingRig rig;
        const json amoxy = rig.addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        auto screen = open(rig);
        key(Qt::Key_F1);
        QTest::keyClicks(screen->searchField(), QStringLiteral("Amoxy"));
        QTRY_VERIFY(screen->findChild<QListWidget*>(QStringLiteral("posSearchResults"))->count() >= 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(rig.notifier->state().cart.size(), std::size_t(1));
        rig.server.stop();
        key(Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), screen->summary()->checkoutButton());
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(successDialog() != nullptr, 20000);
        const Rows rows = rig.queuedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        QCOMPARE(rig.localStock(idOf(amoxy)), 99.0);
        successDialog()->findChild<QPushButton*>(QStringLiteral("startNewSaleButton"))->click();
    }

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
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("billDiscountLabel"))->text(), QStringLiteral("Scheme Disc (%)"));
        key(Qt::Key_F4);
        QVERIFY(!rig.notifier->state().isWholesale);

        // F9: the bill discount; the field is bounded by the state and follows changes from elsewhere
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
        QTest::keyClicks(discount, QStringLiteral("150"));
        QCOMPARE(rig.notifier->state().discountPercent, 100.0);
        QCOMPARE(discount->text(), QStringLiteral("100.0"));
        rig.notifier->setDiscountPercent(5);
        QCOMPARE(discount->text(), QStringLiteral("5.0"));

        // F8: payment mode; Credit shows the amount received
        key(Qt::Key_F8);
        QCOMPARE(QApplication::focusWidget(), screen->summary()->paymentModeSelector());
        rig.notifier->setPaymentMode(QStringLiteral("Credit"));
        QVERIFY(screen->findChild<QLineEdit*>(QStringLiteral("amountReceived"))->isVisible());

        // the newest line is on top and carries the highest number; a quantity set elsewhere shows
        const auto lines = screen->findChildren<BillingCartItemWidget*>();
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
        QCOMPARE(rig.notifier->state().line(newest)->quantity, 9.0);
        QCOMPARE(qty->text(), QStringLiteral("9"));
        QTRY_VERIFY(screen->findChild<QLabel*>(QStringLiteral("errorToast"))->isVisible());
        QTRY_VERIFY(!rig.notifier->state().error);

        // Zero GST notice
        screen->findChild<QWidget*>(QStringLiteral("zeroGstSwitch"))->setFocus();
        QTest::keyClick(screen->findChild<QWidget*>(QStringLiteral("zeroGstSwitch")), Qt::Key_Space);
        QTRY_VERIFY(rig.notifier->state().isZeroGst);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("zeroGstNotice"))->isVisible());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("zeroGstNotice"))->text(),
                 QStringLiteral("ZERO GST — Estimate Mode (Excluded from Reports)"));
        if (qEnvironmentVariableIsSet("KELVORA_SCREENSHOT_DIR"))
            screen->grab().save(qEnvironmentVariable("KELVORA_SCREENSHOT_DIR") + QStringLiteral("/billing_screen.png"));
    }
};

QTEST_MAIN(BillingScreenTest)
#include "tst_billing_screen.moc"
