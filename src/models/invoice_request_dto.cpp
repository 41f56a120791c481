/*
 * Turns a sale into JSON for sending or queueing, and a queued JSON object back into a sale.
 * toJson always writes the plain members and adds the optional ones only when they are set.
 * fromJson reads the same keys into a local request and returns it only at the end, so a throw
 * from any reader leaves the caller with no half-built sale.
 */
#include "models/invoice_request_dto.h"

#include <stdexcept>

namespace kelvora {

json InvoiceRequestDto::toJson() const
{
    json j;
    if (customerId)
        j["customerId"] = customerId->toStdString();
    j["paymentMode"] = paymentMode.toStdString();
    // Starts as an explicit array: a default json is null, so a sale without items would otherwise
    // go out as null instead of [].
    json lines = json::array();
    for (const BillingItemDto& item : items)
        lines.push_back(item.toJson());
    j["items"] = std::move(lines);
    j["discountAmount"] = discountAmount;
    j["billDiscountPercent"] = billDiscountPercent;
    j["amountReceived"] = amountReceived;
    j["excludeFromGst"] = excludeFromGst;
    j["isZeroGst"] = isZeroGst;
    json ids = json::array();
    for (const QString& id : prescriptionIds)
        ids.push_back(id.toStdString());
    j["prescriptionIds"] = std::move(ids);
    j["isWholesale"] = isWholesale;
    if (invoiceDate)
        j["invoiceDate"] = isoDateTime(*invoiceDate).toStdString();
    if (invoiceNumber)
        j["invoiceNumber"] = invoiceNumber->toStdString();
    if (offlineId)
        j["offlineId"] = offlineId->toStdString();
    return j;
}

InvoiceRequestDto InvoiceRequestDto::fromJson(const json& o)
{
    if (!o.is_object())
        throw std::runtime_error("the sale is not an object");
    InvoiceRequestDto r;
    r.customerId = strictOptText(o, "customerId");
    r.paymentMode = strictText(o, "paymentMode", QStringLiteral("Cash"));
    // Absent or null items give an empty list; any other value that is not an array is refused.
    if (const json* items = jsonField(o, "items"); items && !items->is_null()) {
        if (!items->is_array())
            throw std::runtime_error("items is not a list");
        for (const json& item : *items)
            r.items.push_back(BillingItemDto::fromJson(item));
    }
    r.discountAmount = strictNumber(o, "discountAmount", 0);
    r.billDiscountPercent = strictNumber(o, "billDiscountPercent", 0);
    r.amountReceived = strictNumber(o, "amountReceived", 0);
    r.excludeFromGst = strictFlag(o, "excludeFromGst", false);
    r.isZeroGst = strictFlag(o, "isZeroGst", false);
    r.isWholesale = strictFlag(o, "isWholesale", false);
    // More lenient than the other members: a value that is not an array is skipped, and an element
    // that is not a string is kept as its JSON text, so 12 becomes "12".
    if (const json* ids = jsonField(o, "prescriptionIds"); ids && ids->is_array())
        for (const json& id : *ids)
            r.prescriptionIds << (id.is_string() ? QString::fromStdString(id.get<std::string>())
                                                 : QString::fromStdString(id.dump()));
    if (const std::optional<QString> date = strictOptText(o, "invoiceDate")) {
        const QDateTime parsed = QDateTime::fromString(*date, Qt::ISODateWithMs);
        if (!parsed.isValid())
            throw std::runtime_error("invoiceDate is not a date");
        r.invoiceDate = parsed;
    }
    r.invoiceNumber = strictOptText(o, "invoiceNumber");
    r.offlineId = strictOptText(o, "offlineId");
    return r;
}

} // namespace kelvora
