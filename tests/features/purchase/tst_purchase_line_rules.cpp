// Typed text into a purchase line and back: number cells that keep the user's own text while it reads
// as the stored value, the expiry entry, the alert levels, the selling price from the MRP, and the
// units of sale with their prices under either spelling of the conversion key.

#include "features/purchase/logic/purchase_line_rules.h"

#include <QtTest>

using namespace kelvora;
using namespace kelvora::purchase_lines;

// Checks the rules that turn typed purchase-line text into stored values and back, with no window
// or server involved. Qt Test runs the private slots as tests, and a slot named with a _data
// suffix supplies the rows for the test of the same name, so the two must be renamed together.
// Each test builds its own PurchaseFormItem, so nothing carries over between slots. The later
// tests follow one chain: a selling price or a unit quantity changes, unit prices are
// recalculated, and the result is read from the stored JSON entry or from the chip shown to the
// user.
class TestPurchaseLineRules : public QObject {
    Q_OBJECT

private slots:
    // The rule is to compare what the shown text reads as with the stored value, and to rewrite
    // only when they differ. "12." reads as 12 and stays, so the user can go on to type a decimal,
    // while "12" against 95 becomes "95".
    void numberCellsKeepTheUsersText_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("rewritten"); // "<keep>" when the cell is left alone
        const QString keep = QStringLiteral("<keep>");
        QTest::newRow("zero, empty") << QString() << 0.0 << keep;
        QTest::newRow("zero typed") << QStringLiteral("0") << 0.0 << keep;
        QTest::newRow("point after whole") << QStringLiteral("12.") << 12.0 << keep;
        QTest::newRow("trailing zero") << QStringLiteral("12.0") << 12.0 << keep;
        QTest::newRow("half typed decimal") << QStringLiteral("12.5") << 12.5 << keep;
        QTest::newRow("value set elsewhere") << QStringLiteral("12") << 95.0 << QStringLiteral("95");
        // A fraction is written with two decimals and a whole number with none, so 2.5 gives
        // "2.50" but 95 gives "95".
        QTest::newRow("fraction written short") << QString() << 2.5 << QStringLiteral("2.50");
        // A stored 0 blanks the cell rather than writing "0". The result here is a present but
        // empty string, which is not the same as no result, meaning keep.
        QTest::newRow("value cleared elsewhere") << QStringLiteral("7") << 0.0 << QString();
        // "1.2.3" reads as 0 and the stored value is 0, so the two agree and the user can still
        // correct the text.
        QTest::newRow("unreadable reads as 0") << QStringLiteral("1.2.3") << 0.0 << keep;
    }
    void numberCellsKeepTheUsersText()
    {
        QFETCH(QString, shown);
        QFETCH(double, value);
        QFETCH(QString, rewritten);
        const std::optional<QString> got = syncedCellText(shown, value);
        // An empty optional means leave the cell alone. It is mapped to the marker so that it
        // cannot be confused with the empty string that clears a cell.
        QCOMPARE(got.value_or(QStringLiteral("<keep>")), rewritten);
    }

    // Anything unreadable gives 0 instead of an error. Signs and exponents are refused whole, so
    // "-4" is 0 and not 4, and "1e5" is 0 and not 1 or 100000.
    void cellNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("lone point") << QStringLiteral(".") << 0.0;
        QTest::newRow("two points") << QStringLiteral("1.2.3") << 0.0;
        QTest::newRow("whole") << QStringLiteral("12") << 12.0;
        QTest::newRow("trailing point") << QStringLiteral("12.") << 12.0;
        QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
        QTest::newRow("sign refused") << QStringLiteral("-4") << 0.0;
        QTest::newRow("exponent refused") << QStringLiteral("1e5") << 0.0;
    }
    void cellNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(cellNumber(text), value);
    }

    // With or without one slash, four digits read as MMYY and six as MMYYYY, and the date is the
    // first of that month. Other digit counts are ignored: "1/26" has three and "12/202" five.
    void expiryEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored"); // null: ignored
        QTest::newRow("digits only") << QStringLiteral("1226") << QDate(2026, 12, 1);
        QTest::newRow("with slash") << QStringLiteral("12/26") << QDate(2026, 12, 1);
        QTest::newRow("january") << QStringLiteral("01/27") << QDate(2027, 1, 1);
        QTest::newRow("one-digit month") << QStringLiteral("1/26") << QDate();
        QTest::newRow("month 13") << QStringLiteral("13/26") << QDate();
        QTest::newRow("month 0") << QStringLiteral("00/26") << QDate();
        QTest::newRow("half typed") << QStringLiteral("12/2") << QDate();
        QTest::newRow("typing on to a full year") << QStringLiteral("12/202") << QDate();
        QTest::newRow("four-digit year") << QStringLiteral("12/2026") << QDate(2026, 12, 1);
        QTest::newRow("letters") << QStringLiteral("ab/cd") << QDate();
        QTest::newRow("seven digits") << QStringLiteral("12/20261") << QDate();
        // Without its slashes this would be six digits, the length of a month and a full year, so
        // the extra slash itself has to cause the refusal.
        QTest::newRow("two slashes") << QStringLiteral("05/27/01") << QDate();
    }
    void expiryEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        const std::optional<QDateTime> got = expiryFromEntry(typed);
        // A null QDate in the row stands for no result, so presence is checked first and the date
        // is read only when there is one.
        QCOMPARE(got.has_value(), stored.isValid());
        if (got) {
            QCOMPARE(got->date(), stored);
            QCOMPARE(got->time(), QTime(0, 0));
        }
    }

    void typingOnToAFourDigitYearEndsOnThatYear()
    {
        // Keystroke by keystroke, as the cell sees them: 12/20 is already a valid date on the way.
        PurchaseFormItem line;
        // "12/20" stores December 2020, "12/202" gives nothing and leaves that date in place, and
        // "12/2026" then replaces it.
        for (const QString& text : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("12/"), QStringLiteral("12/2"),
                                    QStringLiteral("12/20"), QStringLiteral("12/202"), QStringLiteral("12/2026")}) {
            if (auto date = expiryFromEntry(text))
                line.expiryDate = *date;
        }
        QCOMPARE(line.expiryDate->date(), QDate(2026, 12, 1));
        // The stored year is 2026, but the cell shows two digits, so the text differs from what
        // was typed last.
        QCOMPARE(expiryCellText(line), QStringLiteral("12/26"));
    }

    // One text goes through both readers, which differ in fallback and type: empty or unreadable
    // text gives 10 for the minimum alert and 30 for the expiry alert. A typed 0 is a real level
    // and does not bring the fallback back.
    void alertLevels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("minAlert");
        QTest::addColumn<int>("expiryAlert");
        QTest::newRow("empty") << QString() << 10.0 << 30;
        QTest::newRow("whole") << QStringLiteral("25") << 25.0 << 25;
        QTest::newRow("fraction") << QStringLiteral("30.5") << 30.5 << 30;
        QTest::newRow("zero") << QStringLiteral("0") << 0.0 << 0;
        QTest::newRow("unreadable") << QStringLiteral("x") << 10.0 << 30;
    }
    void alertLevels()
    {
        QFETCH(QString, text);
        QFETCH(double, minAlert);
        QFETCH(int, expiryAlert);
        QCOMPARE(minAlertFromText(text), minAlert);
        QCOMPARE(expiryAlertFromText(text), expiryAlert);
    }

    void gstPickWritesTheRatePlainly()
    {
        QCOMPARE(gstCellText(12), QStringLiteral("12"));
        QCOMPARE(gstCellText(0.25), QStringLiteral("0.25"));
        // A rate of 0 is written as "0", unlike the number cells, where a stored 0 shows as blank.
        QCOMPARE(gstCellText(0), QStringLiteral("0"));
    }

    void mrpFillsOnlyAMissingSellingPrice()
    {
        PurchaseFormItem fresh;
        fresh.mrpPrice = 120;
        fresh.unitOptions = {PurchaseUnitOption::make(QStringLiteral("Box"), 0, 10)};
        QVERIFY(takeMrpAsSellingPrice(fresh));
        QCOMPARE(fresh.sellingPrice, 120.0);
        // Filling the selling price also reprices the units in the same call: 120 times a
        // conversion of 10 gives 1200, replacing the 0 the Box was made with.
        QCOMPARE(fresh.unitOptions.front().price(), 1200.0);

        PurchaseFormItem priced;
        priced.mrpPrice = 120;
        priced.sellingPrice = 95;
        // False tells the caller that nothing was filled, and the existing 95 stands even though
        // the MRP is higher.
        QVERIFY(!takeMrpAsSellingPrice(priced));
        QCOMPARE(priced.sellingPrice, 95.0);
    }

    // A Box of 10 priced as one strip was the fault of reading only the capitalised key.
    void unitPricesFollowTheSellingPrice_data()
    {
        QTest::addColumn<QString>("conversionKey");
        QTest::newRow("ConversionToBase") << QStringLiteral("ConversionToBase");
        QTest::newRow("conversionToBase") << QStringLiteral("conversionToBase");
    }
    void unitPricesFollowTheSellingPrice()
    {
        QFETCH(QString, conversionKey);
        PurchaseFormItem line;
        line.sellingPrice = 50;
        const std::string key = conversionKey.toStdString();
        // The four entries cover the ways a conversion can arrive: a number, a number held as a
        // string, zero, and no key at all. They also mix the capitalised and lower-case unit and
        // price keys.
        line.unitOptions = {PurchaseUnitOption{json{{"Unit", "Box"}, {"Price", 1}, {key, 10}}},
                            PurchaseUnitOption{json{{"unit", "Tablet"}, {"price", 1}, {key, "0.1"}}},
                            PurchaseUnitOption{json{{"Unit", "Vial"}, {"Price", 7}, {key, 0}}},
                            PurchaseUnitOption{json{{"Unit", "Crate"}, {"Price", 7}}}};
        recalculateUnitPrices(line);
        // Each pair is the expected "Price" and "price", in the order of the entries above, with
        // -1 for a key that must be absent. At a selling price of 50, conversion 10 gives 500,
        // "0.1" gives 5, and a missing conversion counts as 1 and gives 50. Both spellings are
        // written whichever one the entry began with.
        const std::pair<double, double> expected[] = {{500, 500}, {5, 5}, {7, -1}, {50, 50}};
        for (size_t i = 0; i < line.unitOptions.size(); ++i) {
            const json& entry = line.unitOptions[i].entry;
            // The entry is const, and reading a missing key from a const json object is undefined,
            // so the absent "price" is tested with contains instead.
            QCOMPARE(entry["Price"].get<double>(), expected[i].first);
            if (expected[i].second >= 0)
                QCOMPARE(entry["price"].get<double>(), expected[i].second);
            else
                QVERIFY(!entry.contains("price")); // conversion 0: left as it was
        }

        // With no selling price there is nothing to derive from, so recalculation keeps the 3 set
        // by hand instead of zeroing it.
        line.sellingPrice = 0;
        line.unitOptions.front().setPrice(3);
        recalculateUnitPrices(line);
        QCOMPARE(line.unitOptions.front().price(), 3.0);
    }

    // A price worked out from the selling price is in paise: no float tail reaches the screen or the server.
    void unitPricesAreInPaise_data()
    {
        QTest::addColumn<double>("sellingPrice");
        QTest::addColumn<QString>("perStrip"); // tablets to the strip, as typed
        QTest::addColumn<double>("tabletPrice");
        QTest::newRow("79.90 over 10") << 79.9 << "10" << 7.99;   // 7.990000000000001 unrounded
        QTest::newRow("100 over 3") << 100.0 << "3" << 33.33;
        QTest::newRow("12.50 over 10") << 12.5 << "10" << 1.25;
    }
    void unitPricesAreInPaise()
    {
        QFETCH(double, sellingPrice);
        QFETCH(QString, perStrip);
        QFETCH(double, tabletPrice);
        PurchaseFormItem line;
        line.unit = QStringLiteral("Strip");
        line.sellingPrice = sellingPrice;
        line.unitOptions = {PurchaseUnitOption::make(QStringLiteral("Strip"), sellingPrice, 1)};
        setUnitOffered(line, QStringLiteral("Tablet"), true);
        QVERIFY(setUnitQuantity(line, QStringLiteral("Tablet"), perStrip));
        // Offering a unit appends its entry, so the tablet is last, after the Strip the line
        // started with.
        const json& tablet = line.unitOptions.back().entry;
        // QCOMPARE on doubles is approximate and would accept 7.990000000000001 as 7.99. The
        // comparison of the dumped JSON text below is what catches a float tail.
        QCOMPARE(tablet["Price"].get<double>(), tabletPrice);
        // What the request carries: the paise alone.
        QCOMPARE(QString::fromStdString(tablet["Price"].dump()), QString::number(tabletPrice));
    }

    void unitsOfSaleOnAStripLine()
    {
        PurchaseFormItem line;
        line.unit = QStringLiteral("Strip");
        line.sellingPrice = 50;

        // A newly offered unit starts with a conversion of 1, so its price equals the selling
        // price until a quantity is typed.
        setUnitOffered(line, QStringLiteral("Box"), true);
        QCOMPARE(line.unitOptions.size(), std::size_t(1));
        QCOMPARE(line.unitOptions[0].price(), 50.0);
        QVERIFY(setUnitQuantity(line, QStringLiteral("Box"), QStringLiteral("10")));
        QCOMPARE(line.unitOptions[0].entry["ConversionToBase"].get<double>(), 10.0);
        QCOMPARE(line.unitOptions[0].price(), 500.0);
        // The Box quantity is shown as the stored conversion, with its decimal. The Tablet chip
        // further down turns 0.1 back into the "10" that was typed.
        QCOMPARE(unitChip(line, QStringLiteral("Box")).quantityText, QStringLiteral("10.0"));
        QCOMPARE(unitChip(line, QStringLiteral("Box")).priceText, QStringLiteral("500.0"));

        // A smaller unit is typed as how many make one strip, and stored as the reciprocal.
        setUnitOffered(line, QStringLiteral("Tablet"), true);
        QVERIFY(setUnitQuantity(line, QStringLiteral("Tablet"), QStringLiteral("10")));
        QCOMPARE(line.unitOptions[1].entry["ConversionToBase"].get<double>(), 0.1);
        QCOMPARE(line.unitOptions[1].price(), 5.0);
        QCOMPARE(unitChip(line, QStringLiteral("Tablet")).quantityText, QStringLiteral("10"));

        // A typed price stands until the next recalculation.
        QVERIFY(setUnitPrice(line, QStringLiteral("Tablet"), QStringLiteral("4.5")));
        QCOMPARE(line.unitOptions[1].price(), 4.5);
        // Changing the Box quantity recalculates every offered unit, so the Tablet goes from the
        // typed 4.5 back to 50 times 0.1, which is 5.
        QVERIFY(setUnitQuantity(line, QStringLiteral("Box"), QStringLiteral("12")));
        QCOMPARE(line.unitOptions[1].price(), 5.0);

        // Qty 0 on a smaller unit stays 0, and its price is left alone.
        QVERIFY(setUnitQuantity(line, QStringLiteral("Tablet"), QStringLiteral("0")));
        // Zero is stored as it is because it has no reciprocal, and recalculation skips a
        // conversion of 0, which is why the 5 survives.
        QCOMPARE(line.unitOptions[1].entry["ConversionToBase"].get<double>(), 0.0);
        QCOMPARE(line.unitOptions[1].price(), 5.0);

        // Unreadable Qty counts as 1; an entry for a unit not offered changes nothing.
        QVERIFY(setUnitQuantity(line, QStringLiteral("Box"), QStringLiteral("x")));
        QCOMPARE(line.unitOptions[0].price(), 50.0);
        QVERIFY(!setUnitQuantity(line, QStringLiteral("Vial"), QStringLiteral("5")));
        QVERIFY(!setUnitPrice(line, QStringLiteral("Vial"), QStringLiteral("5")));
        // The refused Vial calls must not add an entry as a side effect, so only Box and Tablet
        // remain.
        QCOMPARE(line.unitOptions.size(), std::size_t(2));
    }

    void untickingRemovesEverySpellingOfTheUnit()
    {
        PurchaseFormItem line;
        line.unitOptions = {PurchaseUnitOption{json{{"Unit", "Box"}, {"Price", 1}}},
                            PurchaseUnitOption{json{{"unit", "Box"}, {"price", 2}}},
                            PurchaseUnitOption{json{{"Unit", "Strip"}, {"Price", 3}}}};
        QVERIFY(unitChip(line, QStringLiteral("Box")).selected);
        // With two Box entries the chip takes the first, so the price is 1 and not 2.
        QCOMPARE(unitChip(line, QStringLiteral("Box")).priceText, QStringLiteral("1"));
        setUnitOffered(line, QStringLiteral("Box"), false);
        // Both Box entries must go, since one left under the other spelling would keep the chip
        // ticked.
        QCOMPARE(line.unitOptions.size(), std::size_t(1));
        QCOMPARE(line.unitOptions[0].unit(), QStringLiteral("Strip"));

        // A unit that is not offered still gets a chip, unselected, with quantity 1 and price 0 as
        // its texts.
        const UnitChip none = unitChip(line, QStringLiteral("Vial"));
        QVERIFY(!none.selected);
        QCOMPARE(none.quantityText, QStringLiteral("1"));
        QCOMPARE(none.priceText, QStringLiteral("0"));
    }

    void pickersShowListedValuesOnly()
    {
        QCOMPARE(shownUnit(QStringLiteral("Capsule")), QStringLiteral("Capsule"));
        // A value outside the list is shown as the default, Strip for units and General for
        // schedules. "G" is not matched to General as a prefix; it falls back like any unlisted
        // value.
        QCOMPARE(shownUnit(QStringLiteral("Jar")), QStringLiteral("Strip"));
        QCOMPARE(shownSchedule(QStringLiteral("H1")), QStringLiteral("H1"));
        QCOMPARE(shownSchedule(QStringLiteral("G")), QStringLiteral("General"));
        QCOMPARE(shownSchedule(std::nullopt), QStringLiteral("General"));
    }
};

QTEST_GUILESS_MAIN(TestPurchaseLineRules)
#include "tst_purchase_line_rules.moc"
