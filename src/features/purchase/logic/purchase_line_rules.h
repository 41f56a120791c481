#pragma once

// How the purchase grid and the line editors turn typed text into a line's fields and back: the number
// cells, the expiry entry, the alert levels, the selling price taken from the MRP, and the units of sale
// with their prices. Pure functions over one line, shared by every editor of purchase lines; the
// units-of-sale rules also take a bare list with its base unit and selling price, for the editors of
// other rows that carry one (the bulk add grid).

#include "models/purchase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora::purchase_lines {

// Units a line can be sold in, in the order the pickers offer them; a line with another unit shows
// "Strip".
const QStringList& saleUnits();
// Drug schedules offered; another value shows "General".
const QStringList& schedules();
// The entry a picker shows for a line's value: the value when listed, else the first fallback.
QString shownUnit(const QString& unit);
QString shownSchedule(const std::optional<QString>& schedule);

// A number cell's text as a number: digits with at most one point ("12." is 12); anything else,
// the empty text included, 0.
double cellNumber(const QString& text);

// The text a number cell shows for `value` at first: the short form (12, 12.50) above 0, else empty.
QString cellText(double value);

// Whether a number cell that shows `shown` must be rewritten to match `value`, and with what. The
// user's own text stays while it reads as the value ("12." and "12.0" for 12, "" for 0).
std::optional<QString> syncedCellText(const QString& shown, double value);

// An expiry as typed: at most one slash, which is dropped, then MMYY or MMYYYY with a month of 1 to 12. The first
// day of that month at local midnight; nothing for anything else (the line then keeps its expiry).
std::optional<QDateTime> expiryFromEntry(const QString& text);
// The text an expiry cell shows: MM/YY, empty without an expiry.
QString expiryCellText(const PurchaseFormItem& line);

// The reorder level typed: a decimal number, 10 when empty or unreadable.
double minAlertFromText(const QString& text);
// The expiry alert typed: a whole number of days, 30 when empty or not whole ("30.5").
int expiryAlertFromText(const QString& text);

// A GST rate as the pick list writes it into the cell: 18, 0.25.
QString gstCellText(double rate);

// Enter in the MRP cell: a line without a selling price takes the MRP as its selling price and its
// unit prices follow. True when the selling price changed.
bool takeMrpAsSellingPrice(PurchaseFormItem& line);

// Every unit of sale priced at conversion × selling price, under both `Price` and `price`. The
// conversion is read from `ConversionToBase`, else `conversionToBase`, else 1; an option whose
// conversion is 0 or below keeps its price. Nothing changes while the selling price is not above 0.
void recalculateUnitPrices(PurchaseFormItem& line);
void recalculateUnitPrices(PurchaseUnitOptions& options, double sellingPrice);

// One unit's chip in the units-of-sale editor, as the line holds it now.
struct UnitChip {
    QString unit;
    bool selected = false;
    QString quantityText; // what the "Qty" field shows
    QString priceText;    // what the "Price" field shows
};
UnitChip unitChip(const PurchaseFormItem& line, const QString& unit);
UnitChip unitChip(const PurchaseUnitOptions& options, const QString& baseUnit, const QString& unit);

// Ticking adds {unit, price 0, conversion 1}; unticking removes every option of the unit, whichever
// spelling its key has. The prices are then recalculated.
void setUnitOffered(PurchaseFormItem& line, const QString& unit, bool offered);
void setUnitOffered(PurchaseUnitOptions& options, double sellingPrice, const QString& unit, bool offered);
// "Qty" typed for a unit: for a unit larger than the line's, base units in one of it; for any other,
// how many of it make one base unit (stored as its reciprocal). Unreadable text counts as 1. Nothing
// happens for a unit that is not offered. The prices are then recalculated. True when it changed.
bool setUnitQuantity(PurchaseFormItem& line, const QString& unit, const QString& text);
bool setUnitQuantity(PurchaseUnitOptions& options, const QString& baseUnit, double sellingPrice, const QString& unit,
                     const QString& text);
// "Price" typed for a unit (unreadable: 0); not recalculated. True when it changed.
bool setUnitPrice(PurchaseFormItem& line, const QString& unit, const QString& text);
bool setUnitPrice(PurchaseUnitOptions& options, const QString& unit, const QString& text);

// The texts of a number as a plain reader of a stored value would write it: 10 stored whole shows 10,
// 10.0 stored as a real shows 10.0.
QString plainNumberText(const json& value);

} // namespace kelvora::purchase_lines
