/*
 * Reads the label and value out of whichever kind a discount holds, and builds its text and hash
 * from them.
 */
#include "core/calc_engine/discount.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

const QString& discountLabel(const Discount& d)
{
    // The spelled-out reference return type avoids a copy of the label; the reference is good only
    // as long as d is.
    return std::visit([](const auto& x) -> const QString& { return x.label; }, d);
}

double discountValue(const Discount& d)
{
    if (const auto* p = std::get_if<PercentageDiscount>(&d))
        return p->percent;
    if (const auto* f = std::get_if<FlatDiscount>(&d))
        return f->amount;
    return std::get<ApportionedDiscount>(d).amount;
}

QString discountToString(const Discount& d)
{
    if (const auto* p = std::get_if<PercentageDiscount>(&d))
        return QStringLiteral("PercentageDiscount(%1, %2%)").arg(p->label, formatReal(p->percent));
    if (const auto* f = std::get_if<FlatDiscount>(&d))
        return QStringLiteral("FlatDiscount(%1, ₹%2)").arg(f->label, formatReal(f->amount));
    const auto& a = std::get<ApportionedDiscount>(d);
    return QStringLiteral("ApportionedDiscount(%1, ₹%2)").arg(a.label, formatReal(a.amount));
}

size_t qHash(const Discount& d, size_t seed) noexcept
{
    const double value = discountValue(d);
    // Equal discounts must hash alike and -0.0 equals 0.0, so both zeros are hashed as 0.0. The
    // kind is left out: 5 percent and 5 rupees under one label share a hash, and == tells them
    // apart.
    return qHashMulti(seed, discountLabel(d), value == 0.0 ? 0.0 : value);
}

} // namespace kelvora
