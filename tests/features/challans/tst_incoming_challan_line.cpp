// The incoming challan form's line: how a typed expiry reads, that an untouched stored expiry goes back
// exactly as stored, the amounts of unreadable text, the line filled from a stored line and from a
// picked medicine, and the keys of the request's line.

#include "features/challans/logic/incoming_challan_line.h"
#include "features/challans/models/challan_models.h"
#include "models/medicine_list_item_dto.h"

#include <QTest>

using namespace kelvora;

class TestIncomingChallanLine : public QObject {
    Q_OBJECT

private slots:
    void typedExpiry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("sent"); // the request's expiryDate; null QVariant for JSON null
        QTest::newRow("M/YY") << QStringLiteral("5/27") << QVariant(QStringLiteral("2027-05-01T00:00:00.000Z"));
        QTest::newRow("MM/YYYY") << QStringLiteral("05/2027") << QVariant(QStringLiteral("2027-05-01T00:00:00.000Z"));
        QTest::newRow("MM/YY") << QStringLiteral(" 12/28 ") << QVariant(QStringLiteral("2028-12-01T00:00:00.000Z"));
        QTest::newRow("month 13") << QStringLiteral("13/27") << QVariant();
        QTest::newRow("month 0") << QStringLiteral("0/27") << QVariant();
        QTest::newRow("three parts") << QStringLiteral("05/27/01") << QVariant();
        // A three-digit year is no expiry a batch can have.
        QTest::newRow("year 127") << QStringLiteral("5/127") << QVariant();
        QTest::newRow("ISO date") << QStringLiteral("2027-05-31") << QVariant(QStringLiteral("2027-05-31T00:00:00.000"));
        QTest::newRow("words") << QStringLiteral("next year") << QVariant();
        QTest::newRow("empty") << QString() << QVariant();
    }
    void typedExpiry()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, sent);
        IncomingChallanLine line;
        line.expiry = typed;
        const json out = line.toJson();
        if (sent.isNull())
            QVERIFY2(out["expiryDate"].is_null(), out.dump().c_str());
        else
            QCOMPARE(qs(out["expiryDate"].get<std::string>()), sent.toString());
    }

    // Saving without touching the expiry sends the stored text, whatever it is; a typed one is read.
    void storedExpiryGoesBackUnchanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << QStringLiteral("2027-05-31") << QStringLiteral("05/27");
        QTest::newRow("UTC midnight") << QStringLiteral("2027-05-31T00:00:00.000Z") << QStringLiteral("05/27");
        // Midnight of 1 June in India, where the tests run: the month on the local clock.
        QTest::newRow("UTC moment of the next local day") << QStringLiteral("2027-05-31T18:30:00.000Z") << QStringLiteral("06/27");
        QTest::newRow("free text") << QStringLiteral("end of batch") << QStringLiteral("end of batch");
    }
    void storedExpiryGoesBackUnchanged()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        ChallanItem item;
        item.medicineName = QStringLiteral("Dolo 650");
        item.expiryDate = stored;
        IncomingChallanLine line = IncomingChallanLine::fromChallanItem(item);
        QCOMPARE(line.expiry, shown);
        QCOMPARE(qs(line.toJson()["expiryDate"].get<std::string>()), stored);
        line.expiry = QStringLiteral("06/28");
        QCOMPARE(qs(line.toJson()["expiryDate"].get<std::string>()), QStringLiteral("2028-06-01T00:00:00.000Z"));
        line.expiry = shown; // typed back to what it showed: as stored again
        QCOMPARE(qs(line.toJson()["expiryDate"].get<std::string>()), stored);
    }

    void storedLineFillsTheFields()
    {
        ChallanItem item;
        item.medicineId = QStringLiteral("m-1");
        item.medicineName = QStringLiteral("Azee 500");
        item.quantity = 10;
        item.unitPrice = 12.5;
        item.gstPercent = 12;
        item.tradeDiscountPct = 10;
        item.mrpPrice = 0;
        item.unit = QStringLiteral("Pouch");
        const IncomingChallanLine line = IncomingChallanLine::fromChallanItem(item);
        QCOMPARE(line.qty, QStringLiteral("10.0"));
        QCOMPARE(line.rateText, QStringLiteral("12.5"));
        QCOMPARE(line.mrp, QString()); // no MRP: an empty field, sent as 0
        QCOMPARE(line.unit, QStringLiteral("Strip")); // a unit outside the list
        QCOMPARE(line.taxableValue(), 112.5);
        QCOMPARE(line.gstAmount(), 13.5);
        QCOMPARE(line.totalPrice(), 126.0);
        const json out = line.toJson();
        QStringList keys;
        for (const auto& [key, value] : out.items())
            keys << qs(key);
        QCOMPARE(keys, QStringList({"medicineId", "medicineName", "hsnCode", "batchNo", "expiryDate", "quantity", "freeQty", "rate",
                                    "mrp", "discountPct", "gstPct", "unit", "packSize"}));
        QCOMPARE(out["mrp"].get<double>(), 0.0);
        QVERIFY(out["hsnCode"].is_null() && out["batchNo"].is_null() && out["packSize"].is_null());
    }

    // The value after the discount to the paisa, its GST to the paisa on that value, the total their sum:
    // the figures the server stores for the line.
    void figuresToThePaisa_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("gst");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("gstAmount");
        QTest::addColumn<double>("total");
        QTest::newRow("half a paisa of GST") << "1" << "2.50" << "0" << "5" << 2.5 << 0.13 << 2.63;
        QTest::newRow("a value with a fraction of a paisa") << "3" << "33.333" << "0" << "12" << 100.0 << 12.0 << 112.0;
        QTest::newRow("discount, then GST") << "10" << "12.5" << "10" << "12" << 112.5 << 13.5 << 126.0;
        QTest::newRow("no GST") << "2" << "10.005" << "0" << "0" << 20.01 << 0.0 << 20.01;
    }
    void figuresToThePaisa()
    {
        QFETCH(QString, qty);
        QFETCH(QString, rate);
        QFETCH(QString, discount);
        QFETCH(QString, gst);
        IncomingChallanLine line;
        line.qty = qty;
        line.rateText = rate;
        line.discount = discount;
        line.gst = gst;
        QTEST(line.taxableValue(), "taxable");
        QTEST(line.gstAmount(), "gstAmount");
        QTEST(line.totalPrice(), "total");
    }

    void unreadableAmountsCountAsZero()
    {
        IncomingChallanLine line;
        line.qty = QStringLiteral("ten");
        line.rateText = QStringLiteral("50");
        QCOMPARE(line.taxableValue(), 0.0);
        QCOMPARE(line.toJson()["quantity"].get<double>(), 0.0);

        IncomingChallanLine blank;
        blank.qty.clear(); // a cleared quantity is still a line a picked medicine may fill
        QVERIFY(blank.isEmpty());
        blank.qty = QStringLiteral("2");
        QVERIFY(!blank.isEmpty());
        blank.qty = QStringLiteral("1");
        blank.rateText = QStringLiteral("3");
        QVERIFY(!blank.isEmpty());
    }

    void pickedMedicineKeepsQuantitiesAndExpiry()
    {
        IncomingChallanLine line;
        line.qty = QStringLiteral("4");
        line.discount = QStringLiteral("5");
        line.expiry = QStringLiteral("03/29");
        line.unit = QStringLiteral("Box");
        MedicineListItemDto medicine;
        medicine.id = QStringLiteral("med-9");
        medicine.name = QStringLiteral("Pan 40");
        medicine.purchasePrice = 0;
        medicine.mrpPrice = 80;
        medicine.gstPercent = 12;
        medicine.unit = QStringLiteral("Pouch");
        line.populateFromMedicine(medicine);
        QCOMPARE(line.name, QStringLiteral("Pan 40"));
        QCOMPARE(line.rateText, QString()); // no purchase price: empty, reads 0
        QCOMPARE(line.mrp, QStringLiteral("80.0"));
        QCOMPARE(line.unit, QStringLiteral("Box"));
        QCOMPARE(line.qty, QStringLiteral("4"));
        QCOMPARE(line.discount, QStringLiteral("5"));
        QCOMPARE(line.expiry, QStringLiteral("03/29"));
        line.name = QStringLiteral("Pan 40 renamed");
        QCOMPARE(qs(line.toJson()["medicineId"].get<std::string>()), QStringLiteral("med-9"));
    }
};

QTEST_MAIN(TestIncomingChallanLine)
#include "tst_incoming_challan_line.moc"
