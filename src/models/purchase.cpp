/*
 * Converts purchases between JSON and the records of the entry form, and works out the money
 * figures of a form line. A line's figures come from one cached calculation, keyed by the five
 * numbers it depends on, so editors may change fields freely without telling the line. Stored
 * purchases are read with fallbacks, where a request carries only what was entered and none of the
 * computed figures. Units of sale keep their original JSON entry, so a unit passes through a read
 * and a write with its unknown keys intact.
 */
#include "models/purchase.h"

#include "core/calc_engine/item_calculator.h"
#include "core/date_text.h"
#include "core/json_parse.h"
#include "models/medicine.h"

#include <bit>
#include <climits>
#include <cstdint>

namespace kelvora {

namespace {

// Compares representations, not values. A NaN equals the same NaN, so a line holding one still
// hits the cache, where `==` would recalculate on every call. The price is that 0.0 and -0.0 count
// as different, which costs one extra calculation.
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

PurchaseUnitOption PurchaseUnitOption::make(const QString& unit, double price, double conversionToBase)
{
    PurchaseUnitOption option;
    option.entry["Unit"] = ss(unit);
    option.entry["Price"] = price;
    option.entry["ConversionToBase"] = conversionToBase;
    return option;
}

QString PurchaseUnitOption::unit() const
{
    return unitOptionUnit(entry).value_or(QString());
}

double PurchaseUnitOption::price() const
{
    return unitOptionPrice(entry);
}

double PurchaseUnitOption::conversionToBase() const
{
    return unitOptionConversion(entry);
}

// Both spellings are written because an entry that came with only `price` would otherwise hold the
// old amount there beside the new one under `Price`. The other keys stay as they are.
void PurchaseUnitOption::setPrice(double price)
{
    entry["Price"] = price;
    entry["price"] = price;
}

// `error` is written only on failure and is not cleared on success, so a caller that reuses a
// string must empty it first. A list with no usable element gives no options and no error.
PurchaseUnitOptions readUnitOptions(const json& value, QString* error)
{
    PurchaseUnitOptions options;
    const json* list = &value;
    // Declared outside the branch because `list` may point at it until the loop below has
    // finished.
    json decoded;
    if (value.is_string()) {
        JsonParseResult parsed = parseJson(value.get_ref<const std::string&>());
        if (!parsed.ok()) {
            if (error)
                *error = QString::fromStdString(parsed.message);
            return options;
        }
        decoded = std::move(parsed.value);
        list = &decoded;
    }
    if (!list->is_array()) {
        // A null means that there are no units of sale, so it is not reported; a number or an
        // object is.
        if (error && !list->is_null())
            *error = QStringLiteral("the units of sale are not a list");
        return options;
    }
    for (const json& element : *list) {
        if (element.is_object())
            options.push_back(PurchaseUnitOption{element});
    }
    return options;
}

QString unitOptionsText(const PurchaseUnitOptions& options)
{
    // Starts as an array so that no options give "[]"; a default json value would be written as
    // "null".
    json list = json::array();
    for (const PurchaseUnitOption& option : options)
        list.push_back(option.entry);
    return qs(list.dump());
}

bool PurchaseFormItem::Inputs::operator==(const Inputs& o) const
{
    return sameBits(quantity, o.quantity) && sameBits(unitCost, o.unitCost) && sameBits(gstPercent, o.gstPercent) &&
           sameBits(tradeDiscountPct, o.tradeDiscountPct) && sameBits(saleDiscountPct, o.saleDiscountPct);
}

PurchaseFormItem::Inputs PurchaseFormItem::inputs() const
{
    return Inputs{quantity, unitCost, gstPercent, tradeDiscountPct, saleDiscountPct};
}

// Recalculates only when one of the five inputs differs from those of the last result. The
// reference points at the cache, so a later call after an edit overwrites what it shows; copy the
// result to compare before and after. Although const, the method writes to the line, so two
// threads must not call it on the same line at once.
const ItemCalcResult& PurchaseFormItem::calculation() const
{
    const Inputs now = inputs();
    if (m_calculatedFor && *m_calculatedFor == now)
        return m_calculation;
    std::vector<Discount> discounts;
    // The order matters, since the sale discount applies to what the trade discount leaves. On a
    // base of 1000 with 10 and 5 percent, the header's helpers give 100 off, then 5 percent of
    // 900, which is 45.
    if (tradeDiscountPct > 0)
        discounts.emplace_back(PercentageDiscount{QStringLiteral("Trade"), tradeDiscountPct});
    if (saleDiscountPct > 0)
        discounts.emplace_back(PercentageDiscount{QStringLiteral("Sale"), saleDiscountPct});
    const TaxSpec spec{gstPercent, false, false};
    m_calculation = ItemCalculator::compute(discounts, spec, quantity, unitCost);
    // Set after the calculation has succeeded: if `compute` throws, the old inputs still stand
    // beside the old result.
    m_calculatedFor = now;
    return m_calculation;
}

// Free units lower the cost of each unit. A total of 1120 for 10 billed and 4 free units gives
// 1120 / 14 = 80.
double PurchaseFormItem::effectiveCostPerUnit() const
{
    const double units = quantity + freeQuantity;
    return units > 0 ? totalCost() / units : 0.0;
}

// Goes negative when a unit costs more than the MRP: a cost of 80 gives 20 for an MRP of 100, but
// -25 for an MRP of 64.
double PurchaseFormItem::marginPercent() const
{
    return mrpPrice > 0 ? (mrpPrice - effectiveCostPerUnit()) / mrpPrice * 100.0 : 0.0;
}

// A selling price of 0 counts as not entered, so it is no loss; a price equal to the cost is none
// either.
bool PurchaseFormItem::isLossItem() const
{
    return sellingPrice > 0 && sellingPrice < effectiveCostPerUnit();
}

// Free units alone do not make a line valid: quantity 0 with 5 free fails.
bool PurchaseFormItem::isValid() const
{
    return !itemName.isEmpty() && quantity > 0;
}

QString PurchaseFormItem::expiryDisplay() const
{
    if (!expiryDate || !expiryDate->isValid())
        return QStringLiteral("—");
    return expiryText(*expiryDate, QStringLiteral("MM/yy"));
}

json PurchaseFormItem::toRequestJson() const
{
    json j = json::object();
    j["medicineId"] = jsonTextOrNull(medicineId);
    j["itemName"] = ss(itemName);
    j["unit"] = ss(unit);
    j["quantity"] = quantity;
    j["freeQuantity"] = freeQuantity;
    j["unitCost"] = unitCost;
    j["gstPercent"] = gstPercent;
    j["tradeDiscountPct"] = tradeDiscountPct;
    j["saleDiscountPct"] = saleDiscountPct;
    j["batchNumber"] = jsonTextOrNull(batchNumber);
    // A date that is set but invalid goes out as null, in line with `expiryDisplay`, which shows
    // it as missing.
    j["expiryDate"] = expiryDate && expiryDate->isValid() ? json(ss(isoUtcText(*expiryDate))) : json(nullptr);
    j["mrpPrice"] = mrpPrice;
    j["hsnCode"] = jsonTextOrNull(hsnCode);
    j["packSize"] = jsonTextOrNull(packSize);
    j["sellingPrice"] = sellingPrice;
    // The list travels as a text inside the JSON, a form `readUnitOptions` also accepts. No
    // options are sent as null, not as the text "[]".
    j["unitOptions"] = unitOptions.empty() ? json(nullptr) : json(ss(unitOptionsText(unitOptions)));
    j["genericName"] = jsonTextOrNull(genericName);
    j["barcode"] = jsonTextOrNull(barcode);
    j["schedule"] = jsonTextOrNull(schedule);
    j["minStockLevel"] = minStockLevel;
    j["expiryAlertDays"] = expiryAlertDays;
    j["categoryId"] = jsonTextOrNull(categoryId);
    j["manufacturerId"] = jsonTextOrNull(manufacturerId);
    j["rackNumber"] = jsonTextOrNull(rackNumber);
    j["rackRow"] = jsonTextOrNull(rackRow);
    j["rackColumn"] = jsonTextOrNull(rackColumn);
    return j;
}

// Since units of sale are not read, `toRequestJson` sends null for them unless the caller fills
// `unitOptions` in between.
PurchaseFormItem PurchaseFormItem::fromStoredJson(const json& o)
{
    PurchaseFormItem item;
    item.medicineId = readOptString(o, "medicineId");
    item.itemName = readString(o, "itemName");
    item.unit = readString(o, "unit", QStringLiteral("Strip"));
    item.quantity = readDoubleOr(o, "quantity", 0);
    item.freeQuantity = readDoubleOr(o, "freeQuantity", 0);
    item.unitCost = readDoubleOr(o, "unitCost", 0);
    item.mrpPrice = readDoubleOr(o, "mrpPrice", 0);
    item.sellingPrice = readDoubleOr(o, "sellingPrice", 0);
    item.gstPercent = readDoubleOr(o, "gstPercent", 0);
    item.tradeDiscountPct = readDoubleOr(o, "tradeDiscountPct", 0);
    item.saleDiscountPct = readDoubleOr(o, "saleDiscountPct", 0);
    item.hsnCode = readOptString(o, "hsnCode");
    item.packSize = readOptString(o, "packSize");
    item.batchNumber = readOptString(o, "batchNumber");
    item.expiryDate = readDateTime(o, "expiryDate");
    item.genericName = readOptString(o, "genericName");
    item.barcode = readOptString(o, "barcode");
    item.schedule = readOptString(o, "schedule");
    item.minStockLevel = readDoubleOr(o, "minStockLevel", 10);
    const std::optional<qint64> alertDays = readOptInt(o, "expiryAlertDays");
    // The range is checked before narrowing: 3000000000 does not fit an int and becomes 60 instead
    // of a wrapped number. The fallback differs from the 30 days that a blank line starts with.
    item.expiryAlertDays = alertDays && *alertDays >= INT_MIN && *alertDays <= INT_MAX ? int(*alertDays) : 60;
    item.categoryId = readOptString(o, "categoryId");
    item.manufacturerId = readOptString(o, "manufacturerId");
    item.rackNumber = readOptString(o, "rackNumber");
    item.rackRow = readOptString(o, "rackRow");
    item.rackColumn = readOptString(o, "rackColumn");
    return item;
}

PurchaseDetailResponse PurchaseDetailResponse::fromJson(const json& o)
{
    PurchaseDetailResponse d;
    d.id = readString(o, "id");
    d.purchaseNumber = readString(o, "purchaseNumber");
    d.invoiceReference = readString(o, "invoiceReference");
    d.supplierId = readString(o, "supplierId");
    d.supplierName = readString(o, "supplierName");
    d.purchaseDate = readDateTimeOrNow(o, "purchaseDate");
    d.dueDate = readDateTime(o, "dueDate");
    d.paymentMode = readString(o, "paymentMode", QStringLiteral("Cash"));
    d.amountPaid = readDoubleOr(o, "amountPaid", 0);
    d.notes = readString(o, "notes");
    d.status = readString(o, "status");
    // A missing `items`, or one that is not a list, leaves the purchase without lines; the other
    // fields are still read.
    if (const json* items = jsonField(o, "items"); items && items->is_array()) {
        for (const json& element : *items) {
            // Each reading creates line objects of its own, so editing them does not touch the
            // lines of an earlier reading.
            if (element.is_object())
                d.items.push_back(std::make_shared<PurchaseFormItem>(PurchaseFormItem::fromStoredJson(element)));
        }
    }
    d.totalAmount = readDoubleOr(o, "totalAmount", 0);
    d.amountRemaining = readDoubleOr(o, "amountRemaining", 0);
    return d;
}

// `amountRemaining` is taken as sent and not derived from the total and the amount paid; an amount
// that is missing reads as 0.
PurchaseResponse PurchaseResponse::fromJson(const json& o)
{
    PurchaseResponse r;
    r.id = readString(o, "id");
    r.purchaseNumber = readString(o, "purchaseNumber");
    r.supplierName = readString(o, "supplierName");
    r.totalAmount = readDoubleOr(o, "totalAmount", 0);
    r.amountPaid = readDoubleOr(o, "amountPaid", 0);
    r.amountRemaining = readDoubleOr(o, "amountRemaining", 0);
    r.status = readString(o, "status");
    return r;
}

} // namespace kelvora
