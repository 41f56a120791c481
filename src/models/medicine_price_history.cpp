/*
 * Reads one line of a medicine's purchase price history from a reply. Members are checked in turn
 * and the record is returned only when all have passed; two of them are checked and then dropped.
 */
#include "models/medicine_price_history.h"

#include <stdexcept>
#include <string>

namespace kelvora {

namespace {

// `key` serves only to name the member in the error, since the text alone would not tell which
// date failed.
QDateTime isoDate(const QString& text, const char* key)
{
    auto parsed = parseIsoDateTime(text);
    if (!parsed)
        throw std::runtime_error(std::string(key) + " is not an ISO 8601 date");
    return *parsed;
}

} // namespace

MedicinePriceHistoryDto MedicinePriceHistoryDto::fromJson(const json& o)
{
    if (!o.is_object())
        throw std::runtime_error("a price history line is not an object");
    MedicinePriceHistoryDto r;
    (void)requiredText(o, "purchaseId"); // checked, not kept
    r.purchaseNumber = requiredText(o, "purchaseNumber");
    r.purchaseDate = isoDate(requiredText(o, "purchaseDate"), "purchaseDate");
    r.supplierId = requiredText(o, "supplierId");
    r.supplierName = requiredText(o, "supplierName");
    (void)strictOptText(o, "medicineId"); // checked, not kept
    r.itemName = strictOptText(o, "itemName").value_or(QStringLiteral("Unknown"));
    r.quantity = requiredNumber(o, "quantity");
    r.freeQuantity = requiredNumber(o, "freeQuantity");
    r.unitCost = requiredNumber(o, "unitCost");
    r.mrpPrice = requiredNumber(o, "mrpPrice");
    r.tradeDiscountPct = requiredNumber(o, "tradeDiscountPct");
    r.batchNumber = strictOptText(o, "batchNumber");
    // An absent expiry leaves the field unset, but one that is present and unreadable rejects the
    // whole line.
    if (auto expiry = strictOptText(o, "expiryDate"))
        r.expiryDate = isoDate(*expiry, "expiryDate");
    return r;
}

} // namespace kelvora
