/*
 * Reads one row of the purchase list strictly: the first member that cannot be accepted throws,
 * and the caller gets no partly filled row.
 */
#include "models/purchase_summary.h"

#include "core/clock.h"

#include <stdexcept>

namespace kelvora {

PurchaseSummary PurchaseSummary::fromJson(const json& o)
{
    if (!o.is_object())
        throw std::runtime_error("a purchase row is not an object");
    PurchaseSummary s;
    s.id = strictText(o, "id");
    s.purchaseNumber = strictText(o, "purchaseNumber");
    s.invoiceReference = strictText(o, "invoiceReference");
    s.supplierName = strictText(o, "supplierName", QStringLiteral("Unknown"));
    // The current time stands in only for a date that is absent or null; a malformed one throws
    // before the fallback is considered.
    s.purchaseDate = strictOptDateTime(o, "purchaseDate").value_or(Clock::now());
    s.dueDate = strictOptDateTime(o, "dueDate");
    s.totalAmount = strictNumber(o, "totalAmount");
    s.amountRemaining = strictNumber(o, "amountRemaining");
    s.status = strictText(o, "status", QStringLiteral("Pending"));
    s.notes = strictOptText(o, "notes");
    s.returnedAmount = strictNumber(o, "returnedAmount");
    s.isFullyReturned = readFlag(o, "isFullyReturned");
    return s;
}

} // namespace kelvora
