/*
 * Looks up cart lines by id and keeps percentages within bounds.
 */
#include "models/billing_state.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

const BillingItemDto* BillingState::line(const QString& id) const
{
    // The pointer aims into the cart's own storage, so it must not be kept across a change to the
    // cart.
    auto it = std::find_if(cart.begin(), cart.end(), [&](const BillingItemDto& l) { return l.id == id; });
    return it == cart.end() ? nullptr : &*it;
}

double boundPercent(double percent)
{
    // This must come before the clamp, which would hand NaN back unchanged. Positive infinity
    // becomes 100; negative infinity and NaN become 0, as neither is greater than 0.
    if (!std::isfinite(percent))
        return percent > 0 ? 100.0 : 0.0;
    return std::clamp(percent, 0.0, 100.0);
}

} // namespace kelvora
