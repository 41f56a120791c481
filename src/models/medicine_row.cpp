/*
 * Carries a medicine row between the local store, JSON and the struct. A stored row is first
 * turned into a JSON object and then read by the same fromJson as any other row, so the reading
 * rules live in one place. The price and GST members go through StoredNumber, which remembers the
 * kind and text of the stored value so that toJson can write it back alike.
 */
#include "models/medicine_row.h"

namespace kelvora {

json jsonOfStored(const QVariant& value)
{
    // Tested before the type, because a null variant can still carry one: a null of type Int would
    // otherwise come out as 0.
    if (value.isNull() || !value.isValid())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers must not pass through double here, or a price stored as 18 would turn into a
        // real and show as "18.0".
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return ss(value.toString());
    }
}

// The text is made from the JSON form of the value, so a number built in code shows the same way
// as one read as a real.
StoredNumber::StoredNumber(double value) : m_kind(Kind::Real), m_value(value), m_text(jsonText(json(value))) {}

StoredNumber StoredNumber::read(const json& object, std::string_view key)
{
    StoredNumber n;
    if (jsonIsMissing(object, key))
        return n;
    // Absent and null have already returned above, so the pointer is used without a check.
    const json* value = jsonField(object, key);
    switch (value->type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        n.m_kind = Kind::Integer;
        break;
    case json::value_t::number_float:
        n.m_kind = Kind::Real;
        break;
    case json::value_t::string:
        n.m_kind = Kind::Text;
        break;
    case json::value_t::boolean:
        n.m_kind = Kind::Flag;
        break;
    // Arrays and objects end here; they do not count as missing, yet toJson writes them as null.
    default:
        n.m_kind = Kind::Other;
        break;
    }
    n.m_value = readOptDouble(object, key);
    n.m_text = readOptString(object, key);
    return n;
}

json StoredNumber::toJson() const
{
    switch (m_kind) {
    case Kind::Missing:
    case Kind::Other:
        return nullptr;
    case Kind::Integer:
        // Parsed back from the text, not taken from m_value: the result stays an integer, and one
        // beyond 2^53, such as 9007199254740993, keeps digits a double would lose. This needs the
        // text to be set for every Integer, which read has to ensure.
        return json::parse(ss(*m_text));
    case Kind::Real:
        return m_value.value_or(0.0);
    case Kind::Text:
        return ss(*m_text);
    case Kind::Flag:
        return *m_text == QLatin1String("true");
    }
    return nullptr;
}

MedicineRow MedicineRow::fromJson(const json& o)
{
    MedicineRow row;
    row.id = readString(o, "id");
    row.name = readString(o, "name");
    row.isMasterData = readBool(o, "isMasterData");
    row.manufacturer = readOptString(o, "manufacturer");
    row.batchNumber = readOptString(o, "batchNumber");
    row.expiryDate = readOptString(o, "expiryDate");
    row.sellingPrice = StoredNumber::read(o, "sellingPrice");
    row.purchasePrice = StoredNumber::read(o, "purchasePrice");
    row.mrp = StoredNumber::read(o, "mrp");
    row.mrpPrice = StoredNumber::read(o, "mrpPrice");
    row.stockQuantity = readDouble(o, "stockQuantity");
    // Left unset when absent, because storedStock falls back to stockQuantity only then; a default
    // of 0 would read as no stock.
    if (!jsonIsMissing(o, "originalStock"))
        row.originalStock = readDouble(o, "originalStock");
    row.gstPercent = StoredNumber::read(o, "gstPercent");
    row.hsnCode = readOptString(o, "hsnCode");
    row.schedule = readOptString(o, "schedule");
    row.rackNumber = readOptString(o, "rackNumber");
    row.rackRow = readOptString(o, "rackRow");
    row.rackColumn = readOptString(o, "rackColumn");
    row.unit = readOptString(o, "unit");
    row.unitOptions = readOptAnyText(o, "unitOptions");
    row.packSize = readOptString(o, "packSize");
    return row;
}

MedicineRow MedicineRow::fromStored(const QVariantMap& stored)
{
    // An explicit object, so that an empty map is still read as a row without members and not as
    // null.
    json object = json::object();
    // Column names become keys unchanged, so a column must be spelled exactly as fromJson expects
    // it; others are ignored.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        object[ss(it.key())] = jsonOfStored(it.value());
    return fromJson(object);
}

json MedicineRow::toJson() const
{
    json row;
    row["isMasterData"] = isMasterData;
    row["id"] = ss(id);
    row["name"] = ss(name);
    row["manufacturer"] = jsonTextOrNull(manufacturer);
    row["batchNumber"] = jsonTextOrNull(batchNumber);
    row["expiryDate"] = jsonTextOrNull(expiryDate);
    row["sellingPrice"] = sellingPrice.toJson();
    row["purchasePrice"] = purchasePrice.toJson();
    row["mrp"] = mrp.toJson();
    // A plain double, unlike the prices: a stock read as the integer 12 is written back as 12.0.
    row["stockQuantity"] = stockQuantity;
    row["originalStock"] = originalStock ? json(*originalStock) : json(nullptr);
    row["gstPercent"] = gstPercent.toJson();
    row["hsnCode"] = jsonTextOrNull(hsnCode);
    row["schedule"] = jsonTextOrNull(schedule);
    row["rackNumber"] = jsonTextOrNull(rackNumber);
    row["rackRow"] = jsonTextOrNull(rackRow);
    row["rackColumn"] = jsonTextOrNull(rackColumn);
    row["unit"] = jsonTextOrNull(unit);
    row["unitOptions"] = jsonTextOrNull(unitOptions);
    row["packSize"] = jsonTextOrNull(packSize);
    // Left out when missing, whereas the other absent optional members are written as null.
    if (!mrpPrice.isMissing())
        row["mrpPrice"] = mrpPrice.toJson();
    return row;
}

} // namespace kelvora
