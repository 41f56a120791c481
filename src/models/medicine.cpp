#include "models/medicine.h"

#include <stdexcept>

namespace kelvora {

namespace {

const json* firstOf(const json& object, const char* a, const char* b)
{
    const json* v = jsonField(object, a);
    return v && !v->is_null() ? v : jsonField(object, b);
}

} // namespace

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
    if (const json* unit = firstOf(o, "unit", "Unit"); unit && !unit->is_null())
        u.unit = jsonField(o, "unit") && !jsonField(o, "unit")->is_null() ? readString(o, "unit") : readString(o, "Unit");
    if (const json* price = firstOf(o, "price", "Price"))
        u.price = jsonNumber(*price).value_or(0);
    if (const json* conversion = firstOf(o, "conversionToBase", "ConversionToBase"))
        u.conversionToBase = usableConversion(jsonNumber(*conversion));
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
