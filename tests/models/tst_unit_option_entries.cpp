// One entry of a units-of-sale list reads the same wherever it is read: the medicine's unit option, a
// purchase line's option and the counter's units of a cart line.

#include <QTest>

#include "features/billing/logic/cart_operations.h"
#include "models/medicine.h"
#include "models/purchase.h"

using namespace kelvora;

class UnitOptionEntries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows hold the entry and the one answer that the three readers must share, so a rule
    // changed in a single reader fails here.
    void everyReaderTakesTheSameMembers_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("conversion");
        QTest::newRow("capitalised keys, as stored")
            << R"({"Unit":"Box","Price":120,"ConversionToBase":10})" << "Box" << 120.0 << 10.0;
        QTest::newRow("lower-camel keys, numbers as text")
            << R"({"unit":"Box","price":"120.5","conversionToBase":"10"})" << "Box" << 120.5 << 10.0;
        QTest::newRow("both spellings: the capitalised one wins")
            << R"({"unit":"Strip","Unit":"Box","price":6,"Price":5,"conversionToBase":2,"ConversionToBase":10})"
            << "Box" << 5.0 << 10.0;
        // A null counts as absent, separately for each of the three members. The conversion of 0.1
        // shows that fractions below 1 are kept.
        QTest::newRow("a capitalised null gives way to the lower-camel value")
            << R"({"Unit":null,"unit":"Tablet","Price":null,"price":2,"ConversionToBase":null,"conversionToBase":0.1})"
            << "Tablet" << 2.0 << 0.1;
        // Text that is no number gives a price of 0, and a conversion of 0 becomes 1.
        QTest::newRow("unreadable price and conversion")
            << R"({"Unit":"Box","Price":"many","ConversionToBase":0})" << "Box" << 0.0 << 1.0;
    }
    void everyReaderTakesTheSameMembers()
    {
        QFETCH(QString, entry);
        QFETCH(QString, unit);
        QFETCH(double, price);
        QFETCH(double, conversion);
        const json object = json::parse(entry.toStdString());

        const UnitOption option = UnitOption::fromJson(object);
        QCOMPARE(option.unit, unit);
        QCOMPARE(option.price, price);
        QCOMPARE(option.conversionToBase, conversion);

        // This reader holds the JSON entry itself and looks the members up when asked, whereas
        // UnitOption has them as plain fields.
        const PurchaseUnitOption purchased{object};
        QCOMPARE(purchased.unit(), unit);
        QCOMPARE(purchased.price(), price);
        QCOMPARE(purchased.conversionToBase(), conversion);

        // The counter's parser takes the text of a whole list, hence the brackets around the
        // entry. Its prices and conversions are looked up by unit name, so the list of units is
        // checked first.
        const cart::SaleUnits sold = cart::parseUnitOptions(QStringLiteral("[") + entry + QStringLiteral("]"));
        QCOMPARE(sold.units, QStringList{unit});
        QCOMPARE(sold.prices.value(unit), price);
        QCOMPARE(sold.conversions.value(unit), conversion);
    }
};

QTEST_GUILESS_MAIN(UnitOptionEntries)
#include "tst_unit_option_entries.moc"
