/*
 * Computes a bill's totals from its lines. Retail, wholesale and stored bills each turn a line's
 * inputs into a list of discounts, let ItemCalculator work out the line, and pass the results with
 * their rates to fromItemResults, which sums them and groups them by rate. Retail shares out a
 * bill discount before the lines are computed; wholesale takes it off the computed taxable values
 * and charges GST again. Rates, results and costs are parallel lists, so they must be filled in
 * the same line order.
 */
#include "core/calc_engine/invoice_calculator.h"

#include "core/calc_engine/helpers.h"
#include "core/calc_engine/item_calculator.h"
#include "core/calc_engine/tax_engine.h"
#include "core/json_readers.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// Running sums of one rate while a bill is summed.
struct MutableSlab {
    // Must stay the first field, because MutableSlab{rate} sets it by position.
    double gstPercent = 0.0;
    double taxable = 0.0;
    double discount = 0.0;
    double cgst = 0.0;
    double sgst = 0.0;

    GstSlabTotals toImmutable() const
    {
        GstSlabTotals s;
        s.gstPercent = gstPercent;
        s.taxable = roundTo2(taxable);
        s.discount = roundTo2(discount);
        s.cgst = roundTo2(cgst);
        s.sgst = roundTo2(sgst);
        // Taken from the unrounded sums of the two halves; a slab keeps no GST sum of its own
        // while it is being filled.
        s.gst = roundTo2(cgst + sgst);
        return s;
    }
};

// NaN is unequal to itself, so without the second test each line with a NaN rate would open
// another slab. InvoiceTotalsResult::slabFor compares in the same way.
bool sameRate(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

TaxSpec lineSpec(double gstPercent, bool isZeroGst)
{
    return TaxSpec{gstPercent, isZeroGst, false};
}

} // namespace

InvoiceTotalsResult InvoiceCalculator::fromItemResults(const std::vector<double>& rates,
                                                       std::vector<ItemCalcResult> results,
                                                       const std::vector<double>& itemCosts)
{
    // The sums run unrounded and are rounded once at the end, which clears the small binary errors
    // of adding: 0.1 + 0.2 comes out as 0.3 again.
    double subTotal = 0.0, discount = 0.0, taxable = 0.0, gst = 0.0, cgst = 0.0, sgst = 0.0;
    std::vector<MutableSlab> slabs;
    for (size_t i = 0; i < results.size(); ++i) {
        const ItemCalcResult& r = results[i];
        const double rate = i < rates.size() ? rates[i] : 0.0;
        subTotal += r.gross;
        discount += r.discount;
        taxable += r.taxable;
        gst += r.gst;
        cgst += r.cgst;
        sgst += r.sgst;

        // Searching a plain list, not a map sorted by rate, is what keeps the slabs in the order
        // of their first lines.
        auto slab = std::find_if(slabs.begin(), slabs.end(),
                                 [rate](const MutableSlab& s) { return sameRate(s.gstPercent, rate); });
        if (slab == slabs.end()) {
            slabs.push_back(MutableSlab{rate});
            // push_back may move the storage, so the old iterator cannot be used and the new slab
            // is looked up again.
            slab = slabs.end() - 1;
        }
        slab->taxable += r.taxable;
        slab->discount += r.discount;
        slab->cgst += r.cgst;
        slab->sgst += r.sgst;
    }

    double costs = 0.0;
    for (double c : itemCosts)
        costs += c;

    InvoiceTotalsResult out;
    out.subTotal = roundTo2(subTotal);
    out.discount = roundTo2(discount);
    out.taxable = roundTo2(taxable);
    out.gst = roundTo2(gst);
    out.cgst = roundTo2(cgst);
    out.sgst = roundTo2(sgst);
    // Built from the rounded figures, so that the taxable value and GST shown on a bill add up to
    // its grand total.
    out.grandTotal = roundTo2(out.taxable + out.gst);
    // With no costs given, as from computeStored, the profit equals the taxable value.
    out.profit = roundTo2(out.taxable - roundTo2(costs));
    out.slabs.reserve(slabs.size());
    for (const MutableSlab& s : slabs)
        out.slabs.push_back(s.toImmutable());
    // Moved only now, since the summing loop above still reads the lines.
    out.items = std::move(results);
    return out;
}

InvoiceTotalsResult InvoiceCalculator::computeRetail(bool isZeroGst, const std::vector<RetailItemInput>& items,
                                                     double billDiscount)
{
    // The bill discount is shared out over the lines that carry no discount of their own.
    double base = 0.0;
    for (const auto& item : items) {
        if (item.discountPercent == 0.0)
            base += item.unitPrice * item.quantity;
    }
    double bill = 0.0;
    // A discount larger than base is cut to base, and a negative one counts 0. NaN is replaced
    // first because clamp would let it through. When base is not above 0, bill stays 0, which also
    // keeps the division by base below from being reached.
    if (base > 0.0)
        bill = std::clamp(std::isnan(billDiscount) ? 0.0 : billDiscount, 0.0, base);

    std::vector<double> rates;
    std::vector<ItemCalcResult> results;
    std::vector<double> costs;
    rates.reserve(items.size());
    results.reserve(items.size());
    costs.reserve(items.size());
    for (const auto& item : items) {
        std::vector<Discount> discounts;
        if (item.discountPercent > 0.0) {
            discounts.emplace_back(PercentageDiscount{QStringLiteral("Item Disc"), item.discountPercent});
        } else if (bill > 0.0) {
            // Shared by gross: with lines of 100 and 300 and a bill discount of 40, the shares are
            // 10 and 30.
            const double share = roundTo2(bill * ((item.unitPrice * item.quantity) / base));
            discounts.emplace_back(ApportionedDiscount{QStringLiteral("Bill Disc"), share});
        }
        results.push_back(
            ItemCalculator::compute(discounts, lineSpec(item.gstPercent, isZeroGst), item.quantity, item.unitPrice));
        rates.push_back(item.gstPercent);
        // Rounded per line, so the profit is worked out from costs in whole paise.
        costs.push_back(roundTo2(item.costPrice * item.quantity));
    }
    return fromItemResults(rates, std::move(results), costs);
}

InvoiceTotalsResult InvoiceCalculator::computeWholesale(bool isZeroGst,
                                                        const std::vector<WholesaleItemInput>& items,
                                                        double billDiscount)
{
    std::vector<double> rates;
    std::vector<ItemCalcResult> results;
    std::vector<double> costs;
    rates.reserve(items.size());
    results.reserve(items.size());
    costs.reserve(items.size());
    for (const auto& item : items) {
        std::vector<Discount> discounts;
        // The order of the two matters to the explanation trail and the rounding, as
        // ItemCalculator takes each percent off what the last one left: 100.00 with 10% trade and
        // 5% scheme loses 10.00, then 4.50, and leaves 85.50.
        if (item.tradeDiscountPercent > 0.0)
            discounts.emplace_back(PercentageDiscount{QStringLiteral("Trade Disc"), item.tradeDiscountPercent});
        if (item.schemeDiscountPercent > 0.0)
            discounts.emplace_back(PercentageDiscount{QStringLiteral("Scheme Disc"), item.schemeDiscountPercent});
        results.push_back(
            ItemCalculator::compute(discounts, lineSpec(item.gstPercent, isZeroGst), item.quantity, item.unitPrice));
        rates.push_back(item.gstPercent);
        costs.push_back(roundTo2(item.costPrice * item.quantity));
    }

    // A bill discount comes off the lines' taxable values in proportion; GST is then charged anew.
    if (billDiscount > 0.0 && !results.empty()) {
        // Summed in full before the loop below lowers any taxable value; otherwise later lines
        // would be measured against a changed total.
        double totalTaxable = 0.0;
        for (const auto& r : results)
            totalTaxable += r.taxable;
        if (totalTaxable > 0.0) {
            for (size_t i = 0; i < results.size(); ++i) {
                ItemCalcResult& r = results[i];
                // Lines with taxable values of 300 and 100 and a bill discount of 40 give up 30
                // and 10, leaving 270 and 90.
                const double share = roundTo2((r.taxable / totalTaxable) * billDiscount);
                const double newTaxable = roundTo2(r.taxable - share);
                // GST, its halves and the line total all depend on the taxable value, so they are
                // replaced together.
                const TaxResult tax = TaxEngine::computeGst(lineSpec(rates[i], isZeroGst), newTaxable);
                // The share joins the line's own discounts, so the bill's discount total includes
                // it.
                r.discount = roundTo2(r.discount + share);
                r.taxable = newTaxable;
                r.gst = tax.gst;
                r.cgst = tax.cgst;
                r.sgst = tax.sgst;
                r.igst = 0.0;
                r.total = tax.total;
            }
        }
    }
    return fromItemResults(rates, std::move(results), costs);
}

InvoiceTotalsResult InvoiceCalculator::computeStored(bool isZeroGst, const std::vector<StoredItemInput>& items)
{
    std::vector<double> rates;
    std::vector<ItemCalcResult> results;
    rates.reserve(items.size());
    results.reserve(items.size());
    for (const StoredItemInput& item : items) {
        const double unitPrice = item.unitPrice;
        const double quantity = item.quantity;
        // The rate itself becomes 0, so all lines of a zero-GST bill fall into one slab. Retail
        // and wholesale keep the item's rate as the slab key.
        const double gstPercent = isZeroGst ? 0.0 : item.gstPercent;
        double trade = item.tradeDiscountPercent;
        const double scheme = item.schemeDiscountPercent;
        const double itemPercent = item.itemDiscountPercent;
        const double discountAmount = item.discountAmount;

        // A rupee discount stored without a trade percent is read as that percent of the gross.
        const double gross = unitPrice * quantity;
        // A rupee discount of 30 on a gross of 200 becomes 15%, and a scheme percent then applies
        // to the remaining 170. When a trade percent is stored too, it wins and the rupee amount
        // is not used.
        if (trade == 0.0 && discountAmount > 0.0 && gross > 0.0)
            trade = (discountAmount / gross) * 100.0;

        std::vector<Discount> discounts;
        if (trade > 0.0) {
            discounts.emplace_back(PercentageDiscount{QStringLiteral("Trade Disc"), trade});
            if (scheme > 0.0)
                discounts.emplace_back(PercentageDiscount{QStringLiteral("Scheme Disc"), scheme});
        } else if (itemPercent > 0.0) {
            discounts.emplace_back(PercentageDiscount{QStringLiteral("Item Disc"), itemPercent});
        } else if (scheme > 0.0) {
            discounts.emplace_back(PercentageDiscount{QStringLiteral("Scheme Disc"), scheme});
        } else if (discountAmount > 0.0) {
            // Reached only when the amount was not turned into a trade percent above, for example
            // with a gross of 0. ItemCalculator then limits it to what the line has left.
            discounts.emplace_back(FlatDiscount{QStringLiteral("Discount"), discountAmount});
        }
        results.push_back(ItemCalculator::compute(discounts, lineSpec(gstPercent, isZeroGst), quantity, unitPrice));
        rates.push_back(gstPercent);
    }
    return fromItemResults(rates, std::move(results));
}

InvoiceTotalsResult InvoiceCalculator::computeFromMap(const json& invoice, const std::vector<json>& items)
{
    // Numbers may arrive as text; absent, null or unreadable values count 0.
    std::vector<StoredItemInput> inputs;
    // The values below are filled in by position and are all doubles, so they must follow the
    // field order of StoredItemInput; a swapped pair would still compile.
    inputs.reserve(items.size());
    for (const json& item : items)
        inputs.push_back({readDouble(item, "unitPrice"), readDouble(item, "quantity"), readDouble(item, "gstPercent"),
                          readDouble(item, "tradeDiscountPercent"), readDouble(item, "schemeDiscountPercent"),
                          readDouble(item, "itemDiscountPercent"), readDouble(item, "discountAmount")});
    return computeStored(readFlag(invoice, "isZeroGst"), inputs);
}

} // namespace kelvora
