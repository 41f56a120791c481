/*
 * Reads medicine search hits and the entries of a units-of-sale list. The three unitOption
 * functions share one key lookup, and UnitOption::fromJson is built from them, so both ways of
 * reading an entry agree. UnitOption::toJson writes the capitalised keys, which that lookup tries
 * first.
 */
#include "models/medicine.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace kelvora {

Medicine Medicine::fromJson(const json& o)
{
    // The id is checked by hand because equality compares nothing else; a numeric id such as 12 is
    // refused, not converted.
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
    m.stockQuantity = readOptDouble(o, "stockQuantity");
    return m;
}

namespace {

// `capitalised` ("Unit"), else the same key with a lower-case first letter ("unit"); nullptr when neither
// holds a value.
const json* unitOptionMember(const json& entry, std::string_view capitalised)
{
    // A null counts as absent here, so {"Unit": null, "unit": "Box"} yields "Box".
    if (!jsonIsMissing(entry, capitalised))
        return jsonField(entry, capitalised);
    std::string lowerCamel(capitalised);
    // Only the first letter changes: "ConversionToBase" becomes "conversionToBase". The cast is
    // needed because tolower is undefined for negative char values.
    lowerCamel[0] = char(std::tolower(static_cast<unsigned char>(lowerCamel[0])));
    return jsonIsMissing(entry, lowerCamel) ? nullptr : jsonField(entry, lowerCamel);
}

} // namespace

std::optional<QString> unitOptionUnit(const json& entry)
{
    const json* v = unitOptionMember(entry, "Unit");
    return v ? std::optional<QString>(jsonText(*v)) : std::nullopt;
}

double unitOptionPrice(const json& entry)
{
    const json* v = unitOptionMember(entry, "Price");
    return v ? jsonNumber(*v).value_or(0) : 0.0;
}

double unitOptionConversion(const json& entry)
{
    const json* v = unitOptionMember(entry, "ConversionToBase");
    // Absent and unreadable values both arrive as nullopt and come out as 1, as does a stored 0.
    return usableConversion(v ? jsonNumber(*v) : std::nullopt);
}

UnitOption UnitOption::fromJson(const json& o)
{
    UnitOption u;
    if (std::optional<QString> unit = unitOptionUnit(o))
        u.unit = std::move(*unit);
    u.price = unitOptionPrice(o);
    u.conversionToBase = unitOptionConversion(o);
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
