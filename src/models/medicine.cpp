#include "models/medicine.h"

#include <stdexcept>

namespace kelvora {

namespace {

// Lenient real: null or absent the fallback, numbers as they are, numeric text parsed.
double toDouble(const json& object, const char* key, double fallback)
{
    const json* v = jsonField(object, key);
    if (!v || v->is_null())
        return fallback;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v->get<std::string>()).trimmed().toDouble(&ok);
        return ok ? d : fallback;
    }
    return fallback;
}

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
    m.gstPercent = toDouble(o, "gstPercent", 0);
    m.minStockLevel = toDouble(o, "minStockLevel", 10);
    return m;
}

UnitOption UnitOption::fromJson(const json& o)
{
    UnitOption u;
    if (const json* unit = firstOf(o, "unit", "Unit"); unit && !unit->is_null())
        u.unit = jsonField(o, "unit") && !jsonField(o, "unit")->is_null() ? readString(o, "unit") : readString(o, "Unit");
    json probe = json::object();
    if (const json* price = firstOf(o, "price", "Price"))
        probe["v"] = *price;
    u.price = toDouble(probe, "v", 0);
    probe = json::object();
    if (const json* conversion = firstOf(o, "conversionToBase", "ConversionToBase"))
        probe["v"] = *conversion;
    u.conversionToBase = toDouble(probe, "v", 1);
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
