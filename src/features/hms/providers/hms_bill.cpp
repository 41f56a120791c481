/*
 * Works out the checkout's figures from the lines, the discount percent and the coverage, each
 * figure calling the one before it: subtotal, discount, net total, patient's share, claim. No
 * result is cached, so a changed line shows in the next call.
 */
#include "features/hms/providers/hms_bill.h"

#include "core/number_text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelvora {

double HmsBill::setDiscountPercent(double typed)
{
    // NaN compares false with both limits and would pass the clamp, so non-finite input is caught
    // first: infinity gives 0, while 150 gives 100.
    discountPercent = std::isfinite(typed) ? std::clamp(typed, 0.0, 100.0) : 0.0;
    return discountPercent;
}

double HmsBill::subtotal() const
{
    double sum = 0;
    for (const HmsBillingLineItem& line : lines)
        sum += line.total();
    return sum;
}

double HmsBill::discountAmount() const { return subtotal() * (discountPercent / 100.0); }

double HmsBill::netTotal() const { return std::max(0.0, subtotal() - discountAmount()); }

double HmsBill::patientPayable() const
{
    const double net = netTotal();
    if (coverage <= 0)
        return net;
    return std::min(net, coverage) + std::max(0.0, net - coverage);
}

double HmsBill::insuranceClaimAmount() const { return std::max(0.0, netTotal() - patientPayable()); }

// The key is left out, so lines with the same content are equal whatever row identity they carry.
bool operator==(const HmsBillingLineItem& a, const HmsBillingLineItem& b)
{
    return a.name == b.name && a.category == b.category && a.unitPrice == b.unitPrice && a.quantity == b.quantity;
}

bool operator==(const HmsBill& a, const HmsBill& b)
{
    return a.lines == b.lines && a.discountPercent == b.discountPercent && a.coverage == b.coverage;
}

QString billMoney(double amount)
{
    // Rounding to whole paise comes before the test: 999.999 becomes 100000 paise and counts as
    // whole, 999.5 becomes 99950 and keeps its decimals.
    const double paise = std::round(std::abs(amount) * 100.0);
    return std::fmod(paise, 100.0) == 0.0 ? formatRupeesWhole(amount) : formatRupees(amount);
}

} // namespace kelvora

namespace kelvora {

QString appliedPercent(double percent)
{
    // The shortest decimal text that reads back as the same number: 12.5 stays 12.5, 12.0 is 12.
    return QString::number(percent, 'f', QLocale::FloatingPointShortest);
}

} // namespace kelvora
