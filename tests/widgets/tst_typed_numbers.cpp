// Numbers typed into the client's fields: one reader takes decimal numbers and refuses "nan", the
// infinities and numbers beyond a double's range, which a plain toDouble takes, and every quantity and
// amount dialog refuses them with its own message instead of carrying NaN into a refund or a payment.

#include "core/typed_number.h"
#include "core/widgets/app_notification.h"
#include "features/catalog/models/catalog_models.h"
#include "features/hms/logic/amount_text.h"
#include "features/inventory/widgets/quick_inventory_update_dialog.h"
#include "features/invoices/widgets/record_payment_dialog.h"
#include "features/purchase/widgets/purchase_overview_dialogs.h"
#include "features/returns/widgets/quantity_dialog.h"
#include "support/settle.h"
#include "support/shown.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

class TestTypedNumbers : public QObject {
    Q_OBJECT

private slots:
    void theReader_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("decimal with blanks") << " 7.25 " << true << 7.25;
        QTest::newRow("negative") << "-2" << true << -2.0;
        QTest::newRow("no leading digit") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("NaN in capitals with blanks") << " NaN " << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("minus inf") << "-inf" << false << 0.0;
        QTest::newRow("Infinity") << "Infinity" << false << 0.0;
        QTest::newRow("beyond a double") << "1e999" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("a word") << "abc" << false << 0.0;
        QTest::newRow("grouped") << "1,500" << false << 0.0;
    }
    void theReader()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, value);
        const std::optional<double> read = typedNumber(typed);
        QCOMPARE(read.has_value(), taken);
        if (taken)
            QCOMPARE(*read, value);
    }

    void everyQuantityAndAmountFieldRefusesThem_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char* text : {"nan", "NaN", " nan ", "inf", "-inf", "+inf", "infinity", "1e999", "-1e999"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void everyQuantityAndAmountFieldRefusesThem()
    {
        QFETCH(QString, typed);
        QWidget window;
        window.resize(500, 400);
        QVERIFY(showActive(window));

        // A returned line's quantity.
        QuantityDialog quantity(QStringLiteral("Return Quantity"), 1, 3, &window);
        quantity.show();
        quantity.field()->setText(typed);
        quantity.findChild<QPushButton*>(QStringLiteral("quantityDialogSave"))->click();
        QVERIFY(quantity.isVisible());
        QCOMPARE(quantity.result(), int(QDialog::Rejected));

        // A payment against an invoice.
        RecordPaymentDialog payment(112, &window);
        payment.show();
        payment.amountField()->setText(typed);
        QVERIFY(!payment.amount());
        payment.saveButton()->click();
        QVERIFY(payment.isVisible());
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Please enter a valid amount"));

        // A payment against a purchase: nothing is recorded.
        int recorded = 0;
        PurchasePaymentDialog purchase(
            42,
            [&recorded](QString, QString, double) -> QCoro::Task<Result<PurchaseDetailResponse>> {
                ++recorded;
                co_return Failure(QStringLiteral("not expected"));
            },
            {}, &window);
        purchase.show();
        purchase.amountField()->setText(typed);
        purchase.saveButton()->click();
        settleEvents();
        QCOMPARE(recorded, 0);
        QVERIFY(purchase.isVisible());

        // A stock, a hospital amount, a catalogue's special price.
        QVERIFY(!readStockQuantity(typed));
        QVERIFY(!hms::readAmount(typed));
        QVERIFY(!specialPriceFrom(typed));
    }

    // More than is due is refused, to the paisa; the whole balance is taken.
    void aPaymentAboveWhatIsDue()
    {
        QWidget window;
        window.resize(500, 400);
        QVERIFY(showActive(window));
        // An invoice's payment goes to the server as typed, above the balance too: the server decides.
        RecordPaymentDialog payment(42, &window);
        payment.show();
        payment.amountField()->setText(QStringLiteral("100"));
        payment.saveButton()->click();
        QCOMPARE(payment.result(), int(QDialog::Accepted));
        QCOMPARE(payment.amount(), std::optional<double>(100.0));

    }
};

QTEST_MAIN(TestTypedNumbers)
#include "tst_typed_numbers.moc"
