// A medicine row of the counter's search keeps each price as it was stored: shown with the same text,
// summed with its value, and written back with the same kind, whether it came from a reply or from the
// local store's columns.

#include <QTest>

#include "models/medicine_row.h"

using namespace kelvora;

class MedicineRowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pricesKeepTheirStoredText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");  // "-" for none
        QTest::addColumn<double>("value");  // -1 for none
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("a real") << QVariant(18.0) << "18.0" << 18.0 << QByteArray("18.0");
        QTest::newRow("an integer") << QVariant(qint64(18)) << "18" << 18.0 << QByteArray("18");
        QTest::newRow("a real with decimals") << QVariant(12.5) << "12.5" << 12.5 << QByteArray("12.5");
        QTest::newRow("a text") << QVariant(QStringLiteral("18.00")) << "18.00" << 18.0 << QByteArray("\"18.00\"");
        QTest::newRow("a text that is no number") << QVariant(QStringLiteral("n/a")) << "n/a" << -1.0 << QByteArray("\"n/a\"");
        QTest::newRow("null") << QVariant() << "-" << -1.0 << QByteArray("null");
    }
    void pricesKeepTheirStoredText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QByteArray, json);
        const QVariantMap columns{{QStringLiteral("id"), QStringLiteral("m1")}, {QStringLiteral("mrp"), stored}};
        const MedicineRow fromStore = MedicineRow::fromStored(columns);
        const MedicineRow fromReply = MedicineRow::fromJson(kelvora::json::parse("{\"id\":\"m1\",\"mrp\":" + json.toStdString() + "}"));
        for (const MedicineRow& row : {fromStore, fromReply}) {
            QCOMPARE(row.mrp.text().value_or(QStringLiteral("-")), text);
            QCOMPARE(row.mrp.value().value_or(-1), value);
            QCOMPARE(row.mrp.isMissing(), text == QLatin1String("-"));
            QCOMPARE(QByteArray::fromStdString(row.toJson()["mrp"].dump()), json);
        }
    }

    // The stock a sale is checked against, and the row read back from what it writes.
    void stockAndRoundTrip()
    {
        const auto row = MedicineRow::fromJson(kelvora::json::parse(
            R"({"id":"m1","name":"Dolo","stockQuantity":"6","originalStock":10,"mrpPrice":20,"unitOptions":[{"Unit":"Strip"}],
                "batchNumber":"","rackRow":2})"));
        QCOMPARE(row.storedStock(), 10.0);
        QCOMPARE(row.stockQuantity, 6.0);
        QCOMPARE(row.unitOptions, std::optional<QString>(QStringLiteral(R"([{"Unit":"Strip"}])")));
        QCOMPARE(row.batchNumber, std::optional<QString>(QString())); // empty, not absent
        QCOMPARE(row.rackRow, std::optional<QString>(QStringLiteral("2")));
        QVERIFY(!row.schedule);
        const MedicineRow again = MedicineRow::fromJson(row.toJson());
        QCOMPARE(again.toJson().dump(), row.toJson().dump());
        QCOMPARE(MedicineRow::fromJson(kelvora::json::parse(R"({"stockQuantity":4})")).storedStock(), 4.0);
    }
};

QTEST_GUILESS_MAIN(MedicineRowTest)
#include "tst_medicine_row.moc"
