/*
 * Computes the next state of the sale's cart for each edit: adding a line, changing its quantity,
 * unit, price or discounts, and switching the bill's modes. The functions leave the state they get
 * untouched and return a changed copy, and an edit that affects money ends in recalculateTotals,
 * which refreshes the line amounts and bill totals together. Stock is compared in base units,
 * summed over the lines of the same medicine. For a new line, checkAdd comes first, makeLine uses
 * its result, and addLine puts the line in the cart.
 */
#include "features/billing/logic/cart_operations.h"

#include "core/calc_engine/helpers.h"
#include "core/calc_engine/invoice_calculator.h"
#include "core/json_parse.h"
#include "core/number_text.h"
#include "core/with_changes.h"
#include "models/medicine.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace kelvora::cart {

namespace {

// Rounds through decimal text to clear binary residue from sums and differences:
// 0.30000000000000004 becomes 0.3.
double round4(double value) { return QString::number(value, 'f', 4).toDouble(); }

// A unit with no recorded conversion counts as one base unit, which is also what names from a
// plain comma list get.
double conversionOf(const BillingItemDto& line, const QString& unit) { return line.unitConversions.value(unit, 1.0); }

// A missing, zero or negative unit price means no price of its own, so the line's base selling
// price stands in.
double listPriceOf(const BillingItemDto& line, const QString& unit)
{
    const double price = line.unitPrices.value(unit, 0.0);
    return price > 0 ? price : line.baseSellingPrice;
}

QString maxStockMessage(double maxStock, const QString& name, const char* tail = ".")
{
    return QStringLiteral("Max stock (") + formatReal(maxStock) + QStringLiteral(") reached for ") + name +
           QLatin1String(tail);
}

// Applies change to the line with that id; false when there is none.
template <class F>
bool changeLine(std::vector<BillingItemDto>& cart, const QString& lineId, F change)
{
    bool found = false;
    for (auto& line : cart)
        if (line.id == lineId) {
            change(line);
            found = true;
        }
    return found;
}

} // namespace

// The literal text "null" is treated like an absent value, so it does not turn into a unit of that
// name.
std::optional<QString> usableUnitOptions(const std::optional<QString>& text)
{
    if (!text || text->isEmpty() || *text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

// The text is tried as a JSON list first and split at commas otherwise: "Strip, Tablet" gives
// those two names without prices or conversions. An empty JSON list counts as read and gives no
// units, leaving makeLine to supply one. If a name is repeated, the list holds it twice and the
// maps keep its last price and conversion.
SaleUnits parseUnitOptions(const std::optional<QString>& text)
{
    SaleUnits units;
    if (!text)
        return units;
    const json list = parseJson(*text).value;
    bool readAsList = list.is_array();
    if (readAsList) {
        for (const json& entry : list) {
            // One entry that is not an object makes the whole text fall back to the comma split.
            if (!entry.is_object()) {
                readAsList = false;
                break;
            }
            const QString name = unitOptionUnit(entry).value_or(QStringLiteral("null"));
            if (name.isEmpty() || name == QLatin1String("null"))
                continue;
            units.units << name;
            units.prices.insert(name, unitOptionPrice(entry));
            units.conversions.insert(name, unitOptionConversion(entry));
        }
    }
    if (!readAsList) {
        // The names collected so far are dropped before the split, so none appears twice; prices
        // and conversions already read stay in their maps.
        units.units.clear();
        for (const QString& part : text->split(QLatin1Char(','))) {
            const QString name = part.trimmed();
            if (!name.isEmpty())
                units.units << name;
        }
    }
    return units;
}

// Takes the state by value, so callers can pass a temporary and get it back filled in. An empty
// cart is answered at once with zero totals and no loss warning. Otherwise the engine gets one
// input per line, and its results are written back by position.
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
        // The bill's discount fills in for a scheme discount that is zero or less. With a bill
        // discount of 5, a line at 0 is reckoned at 5 and a line at 8 stays at 8. The trade
        // discount is passed on beside it, unchanged.
        for (const auto& line : state.cart)
            inputs.push_back({line.unitPrice, line.quantity, line.tradeDiscountPercent,
                              line.schemeDiscountPercent > 0 ? line.schemeDiscountPercent : state.discountPercent,
                              line.gstPercent, line.purchasePrice});
        totals = InvoiceCalculator::computeWholesale(state.isZeroGst, inputs);
    } else {
        std::vector<RetailItemInput> inputs;
        inputs.reserve(state.cart.size());
        // Retail follows the same rule with the item's own discount, so a line at 0 cannot opt out
        // of the bill's discount. linesToSend in the checkout steps repeats this choice, and the
        // two must stay in step.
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
        // Results pair with lines by index, so the inputs above must be built in cart order with
        // none skipped. at() throws if the engine returned fewer results than there are lines.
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
    // GST is taken off because it is not earnings: a grand total of 112 with 12 GST and a cost of
    // 80 leaves a profit of 20.
    state.totalProfit = state.grandTotal - state.gstTotal - state.totalCost;
    // One line sold under its cost is enough to flag the bill, even when the others more than
    // cover it: +50 on one line and -5 on another gives a profit of 45 and still sets the flag.
    state.isLossMaking = state.totalProfit < 0 || lineBelowCost;
    return state;
}

// The callers that re-check a line leave it out here and add its proposed amount themselves;
// otherwise its old quantity would count as well.
double heldBaseQuantity(const BillingState& state, const QString& medicineId, const QString& exceptLineId)
{
    double held = 0;
    for (const auto& line : state.cart)
        if (line.medicineId == medicineId && line.id != exceptLineId)
            held += line.baseQuantityEquivalent();
    return held;
}

// When a saved invoice is edited, its original quantities count as available again. With 3 in
// stock and a line that was sold as 5 and still holds 5, the ceiling is 8, 5 are held, and 3 can
// still be added. Both refusals return with quantity 0, so the error has to be checked before the
// result goes to makeLine.
AddCheck checkAdd(const BillingState& state, const MedicineRow& medicine)
{
    AddCheck check;
    const QString& id = medicine.id;
    const QString& name = medicine.name;
    const double stock = medicine.storedStock();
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
    // A new line starts at 1, or at the remainder when less than 1 is left: with 0.5 available it
    // starts at 0.5.
    check.quantity = available >= 1 ? 1.0 : available;
    return check;
}

BillingItemDto makeLine(const MedicineRow& medicine, const AddCheck& check, const std::optional<QString>& unitOptions,
                        bool isWholesale)
{
    SaleUnits units = parseUnitOptions(usableUnitOptions(unitOptions));
    if (units.units.isEmpty())
        units.units << QStringLiteral("Strip");
    // The medicine's own unit is preferred, then the first one listed. A unit missing from the
    // list is put in front so that the selected unit is among the available ones; without a map
    // entry it uses the base selling price and a conversion of 1.
    QString selected = medicine.unit.value_or(QString());
    if (selected.isEmpty())
        selected = units.units.first();
    if (!units.units.contains(selected))
        units.units.prepend(selected);

    BillingItemDto::Required r;
    r.medicineId = medicine.id;
    r.medicineName = medicine.name;
    // The older mrp field is read just when mrpPrice is missing, so an mrpPrice of 0 is kept as 0.
    r.mrp = (medicine.mrpPrice.isMissing() ? medicine.mrp : medicine.mrpPrice).valueOr(0);
    r.baseSellingPrice = medicine.sellingPrice.valueOr(0);
    r.basePurchasePrice = r.purchasePrice = medicine.purchasePrice.valueOr(0);
    r.gstPercent = medicine.gstPercent.valueOr(0);
    // The ceiling from checkAdd becomes the line's limit, which later quantity, unit and
    // free-quantity changes are checked against.
    r.maxStock = check.ceiling;
    r.batchNumber = medicine.batchNumber.value_or(QStringLiteral("N/A"));
    const auto expiry = medicine.expiryDate ? parseIsoDateTime(*medicine.expiryDate) : std::nullopt;
    r.expiryDate = expiry.value_or(QDateTime()); // none known: the line says N/A and the sale sends none
    r.quantity = check.quantity;
    r.selectedSaleUnit = selected;
    r.isWholesale = isWholesale;
    BillingItemDto line(r);
    line.hsnCode = medicine.hsnCode;
    line.baseUnit = selected;
    line.availableUnits = units.units;
    line.unitPrices = units.prices;
    line.unitConversions = units.conversions;
    line.schedule = medicine.schedule.value_or(QStringLiteral("General"));
    line.packSize = medicine.packSize;
    line.rackNumber = medicine.rackNumber;
    line.rackRow = medicine.rackRow;
    line.rackColumn = medicine.rackColumn;
    return line;
}

BillingState addLine(const BillingState& state, BillingItemDto line)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) {
        // The id is copied before the line is moved into the cart, because a moved-from line may
        // no longer hold it. The line goes in as a separate one even if the medicine is already
        // there.
        s.focusedItemId = line.id;
        s.cart.insert(s.cart.begin(), std::move(line));
        s.clearError();
    }));
}

namespace {

BillingState withError(const BillingState& state, QString message)
{
    return withChanges(state, [&](BillingState& s) { s.error = std::move(message); });
}

} // namespace

// An unknown line, or a quantity that is zero, negative or not a number, returns the state
// unchanged without an error. Too little stock returns it with an error text. Only a change that
// was made gives applied = true.
Outcome updateItemQuantity(const BillingState& state, const QString& lineId, double quantity)
{
    const BillingItemDto* line = state.line(lineId);
    if (!line || !(quantity > 0))
        return {state, false};
    // Free items use up stock too. If other lines hold 10 base units and this one asks for 2
    // strips of 10 plus 1 free, the need is 10 + (2 + 1) * 10 = 40.
    const double need = heldBaseQuantity(state, line->medicineId, lineId) +
                        (quantity + line->freeQuantity) * line->conversionFactor();
    if (need > line->maxStock + kStockTolerance)
        return {withError(state, maxStockMessage(line->maxStock, line->medicineName)), false};
    return {recalculateTotals(withChanges(state, [&](BillingState& s) {
                changeLine(s.cart, lineId, [&](BillingItemDto& l) { l.quantity = quantity; });
                s.clearError();
            })),
            true};
}

// The quantity keeps its number when the unit changes, so 2 strips become 2 tablets, and stock is
// checked with the new conversion before anything is written.
Outcome updateItemUnit(const BillingState& state, const QString& lineId, const QString& unit)
{
    const BillingItemDto* line = state.line(lineId);
    if (!line)
        return {state, false};
    const double currentConversion = conversionOf(*line, line->selectedSaleUnit);
    const double newConversion = conversionOf(*line, unit);
    const double oldListPrice = listPriceOf(*line, line->selectedSaleUnit);
    // A price more than 0.001 off the old unit's list price was set by hand and is scaled, not
    // replaced: 90 for a strip of 10 becomes 90 * 1 / 10 = 9 for a single tablet. An untouched
    // price moves to the new unit's list price.
    const double newPrice = std::abs(line->unitPrice - oldListPrice) > 0.001
                                ? roundTo2(line->unitPrice * newConversion / currentConversion)
                                : listPriceOf(*line, unit);
    const double need = heldBaseQuantity(state, line->medicineId, lineId) +
                        (line->quantity + line->freeQuantity) * newConversion;
    if (need > line->maxStock + kStockTolerance)
        return {withError(state, maxStockMessage(line->maxStock, line->medicineName)), false};
    // The cost is worked out from the base purchase price and not from the current one, so
    // switching units back and forth does not pile up rounding.
    const double purchase = roundTo2(line->basePurchasePrice * newConversion); // prices in paise
    return {recalculateTotals(withChanges(state, [&](BillingState& s) {
                changeLine(s.cart, lineId, [&](BillingItemDto& l) {
                    l.unitPrice = newPrice;
                    l.purchasePrice = purchase;
                    l.selectedSaleUnit = unit;
                });
                s.clearError();
            })),
            true};
}

// An absent value leaves its field as it is. Only a new free quantity is checked against stock,
// since the discounts take nothing from it.
Outcome updateWholesaleFields(const BillingState& state, const QString& lineId, std::optional<double> trade,
                              std::optional<double> scheme, std::optional<double> freeQuantity)
{
    const BillingItemDto* line = state.line(lineId);
    if (!line)
        return {state, false};
    if (freeQuantity) {
        const double need = heldBaseQuantity(state, line->medicineId, lineId) +
                            (line->quantity + *freeQuantity) * line->conversionFactor();
        if (need > line->maxStock + kStockTolerance)
            return {withError(state, maxStockMessage(line->maxStock, line->medicineName, " including free items.")), false};
    }
    return {recalculateTotals(withChanges(state, [&](BillingState& s) {
                changeLine(s.cart, lineId, [&](BillingItemDto& l) {
                    if (freeQuantity)
                        l.freeQuantity = *freeQuantity;
                    if (scheme)
                        l.schemeDiscountPercent = *scheme;
                    if (trade)
                        l.tradeDiscountPercent = *trade;
                });
            })),
            true};
}

BillingState updateRetailItemDiscount(const BillingState& state, const QString& lineId, double percent)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) {
        changeLine(s.cart, lineId, [&](BillingItemDto& l) { l.itemDiscountPercent = percent; });
    }));
}

// The new price sits on the line beside the unchanged list prices; that difference is how
// updateItemUnit later recognises it as set by hand.
BillingState updateItemCustomPrice(const BillingState& state, const QString& lineId, double price)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) {
        changeLine(s.cart, lineId, [&](BillingItemDto& l) { l.unitPrice = price; });
    }));
}

// Applies to all lines of the medicine. Totals do not depend on the limit, so nothing is
// recalculated, and a line already above the new limit keeps its quantity until its next checked
// change.
BillingState updateItemMaxStock(const BillingState& state, const QString& medicineId, double maxStock)
{
    return withChanges(state, [&](BillingState& s) {
        for (auto& line : s.cart)
            if (line.medicineId == medicineId)
                line.maxStock = maxStock;
    });
}

BillingState removeItem(const BillingState& state, const QString& lineId)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) {
        std::erase_if(s.cart, [&](const BillingItemDto& l) { return l.id == lineId; });
    }));
}

// The flag is set on the lines as well as on the bill, so the two agree. Discounts entered for the
// other mode stay on the lines, and recalculateTotals ignores them until the mode is switched
// back.
BillingState setWholesaleMode(const BillingState& state, bool wholesale)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) {
        for (auto& line : s.cart)
            line.isWholesale = wholesale;
        s.isWholesale = wholesale;
    }));
}

// Both flags move together: the totals read isZeroGst, and the sale request carries both. The
// lines keep their own GST percents, so turning the mode off brings those rates back into the
// totals.
BillingState setZeroGst(const BillingState& state, bool zeroGst)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) {
        s.isZeroGst = zeroGst;
        s.excludeFromGst = zeroGst;
    }));
}

QStringList zeroRatedMedicineIds(const BillingState& state)
{
    QStringList ids;
    for (const auto& line : state.cart)
        if (line.gstPercent == 0 && !ids.contains(line.medicineId))
            ids << line.medicineId;
    return ids;
}

// A line that already has a rate is left alone, even when the map holds another one for its
// medicine.
BillingState applyGstPercents(const BillingState& state, const QHash<QString, double>& percents)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) {
        for (auto& line : s.cart)
            if (line.gstPercent == 0 && percents.contains(line.medicineId))
                line.gstPercent = percents.value(line.medicineId);
    }));
}

// Changes the amounts of just those lines without a discount of their own, by the rule in
// recalculateTotals.
BillingState setDiscountPercent(const BillingState& state, double percent)
{
    return recalculateTotals(withChanges(state, [&](BillingState& s) { s.discountPercent = percent; }));
}

} // namespace kelvora::cart
