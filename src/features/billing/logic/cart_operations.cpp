#include "features/billing/logic/cart_operations.h"

#include "core/calc_engine/invoice_calculator.h"
#include "core/json_parse.h"

#include <QJsonArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvora::cart {

namespace {

// A copy of the line with the changes that set() makes.
template <class F>
BillingItemDto changed(const BillingItemDto& line, F set)
{
    BillingItemChanges ch;
    set(ch);
    return line.copyWith(ch);
}

double round4(double value) { return QString::number(value, 'f', 4).toDouble(); }

double conversionOf(const BillingItemDto& line, const QString& unit) { return line.unitConversions.value(unit, 1.0); }

double listPriceOf(const BillingItemDto& line, const QString& unit)
{
    const double price = line.unitPrices.value(unit, 0.0);
    return price > 0 ? price : line.baseSellingPrice;
}

QString maxStockMessage(double maxStock, const QString& name, const char* tail = ".")
{
    return QStringLiteral("Max stock (") + realText(maxStock) + QStringLiteral(") reached for ") + name +
           QLatin1String(tail);
}

// Applies change to the line with that id; false when there is none.
template <class F>
bool changeLine(std::vector<BillingItemDto>& cart, const QString& lineId, F change)
{
    bool found = false;
    for (auto& line : cart)
        if (line.id == lineId) {
            line = change(line);
            found = true;
        }
    return found;
}

std::optional<QString> optionalText(const json& map, std::string_view key)
{
    return readOptString(map, key);
}

} // namespace

double numberOr(const json& map, std::string_view key, double fallback)
{
    const json* value = jsonField(map, key);
    if (!value || value->is_null() || value->is_boolean())
        return fallback;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value->get<std::string>()).trimmed().toDouble(&ok);
        return ok ? parsed : fallback;
    }
    return fallback;
}

QString realText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QString> usableUnitOptions(const std::optional<QString>& text)
{
    if (!text || text->isEmpty() || *text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

std::optional<QString> usableUnitOptions(const json& map, std::string_view key)
{
    const json* value = jsonField(map, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_array() || value->is_object())
        return usableUnitOptions(std::optional<QString>(QString::fromStdString(value->dump())));
    return usableUnitOptions(readOptString(map, key));
}

SaleUnits parseUnitOptions(const std::optional<QString>& text)
{
    SaleUnits units;
    if (!text)
        return units;
    const json list = parseJson(*text).value;
    bool readAsList = list.is_array();
    if (readAsList) {
        for (const json& entry : list) {
            if (!entry.is_object()) {
                readAsList = false;
                break;
            }
            QString name = readString(entry, "Unit", readString(entry, "unit"));
            if (jsonIsMissing(entry, "Unit") && jsonIsMissing(entry, "unit"))
                name = QStringLiteral("null");
            if (name.isEmpty() || name == QLatin1String("null"))
                continue;
            const double price = jsonIsMissing(entry, "Price") ? numberOr(entry, "price", 0) : numberOr(entry, "Price", 0);
            const double conversion = jsonIsMissing(entry, "ConversionToBase") ? numberOr(entry, "conversionToBase", 1)
                                                                               : numberOr(entry, "ConversionToBase", 1);
            units.units << name;
            units.prices.insert(name, price);
            units.conversions.insert(name, conversion);
        }
    }
    if (!readAsList) {
        units.units.clear();
        for (const QString& part : text->split(QLatin1Char(','))) {
            const QString name = part.trimmed();
            if (!name.isEmpty())
                units.units << name;
        }
    }
    return units;
}

BillingState recalculateTotals(BillingState state)
{
    if (state.cart.empty()) {
        state.subTotal = state.gstTotal = state.grandTotal = state.totalCost = state.totalProfit = 0;
        state.isLossMaking = false;
        return state;
    }
    InvoiceTotalsResult totals;
    if (state.isWholesale) {
        std::vector<WholesaleItemInput> inputs;
        inputs.reserve(state.cart.size());
        for (const auto& line : state.cart)
            inputs.push_back({line.unitPrice, line.quantity, line.tradeDiscountPercent,
                              line.schemeDiscountPercent > 0 ? line.schemeDiscountPercent : state.discountPercent,
                              line.gstPercent, line.purchasePrice});
        totals = InvoiceCalculator::computeWholesale(state.isZeroGst, inputs);
    } else {
        std::vector<RetailItemInput> inputs;
        inputs.reserve(state.cart.size());
        for (const auto& line : state.cart)
            inputs.push_back({line.unitPrice, line.quantity,
                              line.itemDiscountPercent > 0 ? line.itemDiscountPercent : state.discountPercent,
                              line.gstPercent, line.purchasePrice});
        totals = InvoiceCalculator::computeRetail(state.isZeroGst, inputs);
    }
    double totalCost = 0;
    bool lineBelowCost = false;
    for (std::size_t i = 0; i < state.cart.size(); ++i) {
        auto& line = state.cart[i];
        const ItemCalcResult& r = totals.items.at(i);
        line.finalTaxableAmount = r.taxable;
        line.finalTotalGst = r.gst;
        line.finalTotalPrice = r.total;
        line.finalItemDiscountAmount = r.discount;
        totalCost += line.totalCost();
        if (line.finalTaxableAmount - line.totalCost() < 0)
            lineBelowCost = true;
    }
    state.totalCost = totalCost;
    state.subTotal = totals.subTotal;
    state.gstTotal = totals.gst;
    state.grandTotal = totals.grandTotal;
    state.totalProfit = state.grandTotal - state.gstTotal - state.totalCost;
    state.isLossMaking = state.totalProfit < 0 || lineBelowCost;
    return state;
}

double heldBaseQuantity(const BillingState& state, const QString& medicineId, const QString& exceptLineId)
{
    double held = 0;
    for (const auto& line : state.cart)
        if (line.medicineId == medicineId && line.id != exceptLineId)
            held += line.baseQuantityEquivalent();
    return held;
}

AddCheck checkAdd(const BillingState& state, const json& medicine)
{
    AddCheck check;
    const QString id = readString(medicine, "id");
    const QString name = readString(medicine, "name");
    const double stock = jsonIsMissing(medicine, "originalStock") ? numberOr(medicine, "stockQuantity", 0)
                                                                  : numberOr(medicine, "originalStock", 0);
    double ceiling = stock;
    for (const auto& line : state.cart)
        if (line.medicineId == id)
            ceiling += line.originalInvoiceQty;
    check.ceiling = ceiling;
    if (ceiling <= 0) {
        check.error = name + QStringLiteral(" is out of stock.");
        return check;
    }
    const double available = round4(ceiling - heldBaseQuantity(state, id));
    if (available <= kStockTolerance) {
        check.error = maxStockMessage(ceiling, name);
        return check;
    }
    check.quantity = available >= 1 ? 1.0 : available;
    return check;
}

BillingItemDto makeLine(const json& medicine, const AddCheck& check, const std::optional<QString>& unitOptions,
                        bool isWholesale)
{
    SaleUnits units = parseUnitOptions(usableUnitOptions(unitOptions));
    if (units.units.isEmpty())
        units.units << QStringLiteral("Strip");
    QString selected = readString(medicine, "unit");
    if (selected.isEmpty())
        selected = units.units.first();
    if (!units.units.contains(selected))
        units.units.prepend(selected);

    BillingItemDto::Required r;
    r.medicineId = readString(medicine, "id");
    r.medicineName = readString(medicine, "name");
    r.mrp = jsonIsMissing(medicine, "mrpPrice") ? numberOr(medicine, "mrp", 0) : numberOr(medicine, "mrpPrice", 0);
    r.baseSellingPrice = numberOr(medicine, "sellingPrice", 0);
    r.basePurchasePrice = r.purchasePrice = numberOr(medicine, "purchasePrice", 0);
    r.gstPercent = numberOr(medicine, "gstPercent", 0);
    r.maxStock = check.ceiling;
    r.batchNumber = readString(medicine, "batchNumber", QStringLiteral("N/A"));
    r.expiryDate = readDateTime(medicine, "expiryDate").value_or(QDateTime::currentDateTime());
    r.quantity = check.quantity;
    r.selectedSaleUnit = selected;
    r.isWholesale = isWholesale;
    BillingItemDto line(r);
    line.hsnCode = optionalText(medicine, "hsnCode");
    line.baseUnit = selected;
    line.availableUnits = units.units;
    line.unitPrices = units.prices;
    line.unitConversions = units.conversions;
    line.schedule = readString(medicine, "schedule", QStringLiteral("General"));
    line.packSize = optionalText(medicine, "packSize");
    line.rackNumber = optionalText(medicine, "rackNumber");
    line.rackRow = optionalText(medicine, "rackRow");
    line.rackColumn = optionalText(medicine, "rackColumn");
    return line;
}

BillingState addLine(const BillingState& state, BillingItemDto line)
{
    std::vector<BillingItemDto> cart;
    cart.reserve(state.cart.size() + 1);
    const QString id = line.id;
    cart.push_back(std::move(line));
    cart.insert(cart.end(), state.cart.begin(), state.cart.end());
    BillingStateChanges c;
    c.cart = std::move(cart);
    c.clearError = true;
    c.focusedItemId = id;
    return recalculateTotals(state.copyWith(c));
}

Outcome updateItemQuantity(const BillingState& state, const QString& lineId, double quantity)
{
    const BillingItemDto* line = state.line(lineId);
    if (!line || !(quantity > 0))
        return {state, false};
    const double need = heldBaseQuantity(state, line->medicineId, lineId) +
                        (quantity + line->freeQuantity) * line->conversionFactor();
    if (need > line->maxStock + kStockTolerance) {
        BillingStateChanges c;
        c.error = maxStockMessage(line->maxStock, line->medicineName);
        return {state.copyWith(c), false};
    }
    BillingStateChanges c;
    c.cart = state.cart;
    changeLine(*c.cart, lineId, [&](const BillingItemDto& l) { return changed(l, [&](BillingItemChanges& ch) { ch.quantity = quantity; }); });
    c.clearError = true;
    return {recalculateTotals(state.copyWith(c)), true};
}

Outcome updateItemUnit(const BillingState& state, const QString& lineId, const QString& unit)
{
    const BillingItemDto* line = state.line(lineId);
    if (!line)
        return {state, false};
    const double currentConversion = conversionOf(*line, line->selectedSaleUnit);
    const double newConversion = conversionOf(*line, unit);
    const double oldListPrice = listPriceOf(*line, line->selectedSaleUnit);
    const double newPrice = std::abs(line->unitPrice - oldListPrice) > 0.001
                                ? line->unitPrice * newConversion / currentConversion
                                : listPriceOf(*line, unit);
    const double need = heldBaseQuantity(state, line->medicineId, lineId) +
                        (line->quantity + line->freeQuantity) * newConversion;
    if (need > line->maxStock + kStockTolerance) {
        BillingStateChanges c;
        c.error = maxStockMessage(line->maxStock, line->medicineName);
        return {state.copyWith(c), false};
    }
    const double purchase = line->basePurchasePrice * newConversion;
    BillingStateChanges c;
    c.cart = state.cart;
    changeLine(*c.cart, lineId, [&](const BillingItemDto& l) {
        return changed(l, [&](BillingItemChanges& ch) { ch.customSellingPrice = newPrice; ch.purchasePrice = purchase; ch.selectedSaleUnit = unit; });
    });
    c.clearError = true;
    return {recalculateTotals(state.copyWith(c)), true};
}

Outcome updateWholesaleFields(const BillingState& state, const QString& lineId, std::optional<double> trade,
                              std::optional<double> scheme, std::optional<double> freeQuantity)
{
    const BillingItemDto* line = state.line(lineId);
    if (!line)
        return {state, false};
    if (freeQuantity) {
        const double need = heldBaseQuantity(state, line->medicineId, lineId) +
                            (line->quantity + *freeQuantity) * line->conversionFactor();
        if (need > line->maxStock + kStockTolerance) {
            BillingStateChanges c;
            c.error = maxStockMessage(line->maxStock, line->medicineName, " including free items.");
            return {state.copyWith(c), false};
        }
    }
    if (trade)
        trade = boundPercent(*trade);
    if (scheme)
        scheme = boundPercent(*scheme);
    BillingStateChanges c;
    c.cart = state.cart;
    changeLine(*c.cart, lineId, [&](const BillingItemDto& l) {
        return changed(l, [&](BillingItemChanges& ch) { ch.freeQuantity = freeQuantity; ch.schemeDiscountPercent = scheme; ch.tradeDiscountPercent = trade; });
    });
    return {recalculateTotals(state.copyWith(c)), true};
}

BillingState updateRetailItemDiscount(const BillingState& state, const QString& lineId, double percent)
{
    BillingStateChanges c;
    c.cart = state.cart;
    changeLine(*c.cart, lineId,
               [&](const BillingItemDto& l) { return changed(l, [&](BillingItemChanges& ch) { ch.itemDiscountPercent = boundPercent(percent); }); });
    return recalculateTotals(state.copyWith(c));
}

BillingState updateItemCustomPrice(const BillingState& state, const QString& lineId, double price)
{
    BillingStateChanges c;
    c.cart = state.cart;
    changeLine(*c.cart, lineId, [&](const BillingItemDto& l) { return changed(l, [&](BillingItemChanges& ch) { ch.customSellingPrice = price; }); });
    return recalculateTotals(state.copyWith(c));
}

BillingState updateItemMaxStock(const BillingState& state, const QString& medicineId, double maxStock)
{
    BillingStateChanges c;
    c.cart = state.cart;
    for (auto& line : *c.cart)
        if (line.medicineId == medicineId)
            line = changed(line, [&](BillingItemChanges& ch) { ch.maxStock = maxStock; });
    return state.copyWith(c);
}

BillingState removeItem(const BillingState& state, const QString& lineId)
{
    BillingStateChanges c;
    c.cart = state.cart;
    std::erase_if(*c.cart, [&](const BillingItemDto& l) { return l.id == lineId; });
    return recalculateTotals(state.copyWith(c));
}

BillingState setWholesaleMode(const BillingState& state, bool wholesale)
{
    BillingStateChanges c;
    c.cart = state.cart;
    for (auto& line : *c.cart)
        line = changed(line, [&](BillingItemChanges& ch) { ch.isWholesale = wholesale; });
    c.isWholesale = wholesale;
    return recalculateTotals(state.copyWith(c));
}

BillingState setZeroGst(const BillingState& state, bool zeroGst)
{
    BillingStateChanges c;
    c.isZeroGst = zeroGst;
    c.excludeFromGst = zeroGst;
    return recalculateTotals(state.copyWith(c));
}

QStringList zeroRatedMedicineIds(const BillingState& state)
{
    QStringList ids;
    for (const auto& line : state.cart)
        if (line.gstPercent == 0 && !ids.contains(line.medicineId))
            ids << line.medicineId;
    return ids;
}

BillingState applyGstPercents(const BillingState& state, const QHash<QString, double>& percents)
{
    BillingStateChanges c;
    c.cart = state.cart;
    for (auto& line : *c.cart)
        if (line.gstPercent == 0 && percents.contains(line.medicineId))
            line = changed(line, [&](BillingItemChanges& ch) { ch.gstPercent = percents.value(line.medicineId); });
    return recalculateTotals(state.copyWith(c));
}

BillingState setDiscountPercent(const BillingState& state, double percent)
{
    BillingStateChanges c;
    c.discountPercent = boundPercent(percent);
    return recalculateTotals(state.copyWith(c));
}

} // namespace kelvora::cart
