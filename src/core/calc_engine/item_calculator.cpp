#include "core/calc_engine/item_calculator.h"

#include "core/calc_engine/helpers.h"
#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// A rupee discount is limited to what is left of the line; nothing once that is below zero.
double limitedAmount(double amount, double running)
{
    if (running < 0.0 || std::isnan(amount))
        return 0.0;
    return roundTo2(std::clamp(amount, 0.0, running));
}

} // namespace

ItemCalcResult ItemCalculator::compute(const std::vector<Discount>& discounts, const TaxSpec& spec,
                                       double quantity, double rate)
{
    ItemCalcResult result;
    result.gross = roundTo2(rate * quantity);
    result.steps.push_back({QStringLiteral("Gross"),
                            formatQuantity(quantity) + QStringLiteral(" × ₹") + formatMoney2(rate),
                            result.gross});

    double running = result.gross;
    double discountTotal = 0.0;
    for (const Discount& d : discounts) {
        double value = 0.0;
        QString text;
        if (const auto* p = std::get_if<PercentageDiscount>(&d)) {
            // Not limited: a negative percent raises the running amount, one above 100 takes it below
            // zero (the taxable amount is held at 0 below). Typed percents are checked where they are typed.
            value = roundTo2((p->percent * running) / 100.0);
            text = QStringLiteral("- %1% (₹%2)").arg(formatReal(p->percent), formatMoney2(value));
        } else if (const auto* f = std::get_if<FlatDiscount>(&d)) {
            value = limitedAmount(f->amount, running);
            text = QStringLiteral("- ₹") + formatMoney2(value);
        } else {
            value = limitedAmount(std::get<ApportionedDiscount>(d).amount, running);
            text = QStringLiteral("- ₹") + formatMoney2(value) + QStringLiteral(" (apportioned)");
        }
        if (value == 0.0)
            continue;
        running = roundTo2(running - value);
        discountTotal = roundTo2(discountTotal + value);
        result.steps.push_back({discountLabel(d), text, running});
    }
    if (running < 0.0)
        running = 0.0;

    const TaxResult tax = TaxEngine::computeGst(spec, running);
    if (tax.gst > 0.0) {
        result.steps.push_back({QStringLiteral("GST ") + formatReal(spec.gstPercent) + QStringLiteral("%"),
                                QStringLiteral("+ ₹") + formatMoney2(tax.gst), tax.total});
    }

    result.discount = discountTotal;
    result.taxable = roundTo2(running);
    result.gst = tax.gst;
    result.cgst = tax.cgst;
    result.sgst = tax.sgst;
    result.igst = 0.0;
    result.total = tax.total;
    result.discounts = discounts;
    return result;
}

} // namespace kelvora
