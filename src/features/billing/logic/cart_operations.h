#pragma once

// The cart operations of the point of sale as pure functions over BillingState: each takes the state
// and gives the next one (with whether the change was applied). The state holder stores what they give.

#include "models/billing_state.h"
#include "models/medicine_row.h"

#include <QHash>
#include <QMap>

namespace kelvora::cart {

// Every stock comparison allows this much (base units).
inline constexpr double kStockTolerance = 0.0001;

struct Outcome {
    BillingState state;
    bool applied = false;
};

// A units-of-sale text that can be used: not absent, not empty, not "null".
std::optional<QString> usableUnitOptions(const std::optional<QString>& text);

struct SaleUnits {
    QStringList units;
    QMap<QString, double> prices;
    QMap<QString, double> conversions;
};
// A units-of-sale text: a JSON list of {Unit, Price, ConversionToBase} objects, or else a comma list of
// names (entries read before a fault stay). Nothing is added for an empty list.
SaleUnits parseUnitOptions(const std::optional<QString>& text);

// Line amounts and bill totals through the calculation engine.
BillingState recalculateTotals(BillingState state);

// What adding a medicine row would give on this cart: either an error text or the ceiling and quantity.
struct AddCheck {
    std::optional<QString> error;
    double ceiling = 0;
    double quantity = 0;
};
AddCheck checkAdd(const BillingState& state, const MedicineRow& medicine);
// The new line of a medicine row that passed checkAdd, priced with its units of sale.
BillingItemDto makeLine(const MedicineRow& medicine, const AddCheck& check, const std::optional<QString>& unitOptions,
                        bool isWholesale);
// The line put in front of the cart, focused, error cleared, recalculated.
BillingState addLine(const BillingState& state, BillingItemDto line);

Outcome updateItemQuantity(const BillingState& state, const QString& lineId, double quantity);
Outcome updateItemUnit(const BillingState& state, const QString& lineId, const QString& unit);
Outcome updateWholesaleFields(const BillingState& state, const QString& lineId, std::optional<double> tradeDiscountPercent,
                              std::optional<double> schemeDiscountPercent, std::optional<double> freeQuantity);
BillingState updateRetailItemDiscount(const BillingState& state, const QString& lineId, double percent);
BillingState updateItemCustomPrice(const BillingState& state, const QString& lineId, double price);
BillingState updateItemMaxStock(const BillingState& state, const QString& medicineId, double maxStock);
BillingState removeItem(const BillingState& state, const QString& lineId);
BillingState setWholesaleMode(const BillingState& state, bool wholesale);
BillingState setZeroGst(const BillingState& state, bool zeroGst);
// The medicine ids of the lines at exactly 0 % GST (asked for when zero GST is turned off).
QStringList zeroRatedMedicineIds(const BillingState& state);
// Lines at exactly 0 % take the percent of their medicine when the map has one; recalculated.
BillingState applyGstPercents(const BillingState& state, const QHash<QString, double>& percents);
BillingState setDiscountPercent(const BillingState& state, double percent);

// Base units the cart holds of a medicine (optionally leaving one line out).
double heldBaseQuantity(const BillingState& state, const QString& medicineId, const QString& exceptLineId = {});

} // namespace kelvora::cart
