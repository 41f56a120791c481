#pragma once

#include "core/json_readers.h"

#include <QString>

#include <optional>

namespace kelvora {

// One hit of the server's medicine search.
struct Medicine {
    QString id;
    QString name;
    std::optional<QString> genericName;
    std::optional<QString> hsnCode;
    double gstPercent = 0;
    double minStockLevel = 10;
    std::optional<double> stockQuantity; // the stock in hand, when the hit carries it

    // Throws std::runtime_error when the element has no text id.
    static Medicine fromJson(const json& object);
    friend bool operator==(const Medicine& a, const Medicine& b) { return a.id == b.id; }
};

// The members of one entry of a units-of-sale list, read one way everywhere: each under its capitalised
// key (`Unit`, `Price`, `ConversionToBase`, as the list is stored), or under the lower-camel key when the
// capitalised one is absent or null. Values may be numbers or texts.
// The unit's name as text; nullopt when the entry names none.
std::optional<QString> unitOptionUnit(const json& entry);
// The price; 0 when absent or unreadable.
double unitOptionPrice(const json& entry);
// The conversion to the base unit, as usableConversion takes it (absent, unreadable, 0 or less: 1).
double unitOptionConversion(const json& entry);

// One unit of sale of a medicine ("Unit", "Price", "ConversionToBase" on the wire).
struct UnitOption {
    QString unit = QStringLiteral("Strip");
    double price = 0;
    double conversionToBase = 1;

    // "Strip" when the entry names no unit.
    static UnitOption fromJson(const json& object);
    json toJson() const;
};

// A unit's conversion to the base unit as read: a missing or unreadable one, and one of 0 or less (a
// quantity would be divided by it), count as 1.
inline double usableConversion(std::optional<double> conversion)
{
    return conversion && *conversion > 0 ? *conversion : 1.0;
}

} // namespace kelvora
