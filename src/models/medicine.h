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

    // Throws std::runtime_error when the element has no text id.
    static Medicine fromJson(const json& object);
    friend bool operator==(const Medicine& a, const Medicine& b) { return a.id == b.id; }
};

// One unit of sale of a medicine ("Unit", "Price", "ConversionToBase" on the wire).
struct UnitOption {
    QString unit = QStringLiteral("Strip");
    double price = 0;
    double conversionToBase = 1;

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
