/*
 * Makes changed copies of a billing state, finds a cart line by its id and bounds percentages.
 * copyWith leaves its own object untouched and works in two passes: the given values first, then
 * the clear flags.
 */
#include "features/billing/providers/billing_state.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {
// An empty change means "leave as it is", so this can't empty a field; the clear flags do that.
template <class T>
void take(T& field, const std::optional<T>& change)
{
    if (change)
        field = *change;
}
} // namespace

BillingState BillingState::copyWith(const BillingStateChanges& c) const
{
    BillingState next = *this;
    take(next.cart, c.cart);
    if (c.selectedCustomer)
        next.selectedCustomer = *c.selectedCustomer;
    take(next.paymentMode, c.paymentMode);
    take(next.discountPercent, c.discountPercent);
    take(next.amountReceived, c.amountReceived);
    take(next.isWholesale, c.isWholesale);
    take(next.excludeFromGst, c.excludeFromGst);
    take(next.isZeroGst, c.isZeroGst);
    take(next.invoiceDate, c.invoiceDate);
    take(next.isLoading, c.isLoading);
    if (c.error)
        next.error = c.error;
    take(next.subTotal, c.subTotal);
    take(next.gstTotal, c.gstTotal);
    take(next.grandTotal, c.grandTotal);
    take(next.totalCost, c.totalCost);
    take(next.totalProfit, c.totalProfit);
    take(next.isLossMaking, c.isLossMaking);
    take(next.prescriptionIds, c.prescriptionIds);
    if (c.customInvoiceNumber)
        next.customInvoiceNumber = c.customInvoiceNumber;
    if (c.editingInvoiceId)
        next.editingInvoiceId = c.editingInvoiceId;
    if (c.focusedItemId)
        next.focusedItemId = c.focusedItemId;
    if (c.creditLimitRefusal)
        next.creditLimitRefusal = c.creditLimitRefusal;
    // The clear flags come last and win over a value in the same change: error given together with
    // clearError ends with no error.
    if (c.clearCustomer)
        next.selectedCustomer.reset();
    if (c.clearError) {
        next.error.reset();
        next.creditLimitRefusal.reset();
    }
    if (c.clearCustomInvoiceNumber)
        next.customInvoiceNumber.reset();
    if (c.clearFocusedItemId)
        next.focusedItemId.reset();
    return next;
}

// The pointer leads into this state's cart, so it must not be kept once the cart changes or the
// state goes.
const BillingItemDto* BillingState::line(const QString& id) const
{
    auto it = std::find_if(cart.begin(), cart.end(), [&](const BillingItemDto& l) { return l.id == id; });
    return it == cart.end() ? nullptr : &*it;
}

double boundPercent(double percent)
{
    // NaN and minus infinity become 0, plus infinity 100. NaN has to be caught before std::clamp,
    // which can't order it.
    if (!std::isfinite(percent))
        return percent > 0 ? 100.0 : 0.0;
    return std::clamp(percent, 0.0, 100.0);
}

} // namespace kelvora
