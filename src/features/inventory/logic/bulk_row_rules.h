#pragma once

// How the bulk grids turn what is typed into a row's fields: the expiry cell, the custom GST rate, the
// base unit named by a pack text, the units of sale read from a search hit or a stored medicine, and the
// compact editors' ratios between neighbouring units. Pure functions, shared by the wide row editor,
// the compact one and the state holder; the number cells, alert levels and the units-of-sale tiles are
// the purchase grid's rules (features/purchase/logic/purchase_line_rules.h).

#include "models/purchase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora::bulk_rows {

// What typing into an expiry cell does.
struct ExpiryTyping {
    // The cell's text replaced: two digits without a slash get one ("05" -> "05/").
    std::optional<QString> text;
    // The row's new expiry: MM/YY or MM/YYYY with a month of 1 to 12, the first of that month at local
    // midnight. An emptied cell clears the expiry (`cleared`).
    std::optional<QDateTime> expiry;
    bool cleared = false;
    // The text names no month: the row keeps its expiry and the cell says "Invalid expiry", so what it
    // shows never passes silently for what is sent.
    bool invalid = false;
};
ExpiryTyping typeExpiry(const QString& text);

inline constexpr char kInvalidExpiry[] = "Invalid expiry";

// The expiry a row keeps after `typed` named a month: its own date when that lies in the typed month
// already (retyping the month a stored expiry shows changes nothing), else the typed date.
QDateTime expiryInMonth(const std::optional<QDateTime>& current, const QDateTime& typed);

// The compact bulk-edit sheet's expiry, from the digits of its text alone (no "/" put in): four digits
// with a month of 1 to 12 are the 28th of that month in 2000 + YY; six digits (MM/YYYY, as the other
// editors take a year) the 28th of that month of that year; anything else is no expiry.
std::optional<QDateTime> editSheetExpiry(const QString& text);

// A custom GST rate as typed: digits with at most one point, 0 to 100, rounded to two decimals. Anything
// else (letters, "nan", "inf", a sign, out of range) gives nothing.
std::optional<double> customGstRate(const QString& text);

// The base unit a pack text names ("100 ml bottle": Bottle; "1 box of 10 strips": Box); Strip when it
// names none of Bottle, Tube, Vial, Sachet and Box.
QString unitOfPack(const std::optional<QString>& pack);

// The units of sale held by `source`: a JSON list, or a text holding one ("" and "[]" give none). Each
// object element with a unit name (`Unit`, else `unit`, trimmed) gives {Unit, Price, ConversionToBase};
// a price of 0 or less becomes `sellingPrice` for the base unit and 0 for any other; a missing or
// unreadable conversion is 1. A source that is no list gives none.
PurchaseUnitOptions readUnitsOfSale(const json& source, const QString& baseUnit, double sellingPrice);
// The list with the base unit's entry {base, sellingPrice, 1} put first when it has none.
void ensureBaseUnit(PurchaseUnitOptions& options, const QString& baseUnit, double sellingPrice);

// ---- the compact editors' ratios ------------------------------------------------------------------

// The options ordered largest unit first by the unit size order; units outside it come last, in their
// order. Indexes into `options`.
std::vector<size_t> largestFirst(const PurchaseUnitOptions& options);

// The "Qty" a compact chip shows for `unit`: how many of it one of the next larger offered unit holds
// ("1" for the first unit and for a unit not offered).
QString ratioText(const PurchaseUnitOptions& options, const QString& unit);

// A ratio typed into `unit`'s "Qty": the conversions move so that one of the next larger offered unit
// holds `ratio` of it. The row's own unit keeps its conversion; units beyond the one that changed move
// with it. Nothing happens for the first unit, a unit not offered, or a ratio not above 0. The options
// end up largest first. True when anything changed.
bool setRatio(PurchaseUnitOptions& options, const QString& baseUnit, const QString& unit, double ratio);

} // namespace kelvora::bulk_rows
