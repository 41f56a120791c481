// The catalogue's records and the public cart: strict lines (a missing flag or a price as text fails the
// line), the price shown, the special price and description as typed, the cart's order after a medicine
// is removed and added again, a medicine gone after a refresh, and the order's wire form.

#include "features/catalog/models/catalog_models.h"
#include "features/catalog/models/public_cart.h"
#include "features/catalog/screens/admin_catalog_screen.h"
#include "features/catalog/screens/admin_orders_screen.h"

#include <QtTest>

using namespace kelvora;
using json = nlohmann::ordered_json;

namespace {

// A complete, valid line priced at 100 with no custom or display price. The tests change one field
// of a copy, so a failure to parse can be put down to that field.
json line(const char* medicineId)
{
    return json{{"id", std::string("L-") + medicineId}, {"medicineId", medicineId}, {"medicineName", medicineId},
                {"genericName", nullptr},               {"manufacturerName", nullptr}, {"sellingPrice", 100},
                {"customPrice", nullptr},               {"displayPrice", nullptr},   {"stockQuantity", 12},
                {"isActive", true}};
}

} // namespace

class TestCatalogRecords : public QObject {
    Q_OBJECT
private slots:
    void linesAreStrict()
    {
        const auto item = CatalogItemDto::fromJson(line("a"));
        QCOMPARE(item.sellingPrice, 100.0); // an integer is a number
        QVERIFY(!item.customPrice);
        json noFlag = line("a");
        noFlag.erase("isActive");
        QVERIFY_THROWS_EXCEPTION(std::exception, CatalogItemDto::fromJson(noFlag));
        json textPrice = line("a");
        textPrice["sellingPrice"] = "100";
        QVERIFY_THROWS_EXCEPTION(std::exception, CatalogItemDto::fromJson(textPrice));
        // Both description and isActive are absent here. The next check supplies them, and shows
        // that a null description and a false flag are accepted.
        QVERIFY_THROWS_EXCEPTION(std::exception, CatalogDto::fromJson(json{{"id", "c"}, {"name", "n"}}));
        QCOMPARE(CatalogDto::fromJson(json{{"id", "c"}, {"name", "n"}, {"description", nullptr}, {"isActive", false}}).name,
                 QStringLiteral("n"));
    }

    // An invalid QVariant stands for a price that is not set: linePrice() then leaves the null
    // from line() in place. The 100 in the last row is that line's selling price.
    void linePrice_data()
    {
        QTest::addColumn<QVariant>("display");
        QTest::addColumn<QVariant>("custom");
        QTest::addColumn<double>("shown");
        QTest::newRow("display first") << QVariant(80.0) << QVariant(90.0) << 80.0;
        QTest::newRow("then custom") << QVariant() << QVariant(90.0) << 90.0;
        // Zero is a price that has been set. Testing the value for truth, rather than for
        // presence, would fall through to 100.
        QTest::newRow("custom of 0") << QVariant() << QVariant(0.0) << 0.0;
        QTest::newRow("then selling") << QVariant() << QVariant() << 100.0;
    }

    void linePrice()
    {
        QFETCH(QVariant, display);
        QFETCH(QVariant, custom);
        QFETCH(double, shown);
        json j = line("a");
        if (display.isValid())
            j["displayPrice"] = display.toDouble();
        if (custom.isValid())
            j["customPrice"] = custom.toDouble();
        QCOMPARE(CatalogItemDto::fromJson(j).linePrice(), shown);
    }

    void typedTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("price");
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("letters") << "abc" << QVariant();
        QTest::newRow("negative") << "-5" << QVariant();
        QTest::newRow("zero") << "0" << QVariant(0.0);
        QTest::newRow("ninety") << " 90 " << QVariant(90.0);
        // QString's number parsing accepts "inf", so a successful conversion alone does not make a
        // price; the value must also be finite.
        QTest::newRow("not finite") << "inf" << QVariant();
    }

    void typedTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, price);
        const std::optional<double> read = specialPriceFrom(typed);
        // Presence is compared first, and a mismatch ends the test there, so the value is compared
        // only when both sides have one. This keeps "0", a price of 0, apart from an empty text,
        // which is no price.
        QCOMPARE(read.has_value(), price.isValid());
        if (read)
            QCOMPARE(*read, price.toDouble());
        QVERIFY(!descriptionFrom(QStringLiteral("   ")));
        QCOMPARE(descriptionFrom(QStringLiteral(" For BP ")), std::optional<QString>(QStringLiteral("For BP")));
    }

    void cartKeepsItsOrder()
    {
        PublicCart cart;
        cart.add(QStringLiteral("a"));
        cart.add(QStringLiteral("b"));
        cart.add(QStringLiteral("a"));
        cart.add(QStringLiteral("a"));
        // Adding a medicine that is already in the cart raises its quantity: "a" was added three
        // times around a single "b".
        QCOMPARE(cart.quantity(QStringLiteral("a")), 3);
        cart.remove(QStringLiteral("a"));
        QCOMPARE(cart.quantity(QStringLiteral("a")), 2);
        cart.remove(QStringLiteral("a"));
        // The quantity goes from 2 to 1 to 0, and at 0 the entry itself goes, with its place in
        // the order. Had it stayed at 0, the next add would bring "a" back in front of "b".
        cart.remove(QStringLiteral("a"));
        QCOMPARE(cart.quantity(QStringLiteral("a")), 0);
        cart.add(QStringLiteral("a")); // removed, then added again: last
        QCOMPARE(cart.totalItems(), 2);
        QCOMPARE(cart.entries().front().first, QStringLiteral("b"));
        QCOMPARE(cart.entries().back().first, QStringLiteral("a"));

        // "b" no longer listed after a refresh: shown, priced 0, not sent.
        std::vector<CatalogItemDto> catalogue{CatalogItemDto::fromJson(line("a"))};
        // The catalogue now lists "a" alone, but the cart still yields two lines. "b" adds 0 and
        // "a" adds 1 × 100, hence the total of 100.
        const auto lines = cartLines(cart, catalogue);
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0].name, QStringLiteral("No longer available"));
        QCOMPARE(lines[0].total(), 0.0);
        QCOMPARE(cartTotal(lines), 100.0);
        // Name and phone are trimmed, and notes of nothing but spaces become null. The comparison
        // is of the dumped text, so the key order counts too; ordered_json keeps keys in the order
        // they were inserted.
        const json sent = orderRequest(QStringLiteral(" Asha "), QStringLiteral(" 98765 "), QStringLiteral("  "), lines).toJson();
        QCOMPARE(QString::fromStdString(sent.dump()),
                 QStringLiteral(R"({"customerName":"Asha","customerPhone":"98765","notes":null,"items":[{"medicineId":"a","quantity":1}]})"));
    }

    void statusLooks()
    {
        QCOMPARE(orderStatusLook(json(0)).text, QStringLiteral("Pending"));
        QCOMPARE(orderStatusLook(json(3)).text, QStringLiteral("Cancelled"));
        // Past the known codes the look falls back to "Unknown". The same goes for the text "1"
        // and the double 1.0 below: the JSON value must be an integer, not merely equal to one.
        QCOMPARE(orderStatusLook(json(5)).text, QStringLiteral("Unknown"));
        QCOMPARE(orderStatusLook(json("1")).text, QStringLiteral("Unknown"));
        QCOMPARE(orderStatusLook(json(1.0)).text, QStringLiteral("Unknown"));
    }

    void shareAddress()
    {
        // The portal's base already ends in a slash, and the expected text has a single one before
        // the "#".
        const QUrl url = catalogShareUrl(QStringLiteral("https://portal.example/"), QStringLiteral("https://chat.example/"),
                                         QStringLiteral("greenlife"));
        QCOMPARE(url.host(), QStringLiteral("chat.example"));
        // Fully decoded, to compare with the plain message. A raw "#" would have started the URL's
        // fragment and cut the message off just before the catalogue's path.
        const QString text = QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        QCOMPARE(text, QStringLiteral("Check out our pharmacy catalog and place orders directly on WhatsApp:\n"
                                      "https://portal.example/#/c/greenlife"));
        // The whole message is one component: its "#", ":" and "/" are encoded.
        QVERIFY(!url.toString(QUrl::FullyEncoded).contains(u'#'));
    }
};

QTEST_MAIN(TestCatalogRecords)
#include "tst_catalog_records.moc"
