/*
 * Reads the server's JSON into the records of a purchase return and writes the request for a debit
 * note back as JSON. A purchase reads its own lines; returnablePurchaseItemsOf() then turns each
 * into a returnable item and keeps those with something left to send back. The records are plain
 * values without links to each other, so a returnable item stays usable after its purchase is
 * gone.
 */
#include "features/returns/models/debit_note.h"

#include "features/returns/models/return_lines.h"

#include <QStringList>

#include <algorithm>

namespace kelvora {

PurchaseSearchItem PurchaseSearchItem::fromJson(const json& o)
{
    PurchaseSearchItem p;
    p.id = readAnyText(o, "id");
    p.purchaseNumber = readAnyText(o, "purchaseNumber");
    p.supplierName = readAnyText(o, "supplierName");
    p.totalAmount = readDouble(o, "totalAmount");
    p.paymentMode = readAnyText(o, "paymentMode");
    p.status = readAnyText(o, "status");
    p.amountRemaining = readDouble(o, "amountRemaining");
    p.purchaseDate = readDateTimeOrNow(o, "purchaseDate");
    return p;
}

PurchaseItemDetail PurchaseItemDetail::fromJson(const json& o)
{
    PurchaseItemDetail i;
    i.id = readAnyText(o, "id");
    i.medicineId = readOptAnyText(o, "medicineId");
    // medicineName is consulted only when no itemName could be read.
    if (auto name = readOptAnyText(o, "itemName"))
        i.itemName = *name;
    else
        i.itemName = readAnyText(o, "medicineName");
    i.quantity = readDouble(o, "quantity");
    i.freeQuantity = readDouble(o, "freeQuantity");
    i.returnedQuantity = readDouble(o, "returnedQuantity");
    i.returnedFreeQuantity = readDouble(o, "returnedFreeQuantity");
    i.unitCost = readDouble(o, "unitCost");
    i.gstPercent = readDouble(o, "gstPercent");
    // The fallback is repeated here because this assignment overwrites the member's own default.
    i.unit = readOptAnyText(o, "unit").value_or(QStringLiteral("Strip"));
    i.batchNumber = readOptAnyText(o, "batchNumber");
    i.expiryDate = readDateTime(o, "expiryDate");
    return i;
}

PurchaseDetail PurchaseDetail::fromJson(const json& o)
{
    PurchaseDetail d;
    d.id = readAnyText(o, "id");
    d.purchaseNumber = readAnyText(o, "purchaseNumber");
    d.supplierName = readAnyText(o, "supplierName");
    d.totalAmount = readDouble(o, "totalAmount");
    d.purchaseDate = readDateTimeOrNow(o, "purchaseDate");
    d.items = readDocumentLines<PurchaseItemDetail>(o);
    return d;
}

ReturnablePurchaseItem ReturnablePurchaseItem::fromLine(const PurchaseItemDetail& line)
{
    ReturnablePurchaseItem r;
    r.purchaseItemId = line.id;
    // An absent id and an empty one are treated alike, so the item carries an id text in either
    // case. The optional is tested before it is read.
    r.medicineId = line.medicineId && !line.medicineId->isEmpty() ? *line.medicineId : kZeroUuid;
    r.itemName = line.itemName;
    // Paid and free units are counted apart: 10 bought with 4 returned leaves 6, while 10 with 12
    // returned leaves 0, not -2.
    r.maxQuantity = leftToReturn(line.quantity, line.returnedQuantity);
    r.maxFreeQuantity = leftToReturn(line.freeQuantity, line.returnedFreeQuantity);
    r.unitCost = line.unitCost;
    r.gstPercent = line.gstPercent;
    r.unit = line.unit;
    r.batchNumber = line.batchNumber;
    r.expiryDate = line.expiryDate;
    return r;
}

DebitNoteResponse DebitNoteResponse::fromJson(const json& o)
{
    DebitNoteResponse d;
    d.id = readAnyText(o, "id");
    d.debitNoteNumber = readAnyText(o, "debitNoteNumber");
    d.reason = readOptAnyText(o, "reason");
    d.debitAmount = readDouble(o, "debitAmount");
    d.gstDebit = readDouble(o, "gstDebit");
    d.isFullReturn = readFlag(o, "isFullReturn");
    d.originalPurchaseNumber = readAnyText(o, "originalPurchaseNumber");
    d.supplierName = readAnyText(o, "supplierName");
    d.createdAt = readDateTimeOrNow(o, "createdAt");
    return d;
}

std::vector<ReturnablePurchaseItem> returnablePurchaseItemsOf(const PurchaseDetail& purchase)
{
    std::vector<ReturnablePurchaseItem> items;
    for (const PurchaseItemDetail& line : purchase.items) {
        ReturnablePurchaseItem item = ReturnablePurchaseItem::fromLine(line);
        // Either kind of unit is enough: a line whose paid units have all gone back stays while
        // free ones remain. The item is tested before it is moved from.
        if (canComeBack(item))
            items.push_back(std::move(item));
    }
    return items;
}

json CreateDebitNoteRequest::toJson() const
{
    // Starts as an array so that a request without items sends an empty list, not null.
    json lines = json::array();
    for (const DebitNoteItemRequest& item : items) {
        json line = json::object();
        // A line without this id omits the key altogether and is named by its medicineId alone.
        if (!item.purchaseItemId.isEmpty())
            line["purchaseItemId"] = ss(item.purchaseItemId);
        line["medicineId"] = ss(item.medicineId);
        line["quantityToReturn"] = item.quantityToReturn;
        line["freeQuantityToReturn"] = item.freeQuantityToReturn;
        lines.push_back(std::move(line));
    }
    return json{{"originalPurchaseId", ss(originalPurchaseId)}, {"reason", ss(reason)}, {"items", std::move(lines)}};
}

// The list is built on the first call and kept, so callers may hold the reference. Its order
// matters, as the first entry is the default.
const QStringList& debitNoteReasons()
{
    static const QStringList reasons{QStringLiteral("Damaged Stock"), QStringLiteral("Expired Medicines"),
                                     QStringLiteral("Price Dispute"),  QStringLiteral("Short Shipment"),
                                     QStringLiteral("Quality Issue"),  QStringLiteral("Other")};
    return reasons;
}

} // namespace kelvora
