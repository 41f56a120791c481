/*
 * Checks the GST arithmetic and the discounted line calculation, down to the last bit of the
 * amounts and the wording of the step texts. The _data slots fill in rows of inputs and expected
 * figures; the slot of the same name without the suffix runs once per row, fetches the columns by
 * name and compares the outcome, so the two must be renamed together. The text, equality and hash
 * tests hold their few cases inline. Amounts are compared by bit pattern, so 0.0 and -0.0 count as
 * different.
 */
#include <QTest>

#include "core/calc_engine/helpers.h"
#include "core/calc_engine/item_calculator.h"
#include "core/calc_engine/tax_engine.h"

#include <bit>
#include <cmath>
#include <cstdint>

using namespace kelvora;

// A discount list is a column type in itemCompute_data, and Qt Test stores column values by meta
// type. The macro has to stand outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(kelvora::Discount)
Q_DECLARE_METATYPE(std::vector<kelvora::Discount>)

namespace {

// Money must match to the bit, not within a tolerance.
#define EXPECT_EXACT(actual, expected)                                                                   \
    QVERIFY2(std::bit_cast<std::uint64_t>(double(actual)) == std::bit_cast<std::uint64_t>(double(expected)), \
             qPrintable(QStringLiteral(#actual ": got %1, expected %2")                                  \
                            .arg(double(actual), 0, 'g', 17)                                             \
                            .arg(double(expected), 0, 'g', 17)))

PercentageDiscount pct(const char* label, double p) { return {QString::fromUtf8(label), p}; }
FlatDiscount flat(const char* label, double a) { return {QString::fromUtf8(label), a}; }
ApportionedDiscount share(const char* label, double a) { return {QString::fromUtf8(label), a}; }

} // namespace

class CalcLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void computeGst_data();
    void computeGst();
    void recordTexts();
    void recordEqualityAndHash();
    void itemCompute_data();
    void itemCompute();
};

void CalcLine::computeGst_data()
{
    // The first four columns are inputs, the other five are expected. Row values are streamed in
    // this order and must have the column's exact type, which is why whole amounts are written
    // 100.0 and not 100.
    QTest::addColumn<double>("taxableIn");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("zero");
    QTest::addColumn<bool>("inter");
    QTest::addColumn<double>("taxable");
    QTest::addColumn<double>("gst");
    QTest::addColumn<double>("cgst");
    QTest::addColumn<double>("sgst");
    QTest::addColumn<double>("total");

    QTest::newRow("100 at 18") << 100.0 << 18.0 << false << false << 100.0 << 18.0 << 9.0 << 9.0 << 118.0;
    // The inter flag moves nothing to IGST: the amounts equal those of the row above, and igst is
    // still checked against 0.0.
    QTest::newRow("inter changes nothing") << 100.0 << 18.0 << false << true << 100.0 << 18.0 << 9.0 << 9.0 << 118.0;
    // the odd paisa goes where the stored half lies
    QTest::newRow("1 at 5") << 1.0 << 5.0 << false << false << 1.0 << 0.05 << 0.03 << 0.02 << 1.05;
    // GST 0.15 halves to 0.075, which is stored just below the tie, so CGST rounds down to 0.07
    // and SGST takes the remaining 0.08.
    QTest::newRow("3 at 5") << 3.0 << 5.0 << false << false << 3.0 << 0.15 << 0.07 << 0.08 << 3.15;
    QTest::newRow("9 at 5") << 9.0 << 5.0 << false << false << 9.0 << 0.45 << 0.23 << 0.22 << 9.45;
    // 5 % of 0.3 is 0.015, stored just below the tie, so GST is a single paisa. It cannot be
    // split: CGST gets 0.01 and SGST nothing.
    QTest::newRow("0.3 at 5") << 0.3 << 5.0 << false << false << 0.3 << 0.01 << 0.01 << 0.0 << 0.31;
    // 77.27 / 2 is stored just below 38.635: CGST 38.63 and the rest, 38.64, never 38.63 or 38.64 twice
    QTest::newRow("77.27 of GST") << 429.28 << 18.0 << false << false << 429.28 << 77.27 << 38.63 << 38.64 << 506.55;
    // 6.75 / 2 = 3.375 is held exactly, so this is a real tie and CGST rounds away from zero.
    QTest::newRow("exact tie half") << 45.0 << 15.0 << false << false << 45.0 << 6.75 << 3.38 << 3.37 << 51.75;
    QTest::newRow("taxable rounded first") << 10.004 << 18.0 << false << false << 10.0 << 1.8 << 0.9 << 0.9 << 11.8;
    QTest::newRow("zero bill") << 99.999 << 18.0 << true << false << 100.0 << 0.0 << 0.0 << 0.0 << 100.0;
    QTest::newRow("rate 0") << 12.345 << 0.0 << false << false << 12.35 << 0.0 << 0.0 << 0.0 << 12.35;
    // A rate below zero counts as no tax, and the resulting zeros must be positive ones. A
    // negative taxable, as in the next row, does carry its sign into the GST and both halves.
    QTest::newRow("negative rate") << 50.0 << -5.0 << false << false << 50.0 << 0.0 << 0.0 << 0.0 << 50.0;
    QTest::newRow("negative taxable") << -100.0 << 18.0 << false << false << -100.0 << -18.0 << -9.0 << -9.0 << -118.0;
}

void CalcLine::computeGst()
{
    QFETCH(double, taxableIn);
    QFETCH(double, rate);
    QFETCH(bool, zero);
    QFETCH(bool, inter);
    QFETCH(double, taxable);
    QFETCH(double, gst);
    QFETCH(double, cgst);
    QFETCH(double, sgst);
    QFETCH(double, total);
    const TaxResult r = TaxEngine::computeGst(TaxSpec{rate, zero, inter}, taxableIn);
    EXPECT_EXACT(r.taxable, taxable);
    EXPECT_EXACT(r.gst, gst);
    EXPECT_EXACT(r.cgst, cgst);
    EXPECT_EXACT(r.sgst, sgst);
    EXPECT_EXACT(r.total, total);
    EXPECT_EXACT(r.igst, 0.0);
    // Adding the halves in binary can miss the stored gst by a last bit, so the sum is rounded
    // before the exact comparison.
    EXPECT_EXACT(roundTo2(r.cgst + r.sgst), r.gst);
    // Every figure showing the halves splits with the same rule.
    const GstHalves halves = splitGst(r.gst);
    EXPECT_EXACT(halves.cgst, cgst);
    EXPECT_EXACT(halves.sgst, sgst);
}

void CalcLine::recordTexts()
{
    QCOMPARE(TaxSpec{18.0}.toString(), QStringLiteral("TaxSpec(gst: 18.0%, zero: false, inter: false)"));
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    QCOMPARE((TaxSpec{12.5, true, false}.toString()), QStringLiteral("TaxSpec(gst: 12.5%, zero: true, inter: false)"));
    QCOMPARE(TaxEngine::computeGst(TaxSpec{18.0}, 100).toString(),
             QStringLiteral("TaxResult(taxable: 100.0, gst: 18.0, cgst: 9.0, sgst: 9.0, igst: 0.0, total: 118.0)"));
    QCOMPARE(discountToString(pct("Trade Disc", 10)), QStringLiteral("PercentageDiscount(Trade Disc, 10.0%)"));
    QCOMPARE(discountToString(flat("Discount", 15)), QStringLiteral("FlatDiscount(Discount, ₹15.0)"));
    QCOMPARE(discountToString(share("Bill Disc", 2.5)), QStringLiteral("ApportionedDiscount(Bill Disc, ₹2.5)"));
    const ItemCalcResult r = ItemCalculator::compute({pct("Trade Disc", 10)}, TaxSpec{18.0}, 2, 10);
    QCOMPARE(r.toString(), QStringLiteral("ItemCalcResult(gross: 20.0, disc: 2.0, taxable: 18.0, gst: 3.24, total: 21.24)"));
    // GST is the last step. A step's own amount has two decimals, while the running value after
    // the arrow takes the shortest form with at least one decimal, such as ₹18.0.
    QCOMPARE(r.steps.back().toString(), QStringLiteral("GST 18.0%: + ₹3.24 → ₹21.24"));
}

void CalcLine::recordEqualityAndHash()
{
    QVERIFY((TaxSpec{18.0, false, false} == TaxSpec{18.0, false, false}));
    QVERIFY((TaxSpec{18.0, false, false} != TaxSpec{18.0, false, true}));
    // 0.0 and -0.0 compare equal as doubles but differ in their bits, so a hash over the raw bits
    // would give equal rates different hashes.
    QCOMPARE(qHash(TaxSpec{0.0}), qHash(TaxSpec{-0.0}));
    // same label and value but another kind is another discount
    QVERIFY(Discount(flat("Disc", 5)) != Discount(share("Disc", 5)));
    QVERIFY(Discount(flat("Disc", 5)) == Discount(flat("Disc", 5)));
    QVERIFY(Discount(pct("Disc", 5)) != Discount(pct("Other", 5)));
    QCOMPARE(qHash(Discount(pct("Disc", 5))), qHash(Discount(pct("Disc", 5))));
}

void CalcLine::itemCompute_data()
{
    QTest::addColumn<std::vector<Discount>>("discounts");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("zeroBill");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<QStringList>("steps");
    // gross, discount, taxable, gst, cgst, sgst, total
    QTest::addColumn<QList<double>>("money");

    QTest::newRow("worked line")
        << std::vector<Discount>{pct("Trade Disc", 10)} << 18.0 << false << 2.0 << 10.0
        << QStringList{"Gross: 2 × ₹10.00 → ₹20.0", "Trade Disc: - 10.0% (₹2.00) → ₹18.0",
                       "GST 18.0%: + ₹3.24 → ₹21.24"}
        << QList<double>{20, 2, 18, 3.24, 1.62, 1.62, 21.24};
    // 12.5 % of 77 is 9.625, an exact tie that becomes 9.63. GST on 67.37 is 3.3685, rounded to
    // 3.37, and its half 1.685 goes up to 1.69, leaving 1.68.
    QTest::newRow("half-paisa discount rounds up")
        << std::vector<Discount>{pct("Item Disc", 12.5)} << 5.0 << false << 7.0 << 11.0
        << QStringList{"Gross: 7 × ₹11.00 → ₹77.0", "Item Disc: - 12.5% (₹9.63) → ₹67.37",
                       "GST 5.0%: + ₹3.37 → ₹70.74"}
        << QList<double>{77, 9.63, 67.37, 3.37, 1.69, 1.68, 70.74};
    // A discount works on the rounded value the one before it left: 10 % of 99.99 gives 10.00,
    // then 5 % of 89.99 gives 4.50. Taking 5 % of the gross would give 5.00 instead.
    QTest::newRow("discounts in order")
        << std::vector<Discount>{pct("Trade Disc", 10), pct("Scheme Disc", 5)} << 12.0 << false << 3.0 << 33.33
        << QStringList{"Gross: 3 × ₹33.33 → ₹99.99", "Trade Disc: - 10.0% (₹10.00) → ₹89.99",
                       "Scheme Disc: - 5.0% (₹4.50) → ₹85.49", "GST 12.0%: + ₹10.26 → ₹95.75"}
        << QList<double>{99.99, 14.5, 85.49, 10.26, 5.13, 5.13, 95.75};
    // Only 30 of the 50 can be taken. With nothing left to tax there is no GST step, although the
    // rate is 12.
    QTest::newRow("flat limited to the line")
        << std::vector<Discount>{flat("Discount", 50)} << 12.0 << false << 1.5 << 20.0
        << QStringList{"Gross: 1.50 × ₹20.00 → ₹30.0", "Discount: - ₹30.00 → ₹0.0"}
        << QList<double>{30, 30, 0, 0, 0, 0, 0};
    QTest::newRow("apportioned text")
        << std::vector<Discount>{share("Bill Disc", 2.345)} << 5.0 << false << 1.0 << 100.0
        << QStringList{"Gross: 1 × ₹100.00 → ₹100.0", "Bill Disc: - ₹2.35 (apportioned) → ₹97.65",
                       "GST 5.0%: + ₹4.88 → ₹102.53"}
        << QList<double>{100, 2.35, 97.65, 4.88, 2.44, 2.44, 102.53};
    QTest::newRow("zero discounts leave no step")
        << std::vector<Discount>{pct("Item Disc", 0), flat("Discount", 0), share("Bill Disc", 0)} << 18.0 << false
        << 1.0 << 50.0 << QStringList{"Gross: 1 × ₹50.00 → ₹50.0", "GST 18.0%: + ₹9.00 → ₹59.0"}
        << QList<double>{50, 0, 50, 9, 4.5, 4.5, 59};
    // Unlike a negative percentage, a negative rupee amount is ignored: no step appears and the
    // line stays at 50 instead of rising to 55. The rate of 0 adds no step either.
    QTest::newRow("negative flat takes nothing")
        << std::vector<Discount>{flat("Discount", -5)} << 0.0 << false << 1.0 << 50.0
        << QStringList{"Gross: 1 × ₹50.00 → ₹50.0"} << QList<double>{50, 0, 50, 0, 0, 0, 50};
    QTest::newRow("zero-GST bill")
        << std::vector<Discount>{} << 18.0 << true << 4.0 << 12.5
        << QStringList{"Gross: 4 × ₹12.50 → ₹50.0"} << QList<double>{50, 0, 50, 0, 0, 0, 50};
    QTest::newRow("no discounts")
        << std::vector<Discount>{} << 12.0 << false << 3.0 << 10.0
        << QStringList{"Gross: 3 × ₹10.00 → ₹30.0", "GST 12.0%: + ₹3.60 → ₹33.6"}
        << QList<double>{30, 0, 30, 3.6, 1.8, 1.8, 33.6};
    // A percentage is not limited: 150 % takes 1.5 times the gross, the line stays at 0 and a rupee
    // discount after it finds nothing left; a negative percent raises the line and the discount total
    // goes below zero.
    QTest::newRow("percent above 100 takes the line below zero")
        << std::vector<Discount>{pct("Item Disc", 150), flat("Discount", 5)} << 12.0 << false << 2.0 << 10.0
        << QStringList{"Gross: 2 × ₹10.00 → ₹20.0", "Item Disc: - 150.0% (₹30.00) → ₹-10.0"}
        << QList<double>{20, 30, 0, 0, 0, 0, 0};
    QTest::newRow("negative percent raises the line")
        << std::vector<Discount>{pct("Item Disc", -10)} << 12.0 << false << 2.0 << 10.0
        << QStringList{"Gross: 2 × ₹10.00 → ₹20.0", "Item Disc: - -10.0% (₹-2.00) → ₹22.0", "GST 12.0%: + ₹2.64 → ₹24.64"}
        << QList<double>{20, -2, 22, 2.64, 1.32, 1.32, 24.64};
}

void CalcLine::itemCompute()
{
    QFETCH(std::vector<Discount>, discounts);
    QFETCH(double, rate);
    QFETCH(bool, zeroBill);
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(QStringList, steps);
    QFETCH(QList<double>, money);

    const ItemCalcResult r = ItemCalculator::compute(discounts, TaxSpec{rate, zeroBill, false}, qty, price);
    QStringList actualSteps;
    for (const CalcStep& s : r.steps)
        actualSteps << s.toString();
    QCOMPARE(actualSteps, steps);
    EXPECT_EXACT(r.gross, money[0]);
    EXPECT_EXACT(r.discount, money[1]);
    EXPECT_EXACT(r.taxable, money[2]);
    EXPECT_EXACT(r.gst, money[3]);
    EXPECT_EXACT(r.cgst, money[4]);
    EXPECT_EXACT(r.sgst, money[5]);
    EXPECT_EXACT(r.total, money[6]);
    EXPECT_EXACT(r.igst, 0.0);
    // The result hands back the discounts as given, including the zero and negative ones that left
    // no step.
    QVERIFY(r.discounts == discounts);
    // This matters for the 150 % row, whose step text shows ₹-10.0 while the taxable and total
    // come back as 0.
    QVERIFY(r.taxable >= 0.0 && r.total >= 0.0);
}

// Runs the slots with a core application only, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(CalcLine)
#include "tst_calc_line.moc"
