/*
 * Holds the unit rows of the medicine form and converts them to and from the stored list of sale
 * units. A row keeps a typed quantity, while the stored entry keeps a factor to the base unit;
 * buildUnitOptionsJson goes one way and parseAndApplyUnitOptions the other, both asking
 * isLargerUnit which way the factor runs. autoPricedRows uses the same comparison to derive prices
 * from the base unit's selling price. Units are matched by their exact name throughout.
 */
#include "features/inventory/models/unit_rows.h"

#include "core/constants.h"
#include "core/typed_number.h"
#include "models/purchase.h"

#include <cmath>

namespace kelvora {

UnitRows defaultUnitRows()
{
    const std::pair<const char*, const char*> units[] = {{"Tablet", "10"}, {"Strip", "1"},  {"Box", "10"},
                                                         {"Bottle", "1"},  {"Vial", "1"},   {"Tube", "1"},
                                                         {"Gel", "1"},     {"Sachet", "1"}, {"ml", "100"},
                                                         {"Capsule", "10"}};
    UnitRows rows;
    for (const auto& [unit, qty] : units)
        rows.push_back(UnitOptionState{QString::fromLatin1(unit), false, QString(), QString::fromLatin1(qty)});
    // The result is used unchecked, so "Strip" has to stay in the list above.
    findUnit(rows, QStringLiteral("Strip"))->isAvailable = true;
    return rows;
}

// The match is case-sensitive. The pointer leads into the rows, so look it up again after adding a
// row.
UnitOptionState* findUnit(UnitRows& rows, const QString& unit)
{
    for (UnitOptionState& row : rows)
        if (row.unit == unit)
            return &row;
    return nullptr;
}

const UnitOptionState* findUnit(const UnitRows& rows, const QString& unit)
{
    // Casting const away is sound here because the other overload only reads the rows.
    return findUnit(const_cast<UnitRows&>(rows), unit);
}

std::optional<double> realOfText(const QString& text)
{
    return typedNumber(text);
}

QString priceText(double value)
{
    return QString::number(value, 'f', 2);
}

std::optional<QString> buildUnitOptionsJson(const UnitRows& rows, const QString& baseUnit)
{
    json list = json::array();
    for (const UnitOptionState& row : rows) {
        if (!row.isAvailable)
            continue;
        const double price = realOfText(row.price).value_or(0);
        const std::optional<double> qty = realOfText(row.qty);
        // A blank, unreadable, zero or negative quantity becomes 1, which also keeps the division
        // below from dividing by zero.
        const double q = qty && *qty > 0 ? *qty : 1.0;
        double conversion = 1;
        // With quantity 10, a unit larger than the base gets 10 and a smaller one 1/10 = 0.1; the
        // base itself is 1 whatever its quantity says.
        if (row.unit != baseUnit)
            conversion = AppConstants::isLargerUnit(row.unit, baseUnit) ? q : 1.0 / q;
        list.push_back(json{{"Unit", ss(row.unit)}, {"Price", price}, {"ConversionToBase", conversion}});
    }
    if (list.empty())
        return std::nullopt;
    return qs(list.dump());
}

UnitRows autoPricedRows(const UnitRows& rows, const QString& baseUnit, const QString& sellingPrice, bool force)
{
    const std::optional<double> base = realOfText(sellingPrice);
    // Without a positive selling price there is nothing to derive from, so the rows come back
    // unchanged.
    if (!base || *base <= 0)
        return rows;
    UnitRows priced = rows;
    for (UnitOptionState& row : priced) {
        if (!row.isAvailable || row.unit == baseUnit)
            continue;
        // Unless forced, only rows whose price is blank, unreadable or not positive are filled.
        if (!force) {
            const std::optional<double> own = realOfText(row.price);
            if (!row.price.isEmpty() && own && *own > 0)
                continue; // a price entered by hand stays
        }
        const std::optional<double> qty = realOfText(row.qty);
        if (!qty || *qty <= 0)
            continue;
        // At a base price of 50 and quantity 10, a larger unit gets "500.00" and a smaller one
        // "5.00".
        row.price = priceText(AppConstants::isLargerUnit(row.unit, baseUnit) ? *base * *qty : *base / *qty);
    }
    return priced;
}

namespace {

QString wholeText(double v)
{
    // Going through an integer avoids exponents: a double of 1000000 would otherwise print as
    // "1e+06".
    return QString::number(qint64(std::round(v)));
}

} // namespace

// Starts from a clean state in which only the base unit is on, then lays the stored entries over
// it. Empty or unusable input therefore still returns a valid set of rows. The error text is
// written only when the stored list cannot be read and is otherwise left untouched.
UnitRows parseAndApplyUnitOptions(const QString& sellingPrice, const QString& baseUnit, const UnitRows& rows,
                                  const json& stored, QString* error)
{
    UnitRows result = rows;
    for (UnitOptionState& row : result) {
        row.isAvailable = false;
        row.price.clear();
    }
    if (UnitOptionState* base = findUnit(result, baseUnit)) {
        base->isAvailable = true;
        base->qty = QStringLiteral("1");
        base->price = sellingPrice;
    } else {
        // From here on the base unit has a row, which the loop below relies on when it uses
        // findUnit without a null check.
        result.push_back(UnitOptionState{baseUnit, true, sellingPrice, QStringLiteral("1")});
    }

    if (stored.is_null())
        return result;
    if (stored.is_string()) {
        const QString text = qs(stored.get<std::string>()).trimmed();
        if (text.isEmpty() || text == QLatin1String("[]"))
            return result;
    }
    if (!stored.is_string() && !stored.is_array())
        return result;
    QString problem;
    const PurchaseUnitOptions entries = readUnitOptions(stored, &problem);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return result;
    }

    for (const PurchaseUnitOption& option : entries) {
        const json& e = option.entry;
        const json* unitValue = jsonFirstGiven(e, {"Unit", "unit"});
        const QString name = (unitValue ? jsonText(*unitValue) : QString()).trimmed();
        if (name.isEmpty())
            continue;
        const json* priceValue = jsonFirstGiven(e, {"Price", "price"});
        const std::optional<double> price = priceValue ? jsonNumber(*priceValue) : std::nullopt;
        // A price that is missing, unreadable or not positive becomes blank, which autoPricedRows
        // can fill later.
        const QString price2 = price && *price > 0 ? priceText(*price) : QString();
        const json* conversionValue = jsonFirstGiven(e, {"ConversionToBase", "conversionToBase", "Conversion", "conversion"});
        const double conversion = conversionValue ? jsonNumber(*conversionValue).value_or(1.0) : 1.0;

        QString qty = QStringLiteral("1");
        // Undoes the division of a smaller unit: 0.1 gives 10, and 0.3333 gives 3 after rounding.
        // Other factors are rounded as they are, so 10 gives "10"; one that rounds to 0 or is not
        // positive leaves "1".
        if (!AppConstants::isLargerUnit(name, baseUnit) && conversion > 0 && conversion < 1)
            qty = wholeText(std::max(1.0, std::round(1.0 / conversion)));
        else if (conversion > 0 && std::round(conversion) > 0)
            qty = wholeText(conversion);

        if (name == baseUnit) {
            UnitOptionState* base = findUnit(result, baseUnit);
            base->isAvailable = true;
            base->qty = QStringLiteral("1");
            // The base keeps the form's selling price unless the entry brings a positive one.
            if (!price2.isEmpty())
                base->price = price2;
        } else if (UnitOptionState* row = findUnit(result, name)) {
            *row = UnitOptionState{name, true, price2, qty};
        } else {
            // A stored unit that the form does not list gets a row of its own; a repeated name
            // overwrites the earlier entry through the branch above.
            result.push_back(UnitOptionState{name, true, price2, qty});
        }
    }
    return result;
}

} // namespace kelvora
