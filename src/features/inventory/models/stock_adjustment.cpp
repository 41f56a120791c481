/*
 * Maps stock adjustment types to their wire names, labels, colours and icons, reads adjustment
 * records and writes new requests. The list in all() ties the pieces together: incoming integers
 * are positions in it, and the lookup of incoming names is built from it. Unknown types are read
 * as manualCorrection instead of failing, so a record with a new kind of type still loads.
 */
#include "features/inventory/models/stock_adjustment.h"

#include "core/theme/app_colors.h"

#include <QHash>

namespace kelvora {

namespace {

// The lookup of API names in lower case, made once.
const QHash<QString, StockAdjustmentType>& byApiValue()
{
    // Built on first use from all() and apiName(), so a type missing from either cannot be found
    // by name. Keys are lower case, which is why fromApi lowers the text before looking it up.
    static const QHash<QString, StockAdjustmentType> table = [] {
        QHash<QString, StockAdjustmentType> t;
        for (StockAdjustmentType type : StockAdjustmentTypes::all())
            t.insert(StockAdjustmentTypes::apiName(type).toLower(), type);
        return t;
    }();
    return table;
}

std::optional<QString> anyText(const json& object, std::string_view key)
{
    return readOptAnyText(object, key);
}

} // namespace

// The order must match the enum's numbers: fromApi picks by position here while index() sends the
// enum's own value, and a swap would make a type read as one thing and sent as another.
const std::array<StockAdjustmentType, 5>& StockAdjustmentTypes::all()
{
    static const std::array<StockAdjustmentType, 5> types{StockAdjustmentType::purchase, StockAdjustmentType::returnType,
                                                          StockAdjustmentType::damage, StockAdjustmentType::manualCorrection,
                                                          StockAdjustmentType::sale};
    return types;
}

QString StockAdjustmentTypes::apiName(StockAdjustmentType t)
{
    switch (t) {
    case StockAdjustmentType::purchase: return QStringLiteral("Purchase");
    case StockAdjustmentType::returnType: return QStringLiteral("Return");
    case StockAdjustmentType::damage: return QStringLiteral("Damage");
    case StockAdjustmentType::manualCorrection: return QStringLiteral("ManualCorrection");
    case StockAdjustmentType::sale: return QStringLiteral("Sale");
    }
    // Reached only by a value outside the five members.
    return {};
}

// For display alone; the wire name of this type remains "ManualCorrection".
QString StockAdjustmentTypes::label(StockAdjustmentType t)
{
    return t == StockAdjustmentType::manualCorrection ? QStringLiteral("Correction") : apiName(t);
}

// A manualCorrection counts as outgoing whatever its quantity, since only the type is looked at.
bool StockAdjustmentTypes::isIncoming(StockAdjustmentType t)
{
    return t == StockAdjustmentType::purchase || t == StockAdjustmentType::returnType;
}

QColor StockAdjustmentTypes::colour(StockAdjustmentType t)
{
    switch (t) {
    case StockAdjustmentType::purchase: return AppColors::green600;
    case StockAdjustmentType::returnType: return AppColors::blue600;
    case StockAdjustmentType::damage: return AppColors::red600;
    case StockAdjustmentType::manualCorrection: return AppColors::amber600;
    case StockAdjustmentType::sale: return AppColors::violet600;
    }
    // A default QColor, which is invalid.
    return {};
}

QString StockAdjustmentTypes::icon(StockAdjustmentType t)
{
    switch (t) {
    case StockAdjustmentType::purchase: return QStringLiteral("shipping");
    case StockAdjustmentType::returnType: return QStringLiteral("returns");
    case StockAdjustmentType::damage: return QStringLiteral("warning");
    case StockAdjustmentType::manualCorrection: return QStringLiteral("edit");
    case StockAdjustmentType::sale: return QStringLiteral("cashRegister");
    }
    return {};
}

StockAdjustmentType StockAdjustmentTypes::fromApi(const json* value)
{
    if (value && value->is_number_integer()) {
        // Read in 64 bits before the range check, so 4294967296 is out of range and cannot shrink
        // to 0, which would mean purchase.
        const qint64 i = value->get<qint64>();
        return i >= 0 && i < qint64(all().size()) ? all()[size_t(i)] : StockAdjustmentType::manualCorrection;
    }
    // "damage" and "DAMAGE" both find damage; a name not in the table takes the default given
    // here.
    if (value && value->is_string())
        return byApiValue().value(qs(value->get<std::string>()).toLower(), StockAdjustmentType::manualCorrection);
    return StockAdjustmentType::manualCorrection;
}

StockAdjustment StockAdjustment::fromJson(const json& o)
{
    StockAdjustment a;
    a.id = anyText(o, "id");
    a.medicineId = anyText(o, "medicineId");
    a.medicineName = anyText(o, "medicineName").value_or(QStringLiteral("Unknown"));
    a.type = StockAdjustmentTypes::fromApi(jsonField(o, "type"));
    // The three figures are taken as sent; newStock is not worked out from the other two.
    a.quantity = strictNumber(o, "quantity");
    a.previousStock = strictNumber(o, "previousStock");
    a.newStock = strictNumber(o, "newStock");
    a.reason = anyText(o, "reason").value_or(QString());
    a.referenceNumber = anyText(o, "referenceNumber");
    a.adjustedByName = anyText(o, "adjustedByName");
    a.createdAt = readDateTimeOrNow(o, "createdAt");
    return a;
}

nlohmann::ordered_json AddStockAdjustmentRequest::toJson() const
{
    // An ordered_json keeps the order of insertion, so these lines fix the order of the keys in
    // the body.
    nlohmann::ordered_json body;
    body["medicineId"] = ss(medicineId);
    // The number, not the name: damage goes out as 2.
    body["type"] = StockAdjustmentTypes::index(type);
    body["quantity"] = quantity;
    body["reason"] = ss(reason);
    body["referenceNumber"] = ss(referenceNumber);
    return body;
}

} // namespace kelvora
