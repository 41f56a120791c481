#include "features/premium_pos_search/providers/search_pipeline.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace kelvora::pos_search {

namespace {

double numberFromText(const QVariant& value, bool* ok = nullptr)
{
    const auto number = value.isNull() ? std::nullopt : realFromText(ss(value.toString()));
    if (ok)
        *ok = number.has_value();
    return number.value_or(0.0);
}

bool allowsBilling(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    return text == QLatin1String("1") || text == QLatin1String("true");
}

bool isMaster(const json& row)
{
    const json* flag = jsonField(row, "isMasterData");
    return flag && ((flag->is_boolean() && flag->get<bool>()) || (flag->is_number() && flag->get<double>() == 1));
}

QString groupKey(const json& row)
{
    if (isMaster(row))
        return QStringLiteral("MASTER_") + readString(row, "id");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString name = jsonIsMissing(row, "name") ? QStringLiteral("UNKNOWN") : readString(row, "name");
    return name.remove(blanks).toUpper();
}

} // namespace

json toJsonValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return ss(value.toString());
    }
}

std::optional<QDateTime> expiryMoment(const json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
    }
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? std::optional<QDateTime>(moment) : std::nullopt;
}

std::vector<json> batchRows(const QList<QVariantMap>& inventoryRows, const BillingState& cart, const QDateTime& now)
{
    std::vector<json> rows;
    rows.reserve(inventoryRows.size());
    for (const QVariantMap& stored : inventoryRows) {
        const QString id = stored.value(QStringLiteral("id")).toString();
        const double originalStock = numberFromText(stored.value(QStringLiteral("stockQuantity")));
        double held = 0;
        for (const auto& line : cart.cart)
            if (line.medicineId == id)
                held += line.baseQuantityEquivalent() - line.originalInvoiceQty;
        const double available = originalStock - held;
        const json expiry = toJsonValue(stored.value(QStringLiteral("expiryDate")));
        const auto moment = expiryMoment(expiry);
        const bool expired = moment && *moment < now;
        if ((available <= 0 || expired) && !allowsBilling(stored.value(QStringLiteral("allowBilling"))))
            continue;
        json row;
        row["isMasterData"] = false;
        for (const char* key : {"id", "name", "manufacturer", "batchNumber", "expiryDate", "sellingPrice",
                                "purchasePrice", "mrp"})
            row[key] = toJsonValue(stored.value(QLatin1String(key)));
        row["stockQuantity"] = available;
        row["originalStock"] = originalStock;
        for (const char* key : {"gstPercent", "hsnCode", "schedule", "rackNumber", "rackRow", "rackColumn", "unit",
                                "unitOptions", "packSize"})
            row[key] = toJsonValue(stored.value(QLatin1String(key)));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<json> withMasterItems(std::vector<json> rows, const QList<QVariantMap>& masterRows)
{
    QSet<QString> names;
    for (const json& row : rows)
        names.insert(readString(row, "name").toLower());
    for (const QVariantMap& master : masterRows) {
        json item;
        for (auto it = master.cbegin(); it != master.cend(); ++it)
            item[ss(it.key())] = toJsonValue(it.value());
        item["isMasterData"] = true;
        const QString name = readString(item, "name").toLower();
        if (names.contains(name))
            continue;
        names.insert(name);
        rows.push_back(std::move(item));
    }
    return rows;
}

std::vector<ProductGroup> groupRows(const std::vector<json>& rows)
{
    std::vector<ProductGroup> groups;
    std::unordered_map<QString, std::size_t> byKey;
    for (const json& row : rows) {
        const QString key = groupKey(row);
        auto [it, created] = byKey.try_emplace(key, groups.size());
        if (created) {
            ProductGroup group;
            group.name = readString(row, "name");
            group.manufacturer = readString(row, "manufacturer").trimmed();
            group.isMasterData = isMaster(row);
            if (group.isMasterData)
                group.masterItem = row;
            groups.push_back(std::move(group));
        }
        ProductGroup& group = groups[it->second];
        if (!isMaster(row)) {
            group.totalStock += jsonDouble(row["stockQuantity"]);
            group.batches.push_back(row);
        }
    }
    return groups;
}

void sortGroups(std::vector<ProductGroup>& groups, const QString& typed)
{
    const QString prefix = typed.toLower();
    struct Key {
        bool master;
        bool notPrefixed;
        QString name;
    };
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const QString name = groups[i].name.toLower();
        keys.push_back({{groups[i].isMasterData, !name.startsWith(prefix), name}, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        if (a.first.master != b.first.master)
            return !a.first.master;
        if (a.first.notPrefixed != b.first.notPrefixed)
            return !a.first.notPrefixed;
        return a.first.name < b.first.name;
    });
    std::vector<ProductGroup> sorted;
    sorted.reserve(groups.size());
    for (const auto& [key, index] : keys)
        sorted.push_back(std::move(groups[index]));
    groups = std::move(sorted);
}

std::vector<ProductGroup> buildResults(const QString& typed, const QList<QVariantMap>& inventoryRows,
                                       const QList<QVariantMap>& masterRows, bool showMasterData,
                                       const BillingState& cart, const QDateTime& now)
{
    std::vector<json> rows = batchRows(inventoryRows, cart, now);
    if (showMasterData)
        rows = withMasterItems(std::move(rows), masterRows);
    std::vector<ProductGroup> groups = groupRows(rows);
    sortGroups(groups, typed);
    return groups;
}

bool isExpiring(const json& expiry, const QDateTime& now)
{
    const auto moment = expiryMoment(expiry);
    if (!moment)
        return false;
    const qint64 days = now.msecsTo(*moment) / (24LL * 3600 * 1000); // truncated toward zero
    return days < 90;
}

QString calculateMargin(const json& row)
{
    // An absent price counts 0, which shows no margin just as an unreadable one does.
    const std::optional<double> base = readOptDouble(row, jsonIsMissing(row, "mrp") ? "sellingPrice" : "mrp");
    const std::optional<double> cost = readOptDouble(row, "purchasePrice");
    if (!base || !cost || !(*base > 0) || !(*cost > 0) || !(*base > *cost))
        return QStringLiteral("-");
    return QString::number((*base - *cost) / *base * 100, 'f', 1) + u'%';
}

QString totalText(double value)
{
    if (value == std::floor(value))
        return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString stockBoxText(double value)
{
    return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1);
}

} // namespace kelvora::pos_search
