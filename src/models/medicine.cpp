#include "models/medicine.h"

#include <stdexcept>

namespace kelvora {

Medicine Medicine::fromJson(const json& o)
{
    const json* id = jsonField(o, "id");
    if (!id || !id->is_string())
        throw std::runtime_error("A medicine without a text id");
    Medicine m;
    m.id = QString::fromStdString(id->get<std::string>());
    m.name = readString(o, "name");
    m.genericName = readOptString(o, "genericName");
    m.hsnCode = readOptString(o, "hsnCode");
    m.gstPercent = readDouble(o, "gstPercent");
    m.minStockLevel = readDoubleOr(o, "minStockLevel", 10);
    return m;
}

UnitOption UnitOption::fromJson(const json& o)
{
    UnitOption u;
    // Each member may come spelt either way; the lower-case one wins when both are there.
    if (!jsonIsMissing(o, "unit") || !jsonIsMissing(o, "Unit"))
        u.unit = readString(o, jsonIsMissing(o, "unit") ? "Unit" : "unit");
    u.price = readOptDouble(o, jsonIsMissing(o, "price") ? "Price" : "price").value_or(0);
    u.conversionToBase =
        usableConversion(readOptDouble(o, jsonIsMissing(o, "conversionToBase") ? "ConversionToBase" : "conversionToBase"));
    return u;
}

json UnitOption::toJson() const
{
    json j;
    j["Unit"] = unit.toStdString();
    j["Price"] = price;
    j["ConversionToBase"] = conversionToBase;
    return j;
}

} // namespace kelvora
