/*
 * Renders the calculation results as one-line texts and finds a bill's slab by its rate.
 */
#include "core/calc_engine/calc_results.h"

#include "core/number_text.h"

#include <cmath>

namespace kelvora {

QString CalcStep::toString() const
{
    return QStringLiteral("%1: %2 → ₹%3").arg(label, text, formatReal(amount));
}

QString ItemCalcResult::toString() const
{
    return QStringLiteral("ItemCalcResult(gross: %1, disc: %2, taxable: %3, gst: %4, total: %5)")
        .arg(formatReal(gross), formatReal(discount), formatReal(taxable), formatReal(gst), formatReal(total));
}

QString GstSlabTotals::toString() const
{
    return QStringLiteral("GstSlab(%1%: taxable=%2, gst=%3)")
        .arg(formatReal(gstPercent), formatReal(taxable), formatReal(gst));
}

// Rates are compared exactly, without a tolerance. NaN is unequal to itself, so it needs its own
// test for a slab keyed by NaN to be found. The pointer leads into slabs and holds only as long as
// that vector lives and is not changed in size or replaced.
const GstSlabTotals* InvoiceTotalsResult::slabFor(double gstPercent) const
{
    for (const auto& slab : slabs) {
        if (slab.gstPercent == gstPercent || (std::isnan(slab.gstPercent) && std::isnan(gstPercent)))
            return &slab;
    }
    return nullptr;
}

QString InvoiceTotalsResult::toString() const
{
    return QStringLiteral("InvoiceTotals(sub: %1, disc: %2, taxable: %3, gst: %4, grand: %5, profit: %6)")
        .arg(formatReal(subTotal), formatReal(discount), formatReal(taxable), formatReal(gst),
             formatReal(grandTotal), formatReal(profit));
}

} // namespace kelvora
