/*
 * Works out the form's money figures and whether it can be saved. Two sums run side by side:
 * totals() covers every line, while validItemCount() and sentLinesTotal() take only lines that
 * qualify for the current document type. Nothing is cached here, so an edit made in a line shows
 * at the next call.
 */
#include "features/purchase/providers/purchase_form_state.h"

#include "core/calc_engine/paise.h"
#include "core/clock.h"

namespace kelvora {

PurchaseFormState PurchaseFormState::initial()
{
    PurchaseFormState state;
    state.purchaseDate = Clock::now();
    // Counted from the stored purchase date, not a second clock reading, so the two are exactly
    // kDueDays apart.
    state.dueDate = state.purchaseDate.addDays(purchase_form::kDueDays);
    return state;
}

PurchaseFormTotals PurchaseFormState::totals() const
{
    PurchaseFormTotals sum;
    for (const PurchaseFormItemPtr& line : items) {
        sum.subTotal += line->taxableAmount();
        sum.totalTradeDiscount += line->tradeDiscountAmount();
        sum.totalSaleDiscount += line->saleDiscountShare();
        sum.totalGst += line->gstAmount();
        sum.grandTotal += line->totalCost();
    }
    return sum;
}

int PurchaseFormState::validItemCount() const
{
    int count = 0;
    for (const PurchaseFormItemPtr& line : items)
        count += qualifiesForPurchase(*line, documentType) ? 1 : 0;
    return count;
}

double PurchaseFormState::sentLinesTotal() const
{
    double total = 0;
    for (const PurchaseFormItemPtr& line : items) {
        if (qualifiesForPurchase(*line, documentType))
            total += line->totalCost();
    }
    return total;
}

double PurchaseFormState::amountToSend() const
{
    // With a qualifying line of 100 and a non-qualifying one of 50, cash sends 100 although the
    // grand total is 150.
    return paymentMode == purchase_form::kCash ? sentLinesTotal() : amountPaid;
}

bool PurchaseFormState::canSubmit() const
{
    if (loadingPurchaseId || !supplier || isSubmitting || validItemCount() == 0)
        return false;
    // The held amount, in cash too (the save then sends the total). In paise: lines of 100.10 and 200.70
    // add up to 300.79999999999995, and 300.80 paid is not more.
    return toPaise(amountPaid) <= toPaise(grandTotal());
}

} // namespace kelvora
