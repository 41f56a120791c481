/*
 * Works out the GST on one taxable amount and gives the specs and results a text form and the
 * specs a hash. computeLine takes the discount off and hands the unrounded remainder to
 * computeGst, which rounds it and either returns it untaxed or adds the tax. The inter flag counts
 * in equality, hash and text but changes no amount.
 */
#include "core/calc_engine/tax_engine.h"

#include "core/calc_engine/helpers.h"
#include "core/number_text.h"

namespace kelvora {

namespace {
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QString TaxSpec::toString() const
{
    return QStringLiteral("TaxSpec(gst: %1%, zero: %2, inter: %3)")
        .arg(formatReal(gstPercent), boolText(zero), boolText(inter));
}

size_t qHash(const TaxSpec& spec, size_t seed) noexcept
{
    // 0.0 and -0.0 compare equal, so they must hash alike
    const double rate = spec.gstPercent == 0.0 ? 0.0 : spec.gstPercent;
    return qHashMulti(seed, rate, spec.zero, spec.inter);
}

TaxResult TaxResult::zero(double taxable)
{
    TaxResult r;
    r.taxable = taxable;
    r.total = taxable;
    return r;
}

QString TaxResult::toString() const
{
    return QStringLiteral("TaxResult(taxable: %1, gst: %2, cgst: %3, sgst: %4, igst: %5, total: %6)")
        .arg(formatReal(taxable), formatReal(gst), formatReal(cgst), formatReal(sgst), formatReal(igst),
             formatReal(total));
}

TaxResult TaxEngine::computeGst(const TaxSpec& spec, double taxable)
{
    // A rate that is not a number is neither 0 nor below it, so it takes the taxed path.
    if (spec.zero || spec.gstPercent <= 0.0)
        return TaxResult::zero(roundTo2(taxable));

    TaxResult r;
    r.taxable = roundTo2(taxable);
    // The tax is taken on the rounded taxable value, so the total is built from the same figures
    // the result carries: 18 % of 250.00 gives 45.00 and a total of 295.00.
    r.gst = roundTo2((spec.gstPercent * r.taxable) / 100.0);
    const GstHalves halves = splitGst(r.gst);
    r.cgst = halves.cgst;
    r.sgst = halves.sgst;
    r.igst = 0.0;
    r.total = roundTo2(r.taxable + r.gst);
    return r;
}

TaxResult TaxEngine::computeLine(const TaxSpec& spec, double quantity, double rate, double discountPct)
{
    // Nothing is rounded at this step: 3 at 100 less 10 % passes on 300 - 30 = 270.
    const double gross = quantity * rate;
    return computeGst(spec, gross - gross * discountPct / 100.0);
}

} // namespace kelvora
