/*
 * Checks InvoiceCalculator to the last bit: retail and wholesale bills built from typed lines,
 * bills read from JSON, and a bill put together from finished item results. The tests compare
 * totals, GST slabs and often the printed calculation steps with fixed numbers. The EXPECT macros
 * do the comparing; on the first mismatch they leave the test function, so the checks after it do
 * not run. Nothing is kept between tests.
 */
#include <QTest>

#include "core/calc_engine/invoice_calculator.h"
#include "core/calc_engine/item_calculator.h"

#include <bit>
#include <cstdint>

using namespace kelvora;
using json = nlohmann::ordered_json;

namespace {

// Compares bit patterns, because QCOMPARE allows doubles a small relative difference. As a result
// 0.0 and -0.0 count as different. 17 significant digits are enough to tell any two doubles apart
// in the message. Both arguments are pasted more than once, so they should have no side effects.
#define EXPECT_EXACT(actual, expected)                                                                   \
    QVERIFY2(std::bit_cast<std::uint64_t>(double(actual)) == std::bit_cast<std::uint64_t>(double(expected)), \
             qPrintable(QStringLiteral(#actual ": got %1, expected %2")                                  \
                            .arg(double(actual), 0, 'g', 17)                                             \
                            .arg(double(expected), 0, 'g', 17)))

// The expected totals below are brace lists in this field order; changing it would move numbers to
// other fields without a compile error.
struct Totals {
    double subTotal, discount, taxable, gst, cgst, sgst, grandTotal, profit;
};

// slab: rate, taxable, discount, cgst, sgst, gst
using Slab = GstSlabTotals;

QStringList stepTexts(const ItemCalcResult& r)
{
    QStringList out;
    for (const auto& s : r.steps)
        out << s.toString();
    return out;
}

} // namespace

// A braced Totals needs parentheses around it at the call, or its commas would split it into
// several macro arguments.
#define EXPECT_TOTALS(res, t)                          \
    do {                                               \
        EXPECT_EXACT((res).subTotal, (t).subTotal);     \
        EXPECT_EXACT((res).discount, (t).discount);     \
        EXPECT_EXACT((res).taxable, (t).taxable);       \
        EXPECT_EXACT((res).gst, (t).gst);               \
        EXPECT_EXACT((res).cgst, (t).cgst);             \
        EXPECT_EXACT((res).sgst, (t).sgst);             \
        EXPECT_EXACT((res).grandTotal, (t).grandTotal); \
        EXPECT_EXACT((res).profit, (t).profit);         \
    } while (false)

// The slabs are variadic because their commas would otherwise end the argument. Sizes are compared
// first so that slabs[k] stays in range, and the order counts: a slab stands where its rate first
// occurs in the bill.
#define EXPECT_SLABS(res, ...)                                                  \
    do {                                                                        \
        const std::vector<Slab> expectedSlabs{__VA_ARGS__};                     \
        QCOMPARE((res).slabs.size(), expectedSlabs.size());                     \
        for (size_t k = 0; k < expectedSlabs.size(); ++k) {                     \
            const Slab& a = (res).slabs[k];                                     \
            const Slab& e = expectedSlabs[k];                                   \
            EXPECT_EXACT(a.gstPercent, e.gstPercent);                           \
            EXPECT_EXACT(a.taxable, e.taxable);                                 \
            EXPECT_EXACT(a.discount, e.discount);                               \
            EXPECT_EXACT(a.cgst, e.cgst);                                       \
            EXPECT_EXACT(a.sgst, e.sgst);                                       \
            EXPECT_EXACT(a.gst, e.gst);                                         \
        }                                                                       \
    } while (false)

class CalcInvoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void retailThreeLineBill();
    void retailBillDiscount();
    void retailBillDiscountLimitedToUndiscountedLines();
    void retailPercentOutsideRangeNeverGoesBelowZero();
    void wholesaleTradeThenScheme();
    void wholesaleBillDiscountRecomputesGst();
    void zeroGstBillsKeepOrDropRates();
    void emptyBill();
    void fromItemResultsWithFewerRates();
    void fromMapLines_data();
    void fromMapLines();
    void fromMapTotals();
};

void CalcInvoice::retailThreeLineBill()
{
    // A retail line is unit price, quantity, discount percent, GST percent and unit cost.
    const auto res = InvoiceCalculator::computeRetail(false, {
        {10.0, 3, 0, 12, 7},
        {25.5, 2, 10, 5, 20},
        {40.0, 1, 0, 12, 30},
    });
    // GST is rounded on each line and then added: 3.6 + 2.29 + 4.8 = 10.69. The 2.29 splits into
    // 1.15 CGST and the remaining 1.14 SGST, so the halves add up to the tax; that is why the
    // totals are 5.35 and 5.34. Profit is taxable less cost: 115.9 - 91 = 24.9.
    EXPECT_TOTALS(res, (Totals{121, 5.1, 115.9, 10.69, 5.35, 5.34, 126.59, 24.9}));
    EXPECT_SLABS(res, Slab{12, 70, 0, 4.2, 4.2, 8.4}, Slab{5, 45.9, 5.1, 1.15, 1.14, 2.29});
    QCOMPARE(res.items.size(), size_t(3));
    QCOMPARE(stepTexts(res.items[1]),
             (QStringList{"Gross: 2 × ₹25.50 → ₹51.0", "Item Disc: - 10.0% (₹5.10) → ₹45.9",
                          "GST 5.0%: + ₹2.29 → ₹48.19"}));
    QCOMPARE(res.toString(),
             QStringLiteral("InvoiceTotals(sub: 121.0, disc: 5.1, taxable: 115.9, gst: 10.69, grand: 126.59, profit: 24.9)"));
    QCOMPARE(res.slabs[1].toString(), QStringLiteral("GstSlab(5.0%: taxable=45.9, gst=2.29)"));
    // The pointer leads into the slabs of res itself, so it must not outlive res.
    QVERIFY(res.slabFor(5.0) == &res.slabs[1]);
    QVERIFY(res.slabFor(18.0) == nullptr);
}

void CalcInvoice::retailBillDiscount()
{
    // ₹40 off the bill is shared over the two lines without a discount of their own (base 400)
    const auto res = InvoiceCalculator::computeRetail(false, {
        {100.0, 1, 0, 12, 70},
        {50.0, 2, 10, 5, 40},
        {300.0, 1, 0, 0, 250},
    }, 40);
    // The shares are 40 × 100/400 = 10 and 40 × 300/400 = 30; with the second line's own 10 that
    // makes 50. GST is taken on what is left.
    EXPECT_TOTALS(res, (Totals{500, 50, 450, 15.3, 7.65, 7.65, 465.3, 50}));
    EXPECT_SLABS(res, Slab{12, 90, 10, 5.4, 5.4, 10.8}, Slab{5, 90, 10, 2.25, 2.25, 4.5}, Slab{0, 270, 30, 0, 0, 0});
    QCOMPARE(stepTexts(res.items[0]).at(1), QStringLiteral("Bill Disc: - ₹10.00 (apportioned) → ₹90.0"));
    QCOMPARE(stepTexts(res.items[1]).at(1), QStringLiteral("Item Disc: - 10.0% (₹10.00) → ₹90.0"));
}

void CalcInvoice::retailBillDiscountLimitedToUndiscountedLines()
{
    const auto res = InvoiceCalculator::computeRetail(false, {
        {100.0, 1, 0, 12, 70},
        {50.0, 2, 10, 5, 40},
        {300.0, 1, 0, 0, 250},
    }, 1000);
    // The bill discount is capped at the 400 of the two lines it may touch, so 400 + 10 = 410.
    // Their cost remains, which makes the profit negative: -70 + 10 - 250 = -310.
    EXPECT_TOTALS(res, (Totals{500, 410, 90, 4.5, 2.25, 2.25, 94.5, -310}));

    // every line discounted: nothing to share the bill discount over
    const auto none = InvoiceCalculator::computeRetail(false, {{100.0, 1, 5, 0, 0}}, 50);
    EXPECT_EXACT(none.discount, 5.0);
    QCOMPARE(none.items[0].discounts.size(), size_t(1));
}

void CalcInvoice::retailPercentOutsideRangeNeverGoesBelowZero()
{
    // 150 % takes 1.5 times the line (the discount counts it whole) and leaves it at 0; a negative line
    // percent is no line discount, so nothing is taken.
    const auto res = InvoiceCalculator::computeRetail(false, {
        {10.0, 2, 150, 12, 5},
        {50.0, 1, -20, 5, 30},
    });
    // 70 - 30 is 40, yet the taxable total is 50, since the first line stops at 0 and not at -10.
    // Its cost of 10 still counts in the profit: -10 + 20 = 10.
    EXPECT_TOTALS(res, (Totals{70, 30, 50, 2.5, 1.25, 1.25, 52.5, 10}));
    EXPECT_EXACT(res.items[0].discount, 30.0);
    EXPECT_EXACT(res.items[0].taxable, 0.0);
    EXPECT_EXACT(res.items[0].total, 0.0);
}

void CalcInvoice::wholesaleTradeThenScheme()
{
    // A wholesale line is unit price, quantity, trade percent, scheme percent, GST percent and
    // unit cost. The scheme percent is taken from what the trade discount leaves, 5% of 90 = 4.5,
    // so together they take 14.5 and not 15.
    const auto res = InvoiceCalculator::computeWholesale(false, {{100.0, 1, 10, 5, 12, 60}});
    QCOMPARE(stepTexts(res.items[0]),
             (QStringList{"Gross: 1 × ₹100.00 → ₹100.0", "Trade Disc: - 10.0% (₹10.00) → ₹90.0",
                          "Scheme Disc: - 5.0% (₹4.50) → ₹85.5", "GST 12.0%: + ₹10.26 → ₹95.76"}));
    EXPECT_TOTALS(res, (Totals{100, 14.5, 85.5, 10.26, 5.13, 5.13, 95.76, 25.5}));

    // scheme alone applies to the gross
    const auto scheme = InvoiceCalculator::computeWholesale(false, {{100.0, 1, 0, 5, 12, 60}});
    QCOMPARE(stepTexts(scheme.items[0]).at(1), QStringLiteral("Scheme Disc: - 5.0% (₹5.00) → ₹95.0"));
}

void CalcInvoice::wholesaleBillDiscountRecomputesGst()
{
    // taxable 85.5 and 150 (T = 235.5); ₹23.55 off in proportion: 8.55 and 15
    const auto res = InvoiceCalculator::computeWholesale(false, {
        {100.0, 1, 10, 5, 12, 60},
        {50.0, 3, 0, 0, 5, 30},
    }, 23.55);
    // GST is worked out afresh on the reduced amounts: 12% of 76.95 is 9.23 and 5% of 135 is 6.75.
    // The odd paisa of each line goes to CGST, which gives 8.0 against 7.98.
    EXPECT_TOTALS(res, (Totals{250, 38.05, 211.95, 15.98, 8.0, 7.98, 227.93, 61.95}));
    EXPECT_SLABS(res, Slab{12, 76.95, 23.05, 4.62, 4.61, 9.23}, Slab{5, 135, 15, 3.38, 3.37, 6.75});
    const ItemCalcResult& first = res.items[0];
    EXPECT_EXACT(first.total, 86.18);
    EXPECT_EXACT(first.gross, 100.0);
    // the trail is the one of the line before the bill discount
    QCOMPARE(first.steps.size(), size_t(4));
    // The line's share of 8.55 changes the amounts but has no entry here, so the steps end at
    // 95.76 while the total is 86.18. A retail line does list its share, as a Bill Disc step.
    QCOMPARE(first.discounts.size(), size_t(2));
}

void CalcInvoice::zeroGstBillsKeepOrDropRates()
{
    const auto retail = InvoiceCalculator::computeRetail(true, {{10.0, 3, 0, 12, 7}, {20.0, 1, 0, 5, 10}});
    EXPECT_TOTALS(retail, (Totals{50, 0, 50, 0, 0, 0, 50, 19}));
    EXPECT_SLABS(retail, Slab{12, 30, 0, 0, 0, 0}, Slab{5, 20, 0, 0, 0, 0});
    QCOMPARE(retail.items[0].steps.size(), size_t(1));

    const auto wholesale = InvoiceCalculator::computeWholesale(true, {{10.0, 3, 10, 0, 12, 7}, {20.0, 1, 0, 0, 5, 10}}, 4);
    EXPECT_TOTALS(wholesale, (Totals{50, 7, 43, 0, 0, 0, 43, 12}));
    // The lines stand at 27 and 20 after the trade discount, and 4 is shared over 47: 4 × 27/47 is
    // 2.30, the rest 1.70. The first slab's 5.3 is its own 3 plus 2.30.
    EXPECT_SLABS(wholesale, Slab{12, 24.7, 5.3, 0, 0, 0}, Slab{5, 18.3, 1.7, 0, 0, 0});

    // a stored zero-GST invoice puts every line in the 0 slab
    const json invoice = {{"isZeroGst", true}};
    const auto stored = InvoiceCalculator::computeFromMap(invoice, {
        json{{"unitPrice", 10}, {"quantity", 3}, {"gstPercent", 12}},
        json{{"unitPrice", 20}, {"quantity", 1}, {"gstPercent", 5}},
    });
    EXPECT_TOTALS(stored, (Totals{50, 0, 50, 0, 0, 0, 50, 50}));
    EXPECT_SLABS(stored, Slab{0, 50, 0, 0, 0, 0});
}

void CalcInvoice::emptyBill()
{
    // With no lines the base for sharing the 10 is 0, so the discount has to stay 0 and no share
    // may come from a division by it.
    for (const auto& res : {InvoiceCalculator::computeRetail(false, {}, 10),
                            InvoiceCalculator::computeWholesale(false, {}, 10),
                            InvoiceCalculator::computeFromMap(json::object(), {})}) {
        EXPECT_TOTALS(res, (Totals{0, 0, 0, 0, 0, 0, 0, 0}));
        QVERIFY(res.items.empty());
        QVERIFY(res.slabs.empty());
    }
}

void CalcInvoice::fromItemResultsWithFewerRates()
{
    const TaxSpec spec{12.0};
    std::vector<ItemCalcResult> results{
        ItemCalculator::compute({}, spec, 1, 100),
        ItemCalculator::compute({}, spec, 1, 50),
        ItemCalculator::compute({}, spec, 2, 25),
    };
    const auto res = InvoiceCalculator::fromItemResults({12.0}, results);
    // the later lines have no rate: they count in the 0 slab, with the GST they carry
    EXPECT_SLABS(res, Slab{12, 100, 0, 6, 6, 12}, Slab{0, 100, 0, 6, 6, 12});
    EXPECT_TOTALS(res, (Totals{200, 0, 200, 24, 12, 12, 224, 200}));
}

void CalcInvoice::fromMapLines_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("taxable");

    QTest::newRow("rupee discount as trade percent")
        << QByteArray(R"({"unitPrice":50,"quantity":3,"gstPercent":12,"discountAmount":15})")
        << QStringList{"Gross: 3 × ₹50.00 → ₹150.0", "Trade Disc: - 10.0% (₹15.00) → ₹135.0",
                       "GST 12.0%: + ₹16.20 → ₹151.2"}
        << 135.0;
    QTest::newRow("numbers as text")
        << QByteArray(R"({"unitPrice":"50","quantity":"3","gstPercent":" 12.0 ","itemDiscountPercent":"10"})")
        << QStringList{"Gross: 3 × ₹50.00 → ₹150.0", "Item Disc: - 10.0% (₹15.00) → ₹135.0",
                       "GST 12.0%: + ₹16.20 → ₹151.2"}
        << 135.0;
    QTest::newRow("text that is no number counts 0")
        << QByteArray(R"({"unitPrice":"50","quantity":"three","gstPercent":12})")
        << QStringList{"Gross: 0 × ₹50.00 → ₹0.0"} << 0.0;
    QTest::newRow("null, bool and object count 0")
        << QByteArray(R"({"unitPrice":50,"quantity":2,"gstPercent":null,"tradeDiscountPercent":true,"schemeDiscountPercent":{}})")
        << QStringList{"Gross: 2 × ₹50.00 → ₹100.0"} << 100.0;
    // Trade comes before item, and item before scheme alone. Here the item percent and the rupee
    // amount are both ignored.
    QTest::newRow("trade then scheme wins over item")
        << QByteArray(R"({"unitPrice":100,"quantity":1,"tradeDiscountPercent":10,"schemeDiscountPercent":5,"itemDiscountPercent":20,"discountAmount":99})")
        << QStringList{"Gross: 1 × ₹100.00 → ₹100.0", "Trade Disc: - 10.0% (₹10.00) → ₹90.0",
                       "Scheme Disc: - 5.0% (₹4.50) → ₹85.5"}
        << 85.5;
    QTest::newRow("item wins over scheme")
        << QByteArray(R"({"unitPrice":100,"quantity":1,"schemeDiscountPercent":5,"itemDiscountPercent":20})")
        << QStringList{"Gross: 1 × ₹100.00 → ₹100.0", "Item Disc: - 20.0% (₹20.00) → ₹80.0"} << 80.0;
    QTest::newRow("scheme alone")
        << QByteArray(R"({"unitPrice":100,"quantity":1,"schemeDiscountPercent":"7.5"})")
        << QStringList{"Gross: 1 × ₹100.00 → ₹100.0", "Scheme Disc: - 7.5% (₹7.50) → ₹92.5"} << 92.5;
    // 200 of 150 is 133.33%. The step text shows the unlimited -50, but taxable is held at 0, and
    // no GST step follows.
    QTest::newRow("rupee discount above the gross leaves the line at 0")
        << QByteArray(R"({"unitPrice":50,"quantity":3,"gstPercent":12,"discountAmount":200})")
        << QStringList{"Gross: 3 × ₹50.00 → ₹150.0", "Trade Disc: - 133.33333333333331% (₹200.00) → ₹-50.0"} << 0.0;
    // The gross is -50, so the discount is left out, and the negative amount counts as 0 in the
    // taxable total.
    QTest::newRow("rupee discount on a returned line takes nothing")
        << QByteArray(R"({"unitPrice":50,"quantity":-1,"discountAmount":10})")
        << QStringList{"Gross: -1 × ₹50.00 → ₹-50.0"} << 0.0;
}

void CalcInvoice::fromMapLines()
{
    QFETCH(QByteArray, item);
    QFETCH(QStringList, steps);
    QFETCH(double, taxable);
    const auto res = InvoiceCalculator::computeFromMap(json{{"isZeroGst", nullptr}},
                                                       {json::parse(item.toStdString())});
    QCOMPARE(stepTexts(res.items[0]), steps);
    EXPECT_EXACT(res.taxable, taxable);
    EXPECT_EXACT(res.profit, taxable);
}

void CalcInvoice::fromMapTotals()
{
    // text flag is not a boolean: the invoice is taxed
    const json invoice = {{"invoiceNumber", "T1-0007"}, {"isZeroGst", "true"}};
    const auto res = InvoiceCalculator::computeFromMap(invoice, {
        json{{"unitPrice", "10"}, {"quantity", 3}, {"gstPercent", 12.0}},
        json{{"unitPrice", 25.5}, {"quantity", "2"}, {"gstPercent", "5"}, {"itemDiscountPercent", 10}},
        json{{"unitPrice", 40}, {"quantity", 1.0}, {"gstPercent", 12}},
    });
    // The bill of retailThreeLineBill() again, with text, integers and reals mixed. Just the
    // profit differs: the maps give no cost, so the 91 is not taken off and the full 115.9
    // remains.
    EXPECT_TOTALS(res, (Totals{121, 5.1, 115.9, 10.69, 5.35, 5.34, 126.59, 115.9}));
    EXPECT_SLABS(res, Slab{12, 70, 0, 4.2, 4.2, 8.4}, Slab{5, 45.9, 5.1, 1.15, 1.14, 2.29});
}

QTEST_GUILESS_MAIN(CalcInvoice)
#include "tst_calc_invoice.moc"
