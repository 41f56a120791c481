/*
 * Works out what one cart line costs, earns and displays, and turns it to JSON and back. toJson
 * and fromJson use the same keys, so a change to one needs the matching change in the other.
 * fromJson fills a Required, lets the constructor set the identity and prices, then sets the
 * remaining discount fields. The cost and profit figures rest on conversionFactor and on
 * finalTaxableAmount, which is not calculated here and must already hold the result of a
 * recalculation.
 */
#include "models/billing_item_dto.h"

#include <QUuid>

#include <stdexcept>

namespace kelvora {

QString isoDateTime(const QDateTime& value)
{
    // The pattern is fixed rather than taken from the locale, and it always carries three digits
    // of milliseconds.
    QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The Z makes Qt read the text back as UTC; without a suffix, ISO parsing takes it as local
    // time.
    if (value.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

QStringList BillingItemDto::defaultUnits()
{
    return {QStringLiteral("Strip"),     QStringLiteral("Tablet"), QStringLiteral("Box"),  QStringLiteral("Bottle"),
            QStringLiteral("Injection"), QStringLiteral("Tube"),   QStringLiteral("Vial"), QStringLiteral("Ampoule")};
}

// A custom price replaces only unitPrice, while baseSellingPrice keeps the batch's own; a custom
// price of 0 still counts as given. Without a lineId the line gets a fresh UUID. Fields not listed
// here keep their defaults from the class.
BillingItemDto::BillingItemDto(const Required& r, std::optional<double> customSellingPrice, std::optional<QString> lineId)
    : id(lineId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces))),
      medicineId(r.medicineId),
      medicineName(r.medicineName),
      mrp(r.mrp),
      baseSellingPrice(r.baseSellingPrice),
      basePurchasePrice(r.basePurchasePrice),
      purchasePrice(r.purchasePrice),
      gstPercent(r.gstPercent),
      maxStock(r.maxStock),
      batchNumber(r.batchNumber),
      expiryDate(r.expiryDate),
      quantity(r.quantity),
      selectedSaleUnit(r.selectedSaleUnit),
      unitPrice(customSellingPrice.value_or(r.baseSellingPrice)),
      isWholesale(r.isWholesale)
{
}

// A unit without an entry in unitConversions counts as one base unit.
double BillingItemDto::conversionFactor() const { return unitConversions.value(selectedSaleUnit, 1.0); }
double BillingItemDto::baseQuantityEquivalent() const { return (quantity + freeQuantity) * conversionFactor(); }
// Free units add to baseQuantityEquivalent but not to the cost: with 2 sold, 1 free, a factor of
// 10 and a base purchase price of 3, the base quantity is 30 and the cost 60.
double BillingItemDto::totalCost() const { return quantity * conversionFactor() * basePurchasePrice; }
double BillingItemDto::profitAmount() const { return finalTaxableAmount - totalCost(); }
// Breaking even is no loss, since the comparison is strict.
bool BillingItemDto::isLossMaking() const { return profitAmount() < 0; }

QString BillingItemDto::rackDisplay() const
{
    // Absent and empty parts are skipped before joining, so no separator is left dangling: rack 3
    // and column 5 without a row give "R3 · Col 5".
    QStringList parts;
    if (rackNumber && !rackNumber->isEmpty())
        parts << QStringLiteral("R") + *rackNumber;
    if (rackRow && !rackRow->isEmpty())
        parts << QStringLiteral("Row ") + *rackRow;
    if (rackColumn && !rackColumn->isEmpty())
        parts << QStringLiteral("Col ") + *rackColumn;
    return parts.join(QStringLiteral(" \u00b7 "));
}

bool BillingItemDto::hasRackInfo() const { return !rackDisplay().isEmpty(); }
bool BillingItemDto::hasPackSize() const { return packSize && !packSize->isEmpty(); }

json BillingItemDto::toJson() const
{
    json j;
    j["medicineId"] = medicineId.toStdString();
    j["medicineName"] = medicineName.toStdString();
    j["hsnCode"] = hsnCode.value_or(QString()).toStdString();
    j["batchNumber"] = batchNumber.toStdString();
    // An expiry that is not known is sent as null, never made up.
    j["expiryDate"] = expiryDate.isValid() ? json(isoDateTime(expiryDate).toStdString()) : json(nullptr);
    j["mrp"] = mrp;
    j["gstPercent"] = gstPercent;
    j["quantity"] = quantity;
    j["unitPrice"] = unitPrice;
    j["saleUnit"] = selectedSaleUnit.toStdString();
    // The two kinds of discount exclude each other on the wire: the pair that does not apply goes
    // out as 0, whatever the line holds. fromJson tells the modes apart by these values.
    if (isWholesale) {
        j["discountAmount"] = 0;
        j["itemDiscountPercent"] = 0;
        j["tradeDiscountPercent"] = tradeDiscountPercent;
        j["schemeDiscountPercent"] = schemeDiscountPercent;
    } else {
        j["discountAmount"] = finalItemDiscountAmount;
        j["itemDiscountPercent"] = itemDiscountPercent;
        j["tradeDiscountPercent"] = 0;
        j["schemeDiscountPercent"] = 0;
    }
    j["freeQuantity"] = freeQuantity;
    return j;
}

BillingItemDto BillingItemDto::fromJson(const json& o)
{
    if (!o.is_object())
        throw std::runtime_error("an item is not an object");
    const double trade = strictNumber(o, "tradeDiscountPercent", 0);
    const double scheme = strictNumber(o, "schemeDiscountPercent", 0);
    Required r;
    r.medicineId = strictText(o, "medicineId", QString());
    r.medicineName = strictText(o, "medicineName", QStringLiteral("Unknown"));
    r.mrp = strictNumber(o, "mrp", 0);
    r.baseSellingPrice = strictNumber(o, "unitPrice", 0);
    r.quantity = strictNumber(o, "quantity", 1);
    r.selectedSaleUnit = strictText(o, "saleUnit", QStringLiteral("Strip"));
    // The JSON has no key for the mode, so it follows from the percentages: a trade discount of 5
    // with a scheme of 0 makes a wholesale line, both at 0 a retail one.
    r.isWholesale = trade > 0 || scheme > 0;
    // The line goes back to the server with the tax, batch and expiry it was sold with.
    r.gstPercent = strictNumber(o, "gstPercent", 0);
    r.batchNumber = strictText(o, "batchNumber", QStringLiteral("N/A"));
    const std::optional<QString> expiry = strictOptText(o, "expiryDate");
    // Text that does not parse yields an invalid QDateTime, the same value as for an absent key,
    // and toJson writes both as null.
    r.expiryDate = expiry ? QDateTime::fromString(*expiry, Qt::ISODateWithMs) : QDateTime();
    r.maxStock = 999;
    // No custom price or id is passed, so unitPrice takes the value just read into
    // baseSellingPrice, and the line gets a new id.
    BillingItemDto item(r);
    item.hsnCode = strictOptText(o, "hsnCode");
    item.itemDiscountPercent = strictNumber(o, "itemDiscountPercent", 0);
    item.tradeDiscountPercent = trade;
    item.schemeDiscountPercent = scheme;
    item.freeQuantity = strictNumber(o, "freeQuantity", 0);
    item.finalItemDiscountAmount = strictNumber(o, "discountAmount", 0);
    return item;
}

} // namespace kelvora
