#include "features/billing/logic/invoice_loader.h"

#include "core/clock.h"
#include "features/billing/logic/cart_operations.h"

#include <QDateTime>

namespace kelvora::invoice_load {

namespace {

bool isTrue(const json& object, std::string_view key)
{
    const json* v = jsonField(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

bool has(const json& object, const char* key) { return !jsonIsMissing(object, key); }

QString textOf(const json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

std::optional<QString> optTextOf(const json& object, const char* key)
{
    if (!has(object, key))
        return std::nullopt;
    return textOf(*jsonField(object, key));
}

// A number, absent or null giving the fallback; any other kind stops the load.
double number(const json& object, const char* key, double fallback) { return wire::number(object, key, fallback); }

} // namespace

InvoiceHeader readHeader(const json& invoice)
{
    InvoiceHeader h;
    h.isWholesale = isTrue(invoice, "isWholesale");
    h.editingInvoiceId = has(invoice, "id") ? optTextOf(invoice, "id") : optTextOf(invoice, "localId");
    h.customInvoiceNumber = optTextOf(invoice, "invoiceNumber");
    if (!h.customInvoiceNumber || h.customInvoiceNumber->isEmpty())
        h.customInvoiceNumber = h.editingInvoiceId;
    if (has(invoice, "customerId")) {
        json customer;
        customer["id"] = *jsonField(invoice, "customerId");
        const std::pair<const char*, const char*> keys[] = {
            {"name", "customerName"},           {"phone", "customerPhone"},
            {"address", "customerAddress"},     {"gstNumber", "customerGstNumber"},
            {"state", "customerState"},         {"stateCode", "customerStateCode"},
            {"dlNumber", "customerDlNumber"},   {"panNumber", "customerPanNumber"},
            {"foodLicenceNumber", "customerFoodLicenceNumber"}, {"aadharNumber", "customerAadharNumber"}};
        for (const auto& [to, from] : keys)
            customer[to] = ss(optTextOf(invoice, from).value_or(QString()));
        h.selectedCustomer = std::move(customer);
    }
    h.paymentMode = optTextOf(invoice, "paymentMode").value_or(QStringLiteral("Cash"));
    h.discountPercent = boundPercent(has(invoice, "billDiscountPercent") ? number(invoice, "billDiscountPercent", 0)
                                                                         : number(invoice, "discountPercent", 0));
    h.amountReceived = has(invoice, "amountReceived") ? number(invoice, "amountReceived", 0)
                                                      : number(invoice, "amountPaid", 0);
    h.excludeFromGst = isTrue(invoice, "excludeFromGst");
    h.isZeroGst = isTrue(invoice, "isZeroGst");
    h.invoiceDate = readDateTime(invoice, "createdAt");
    if (const json* ids = jsonField(invoice, "prescriptionIds"); ids && ids->is_array())
        for (const json& id : *ids)
            h.prescriptionIds << textOf(id);
    return h;
}

LineDraft readLine(const json& item, bool isWholesale)
{
    const std::optional<QString> medicineId = has(item, "drugId") ? optTextOf(item, "drugId") : optTextOf(item, "medicineId");
    const double mrp = has(item, "mrpPrice") ? number(item, "mrpPrice", 0) : number(item, "mrp", 0);
    const std::optional<double> unitPriceKey =
        has(item, "unitPrice") ? std::optional<double>(number(item, "unitPrice", 0)) : std::nullopt;
    const double unitPrice = unitPriceKey ? *unitPriceKey : (has(item, "rate") ? number(item, "rate", 0) : mrp);
    const double baseSelling = unitPriceKey.value_or(mrp);
    const double purchase = has(item, "purchasePrice") ? number(item, "purchasePrice", 0) : unitPrice;
    const QString unit = has(item, "saleUnit")   ? *optTextOf(item, "saleUnit")
                         : has(item, "baseUnit") ? *optTextOf(item, "baseUnit")
                                                 : QStringLiteral("Strip");
    BillingItemDto::Required r;
    r.medicineId = medicineId.value_or(QString());
    r.medicineName = optTextOf(item, "medicineName").value_or(QString());
    r.mrp = mrp;
    r.baseSellingPrice = baseSelling;
    r.basePurchasePrice = r.purchasePrice = purchase;
    r.gstPercent = number(item, "gstPercent", 0);
    r.maxStock = 0;
    r.batchNumber = optTextOf(item, "batchNumber").value_or(QString());
    r.expiryDate = readDateTime(item, "expiryDate").value_or(Clock::now().addDays(365));
    r.quantity = number(item, "quantity", 1);
    r.selectedSaleUnit = unit;
    r.isWholesale = isWholesale;
    BillingItemDto line(r, unitPrice);
    line.hsnCode = optTextOf(item, "hsnCode");
    line.baseUnit = unit;
    line.freeQuantity = number(item, "freeQuantity", 0);
    line.schedule = optTextOf(item, "schedule").value_or(QStringLiteral("General"));
    line.itemDiscountPercent = boundPercent(has(item, "discountPercent") ? number(item, "discountPercent", 0)
                                                                         : number(item, "itemDiscountPercent", 0));
    line.tradeDiscountPercent = boundPercent(has(item, "tradeDiscountPercent") ? number(item, "tradeDiscountPercent", 0)
                                                                               : number(item, "discountPercent", 0));
    line.schemeDiscountPercent = boundPercent(number(item, "schemeDiscountPercent", 0));
    line.availableUnits.clear();
    return {std::move(line), medicineId};
}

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
    if (!line.availableUnits.contains(line.selectedSaleUnit))
        line.availableUnits.prepend(line.selectedSaleUnit);
    line.originalInvoiceQty = line.baseQuantityEquivalent();
    line.maxStock = stock + line.originalInvoiceQty;
    return line;
}

std::vector<OriginalQuantity> originalQuantities(const std::vector<BillingItemDto>& lines)
{
    std::vector<OriginalQuantity> result;
    for (const auto& line : lines) {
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
