/*
 * Turns the JSON replies of the ledger endpoints into plain structs. A response's fromJson first
 * makes sure the reply is an object, then reads its totals and leaves the rows to readItems, which
 * calls the item type's fromJson for the elements. A member of the wrong kind throws, so the
 * caller gets a complete record or an exception, not a half-filled one. oneDecimal stands apart
 * and formats figures for display.
 */
#include "features/premium_ledgers/models/ledger_records.h"

#include <cmath>

namespace kelvora {
namespace {

void requireObject(const json& j)
{
    if (!j.is_object())
        throw std::runtime_error("reply is not an object");
}

// A date member: text or nothing; text that is no date reads as none.
std::optional<QDateTime> ledgerDate(const json& j, std::string_view key)
{
    // A number under the key throws here, while a text such as "soon" gets through to the parser
    // and ends as no date.
    const std::optional<QString> text = strictOptText(j, key);
    if (!text)
        return std::nullopt;
    return parseIsoDateTime(*text);
}

// T needs a static fromJson taking an object. Without a list there are no rows; a single element
// that is not an object throws and discards the rows read so far.
template <class T>
std::vector<T> readItems(const json& j)
{
    std::vector<T> out;
    const json* list = strictOptList(j, "items");
    if (!list)
        return out;
    out.reserve(list->size());
    for (const json& element : *list) {
        // The item types don't check this themselves, so it has to come before fromJson.
        if (!element.is_object())
            throw JsonKindError("items", "a list of objects");
        out.push_back(T::fromJson(element));
    }
    return out;
}

} // namespace

// medicineId and lastBoughtDate are read and dropped: no field keeps them, but a wrong kind there
// still fails the reply.
CustomerLedgerItem CustomerLedgerItem::fromJson(const json& j)
{
    CustomerLedgerItem item;
    item.medicineName = strictText(j, "medicineName");
    item.qtyBought = strictNumber(j, "qtyBought");
    item.invoiceNumber = strictOptText(j, "invoiceNumber");
    item.invoiceDate = ledgerDate(j, "invoiceDate");
    (void)strictText(j, "medicineId");
    (void)ledgerDate(j, "lastBoughtDate");
    return item;
}

CustomerLedgerResponse CustomerLedgerResponse::fromJson(const json& j)
{
    requireObject(j);
    CustomerLedgerResponse r;
    r.totalSpent = strictNumber(j, "totalSpent");
    r.totalPaid = strictNumber(j, "totalPaid");
    r.pendingDues = strictNumber(j, "pendingDues");
    (void)ledgerDate(j, "lastVisit");
    r.items = readItems<CustomerLedgerItem>(j);
    return r;
}

SupplierLedgerItem SupplierLedgerItem::fromJson(const json& j)
{
    SupplierLedgerItem item;
    item.medicineName = strictText(j, "medicineName");
    item.genericName = strictOptText(j, "genericName");
    item.qtyPurchased = strictNumber(j, "qtyPurchased");
    item.freeQtyPurchased = strictNumber(j, "freeQtyPurchased");
    item.currentStock = strictNumber(j, "currentStock");
    item.paidStock = strictNumber(j, "paidStock");
    item.freeStock = strictNumber(j, "freeStock");
    item.purchaseValue = strictNumber(j, "purchaseValue");
    item.currentStockValue = strictNumber(j, "currentStockValue");
    item.salesValue = strictNumber(j, "salesValue");
    item.purchaseNumber = strictOptText(j, "purchaseNumber");
    item.purchaseDate = ledgerDate(j, "purchaseDate");
    (void)strictText(j, "medicineId");
    return item;
}

SupplierLedgerResponse SupplierLedgerResponse::fromJson(const json& j)
{
    requireObject(j);
    SupplierLedgerResponse r;
    r.totalPurchases = strictNumber(j, "totalPurchases");
    r.totalPaid = strictNumber(j, "totalPaid");
    r.totalRemaining = strictNumber(j, "totalRemaining");
    r.totalCurrentStockValue = strictNumber(j, "totalCurrentStockValue");
    r.items = readItems<SupplierLedgerItem>(j);
    return r;
}

MasterDataLedgerItem MasterDataLedgerItem::fromJson(const json& j)
{
    MasterDataLedgerItem item;
    item.date = ledgerDate(j, "date");
    item.type = strictText(j, "type");
    item.number = strictText(j, "number");
    item.medicineName = strictText(j, "medicineName");
    item.qtyIn = strictNumber(j, "qtyIn");
    item.qtyOut = strictNumber(j, "qtyOut");
    item.currentStock = strictNumber(j, "currentStock");
    item.value = strictNumber(j, "value");
    return item;
}

MasterDataLedgerResponse MasterDataLedgerResponse::fromJson(const json& j)
{
    requireObject(j);
    MasterDataLedgerResponse r;
    r.totalPurchaseValue = strictNumber(j, "totalPurchaseValue");
    r.totalSalesValue = strictNumber(j, "totalSalesValue");
    r.items = readItems<MasterDataLedgerItem>(j);
    return r;
}

QString oneDecimal(double value)
{
    // Halves up on the decimal text of the value (0.25 is 0.25 as written, not 0.2499...).
    const double tenths = std::floor(QString::number(value * 10, 'g', 15).toDouble() + 0.5);
    return QString::number(tenths / 10, 'f', 1);
}

} // namespace kelvora
