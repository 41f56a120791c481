#pragma once

// The units of sale as the medicine form edits them: one row per unit, in the order shown, each ticked or
// not with the texts of its price and conversion quantity; and the two ways between those rows and the
// `unitOptions` text a medicine record carries (a JSON list of {"Unit", "Price", "ConversionToBase"}).
//
// The quantity of a row follows the order of units (AppConstants::isLargerUnit): for a unit larger than
// the base unit it is how many base units one such unit holds (Box 10 over Strip: ten strips a box); for
// any other it is how many such units one base unit holds (Tablet 10: ten tablets a strip).

#include "core/json_readers.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

struct UnitOptionState {
    QString unit;
    bool isAvailable = false;
    QString price;              // may be empty
    QString qty = QStringLiteral("1");

    friend bool operator==(const UnitOptionState&, const UnitOptionState&) = default;
};

using UnitRows = std::vector<UnitOptionState>;

// Tablet, Strip (ticked), Box, Bottle, Vial, Tube, Gel, Sachet, ml, Capsule with their usual quantities.
UnitRows defaultUnitRows();

UnitOptionState* findUnit(UnitRows& rows, const QString& unit);
const UnitOptionState* findUnit(const UnitRows& rows, const QString& unit);

// A text read as a finite real (blanks around it allowed); nothing otherwise.
std::optional<double> realOfText(const QString& text);
// Two decimals: "3.00".
QString priceText(double value);

// The ticked rows as the record's units-of-sale text, in row order; nothing when no row is ticked.
std::optional<QString> buildUnitOptionsJson(const UnitRows& rows, const QString& baseUnit);

// Rows with prices worked out from the selling price: every ticked row but the base unit's, whose
// quantity reads above 0, gets selling × qty (a larger unit) or selling ÷ qty (any other). Without
// `force` a row that already holds a price above 0 keeps it. Nothing changes when the selling price does
// not read above 0.
UnitRows autoPricedRows(const UnitRows& rows, const QString& baseUnit, const QString& sellingPrice, bool force);

// The rows for a stored units-of-sale value (JSON text or an already read list; null, blank and "[]"
// leave only the base unit ticked at the selling price). Capital or lower-case keys; a conversion as a
// number or as text, also as "Conversion". Rows the value does not name are unticked, unknown units are
// appended. A value that cannot be read leaves the rows read before it and, when `error` is given, says
// why.
UnitRows parseAndApplyUnitOptions(const QString& sellingPrice, const QString& baseUnit, const UnitRows& rows,
                                  const json& stored, QString* error = nullptr);

} // namespace kelvora
