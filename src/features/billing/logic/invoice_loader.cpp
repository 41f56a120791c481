/*
 * Turns invoice JSON into billing values in stages, without keeping state between calls. A line is
 * first read from the invoice alone, then looked up among the inventory rows the caller supplies,
 * and finally given its units and stock ceiling. The functions do not call each other, so the
 * caller carries each result on: completeLine takes the stock and unit text of a match, and
 * originalQuantities sums a field that completeLine sets.
 */
#include "features/billing/logic/invoice_loader.h"

#include "features/billing/logic/cart_operations.h"

#include <QDateTime>

namespace kelvora::invoice_load {

InvoiceHeader readHeader(const json& invoice)
{
    InvoiceHeader h;
    h.isWholesale = readFlag(invoice, "isWholesale");
    // The server's id wins over the local one, so an invoice carrying both is edited under its
    // server id.
    h.editingInvoiceId = !jsonIsMissing(invoice, "id") ? readOptAnyText(invoice, "id") : readOptAnyText(invoice, "localId");
    h.customInvoiceNumber = readOptAnyText(invoice, "invoiceNumber");
    if (!h.customInvoiceNumber || h.customInvoiceNumber->isEmpty())
        h.customInvoiceNumber = h.editingInvoiceId;
    h.selectedCustomer = Customer::ofInvoice(invoice);
    h.paymentMode = readOptAnyText(invoice, "paymentMode").value_or(QStringLiteral("Cash"));
    // A present billDiscountPercent wins even at 0: with 0 there and 5 in discountPercent, the
    // bill discount is 0.
    h.discountPercent = boundPercent(!jsonIsMissing(invoice, "billDiscountPercent") ? strictNumber(invoice, "billDiscountPercent", 0)
                                                                         : strictNumber(invoice, "discountPercent", 0));
    h.amountReceived = !jsonIsMissing(invoice, "amountReceived") ? strictNumber(invoice, "amountReceived", 0)
                                                      : strictNumber(invoice, "amountPaid", 0);
    h.excludeFromGst = readFlag(invoice, "excludeFromGst");
    h.isZeroGst = readFlag(invoice, "isZeroGst");
    h.invoiceDate = readDateTime(invoice, "createdAt");
    if (const json* ids = jsonField(invoice, "prescriptionIds"); ids && ids->is_array())
        for (const json& id : *ids)
            h.prescriptionIds << jsonText(id);
    return h;
}

LineDraft readLine(const json& item, bool isWholesale)
{
    const std::optional<QString> medicineId = !jsonIsMissing(item, "drugId") ? readOptAnyText(item, "drugId") : readOptAnyText(item, "medicineId");
    const double mrp = !jsonIsMissing(item, "mrpPrice") ? strictNumber(item, "mrpPrice", 0) : strictNumber(item, "mrp", 0);
    // Kept apart from the price sold at, because the two fall back differently. With mrp 120, rate
    // 100 and neither unitPrice nor purchasePrice, the unit price is 100, the base selling price
    // 120 and the purchase price 100.
    const std::optional<double> unitPriceKey =
        !jsonIsMissing(item, "unitPrice") ? std::optional<double>(strictNumber(item, "unitPrice", 0)) : std::nullopt;
    const double unitPrice = unitPriceKey ? *unitPriceKey : (!jsonIsMissing(item, "rate") ? strictNumber(item, "rate", 0) : mrp);
    const double baseSelling = unitPriceKey.value_or(mrp);
    const double purchase = !jsonIsMissing(item, "purchasePrice") ? strictNumber(item, "purchasePrice", 0) : unitPrice;
    const QString unit = !jsonIsMissing(item, "saleUnit")   ? *readOptAnyText(item, "saleUnit")
                         : !jsonIsMissing(item, "baseUnit") ? *readOptAnyText(item, "baseUnit")
                                                 : QStringLiteral("Strip");
    BillingItemDto::Required r;
    r.medicineId = medicineId.value_or(QString());
    r.medicineName = readOptAnyText(item, "medicineName").value_or(QString());
    r.mrp = mrp;
    r.baseSellingPrice = baseSelling;
    r.basePurchasePrice = r.purchasePrice = purchase;
    r.gstPercent = strictNumber(item, "gstPercent", 0);
    r.maxStock = 0;
    r.batchNumber = readOptAnyText(item, "batchNumber").value_or(QString());
    r.expiryDate = readDateTime(item, "expiryDate").value_or(QDateTime()); // a line sold without one stays without
    r.quantity = strictNumber(item, "quantity", 1);
    r.selectedSaleUnit = unit;
    r.isWholesale = isWholesale;
    BillingItemDto line(r, unitPrice);
    line.hsnCode = readOptAnyText(item, "hsnCode");
    line.baseUnit = unit;
    line.freeQuantity = strictNumber(item, "freeQuantity", 0);
    line.schedule = readOptAnyText(item, "schedule").value_or(QStringLiteral("General"));
    line.itemDiscountPercent = boundPercent(!jsonIsMissing(item, "discountPercent") ? strictNumber(item, "discountPercent", 0)
                                                                         : strictNumber(item, "itemDiscountPercent", 0));
    // Without a trade percent of its own the line takes discountPercent here as well, so a lone
    // discountPercent of 10 fills both the item and the trade discount.
    line.tradeDiscountPercent = boundPercent(!jsonIsMissing(item, "tradeDiscountPercent") ? strictNumber(item, "tradeDiscountPercent", 0)
                                                                               : strictNumber(item, "discountPercent", 0));
    line.schemeDiscountPercent = boundPercent(strictNumber(item, "schemeDiscountPercent", 0));
    line.availableUnits.clear();
    // The id goes along as an optional because the line itself holds an empty text for a missing
    // one, and matchRow must skip the id search in that case.
    return {std::move(line), medicineId};
}

// The id is tried against all rows before any name is, so a row with the same name listed earlier
// cannot win over the right id. An id found in no row also falls back to the name, which must be
// equal to the letter; the first such row is taken.
InventoryMatch matchRow(const LineDraft& draft, const QList<QVariantMap>& rows)
{
    const QVariantMap* match = nullptr;
    if (draft.medicineId)
        for (const auto& row : rows)
            if (row.value(QStringLiteral("id")).toString() == *draft.medicineId) {
                match = &row;
                break;
            }
    if (!match)
        for (const auto& row : rows)
            if (row.value(QStringLiteral("name")).toString() == draft.line.medicineName) {
                match = &row;
                break;
            }
    InventoryMatch result;
    if (!match)
        return result;
    result.found = true;
    bool ok = false;
    const double stock = match->value(QStringLiteral("stockQuantity")).toString().trimmed().toDouble(&ok);
    // A matched row with unreadable stock counts as 0, whereas no match at all leaves the default
    // of 999.
    result.stock = ok ? stock : 0.0;
    const QVariant options = match->value(QStringLiteral("unitOptions"));
    if (!options.isNull())
        result.unitOptions = cart::usableUnitOptions(std::optional<QString>(options.toString()));
    result.rowId = match->value(QStringLiteral("id")).toString();
    return result;
}

BillingItemDto completeLine(BillingItemDto line, double stock, const std::optional<QString>& unitOptions)
{
    const cart::SaleUnits units = cart::parseUnitOptions(cart::usableUnitOptions(unitOptions));
    line.availableUnits = units.units;
    line.unitPrices = units.prices;
    line.unitConversions = units.conversions;
    if (line.availableUnits.isEmpty())
        line.availableUnits << QStringLiteral("Strip");
    // A unit the inventory no longer offers stays selectable, placed first: a line sold in
    // "Tablet" with no usable options gets "Tablet", then "Strip".
    if (!line.availableUnits.contains(line.selectedSaleUnit))
        line.availableUnits.prepend(line.selectedSaleUnit);
    // Must follow the assignment of the conversions, which the base quantity may depend on. The
    // ceiling adds back what the invoice already holds: 5 in stock and a line worth 20 base units
    // allow 25.
    line.originalInvoiceQty = line.baseQuantityEquivalent();
    line.maxStock = stock + line.originalInvoiceQty;
    return line;
}

std::vector<OriginalQuantity> originalQuantities(const std::vector<BillingItemDto>& lines)
{
    std::vector<OriginalQuantity> result;
    for (const auto& line : lines) {
        // Two lines of one medicine, such as two batches of 10 and 5 base units, become a single
        // entry of 15 at the place of the first.
        auto it = std::find_if(result.begin(), result.end(),
                               [&](const OriginalQuantity& o) { return o.medicineId == line.medicineId; });
        if (it == result.end())
            result.push_back({line.medicineId, line.originalInvoiceQty});
        else
            it->baseQuantity += line.originalInvoiceQty;
    }
    return result;
}

} // namespace kelvora::invoice_load
