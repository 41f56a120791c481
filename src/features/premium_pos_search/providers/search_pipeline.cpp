/*
 * Turns the rows of the local store into the ordered product list of the search, and formats
 * figures for display. buildResults fixes the order of the steps: stock is reduced by the cart and
 * unsellable batches are dropped, master items are added for names not yet listed, rows are
 * grouped, and the groups are sorted. The functions keep no state between calls, and the cart and
 * the current time are passed in.
 */
#include "features/premium_pos_search/providers/search_pipeline.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace kelvora::pos_search {

namespace {

// Null and unreadable values both give 0; ok tells them from a real zero.
double numberFromText(const QVariant& value, bool* ok = nullptr)
{
    const auto number = value.isNull() ? std::nullopt : realFromText(ss(value.toString()));
    if (ok)
        *ok = number.has_value();
    return number.value_or(0.0);
}

// Text must match exactly, so "1" and "true" allow billing, while "TRUE", an empty value or a
// missing one does not.
bool allowsBilling(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    return text == QLatin1String("1") || text == QLatin1String("true");
}

// Batches group by name without blanks or case, so "Para 500" and "para500" both give "PARA500".
// Master items are keyed by id instead, which keeps them out of the batch groups.
QString groupKey(const MedicineRow& row)
{
    if (row.isMasterData)
        return QStringLiteral("MASTER_") + row.id;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString name = row.name.isEmpty() ? QStringLiteral("UNKNOWN") : row.name;
    return name.remove(blanks).toUpper();
}

} // namespace

std::optional<QDateTime> expiryMoment(const std::optional<QString>& value)
{
    const QString text = value.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Ten characters are read as a date alone, such as 2030-04-01; longer text must carry a time.
    // Unreadable text gives no moment, which callers treat as neither expired nor expiring.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
    }
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? std::optional<QDateTime>(moment) : std::nullopt;
}

MedicineRow batchRow(const QVariantMap& stored, double held)
{
    MedicineRow row = MedicineRow::fromStored(stored);
    const double originalStock = numberFromText(stored.value(QStringLiteral("stockQuantity")));
    row.isMasterData = false;
    row.mrpPrice = {};
    row.stockQuantity = originalStock - held;
    row.originalStock = originalStock;
    return row;
}

std::vector<MedicineRow> batchRows(const QList<QVariantMap>& inventoryRows, const BillingState& cart, const QDateTime& now)
{
    std::vector<MedicineRow> rows;
    rows.reserve(inventoryRows.size());
    for (const QVariantMap& stored : inventoryRows) {
        const QString id = stored.value(QStringLiteral("id")).toString();
        double held = 0;
        for (const auto& line : cart.cart)
            if (line.medicineId == id)
                held += line.baseQuantityEquivalent() - line.originalInvoiceQty;
        MedicineRow row = batchRow(stored, held);
        const auto moment = expiryMoment(row.expiryDate);
        // A date-only expiry is midnight at the start of that day, so the batch counts as expired
        // during the day itself.
        const bool expired = moment && *moment < now;
        // allowBilling overrides both reasons, so a kept row can have zero or negative stock,
        // which then enters the group's total.
        if ((row.stockQuantity <= 0 || expired) && !allowsBilling(stored.value(QStringLiteral("allowBilling"))))
            continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool listsMasterName(QSet<QString>& listed, const QString& name)
{
    const QString key = name.toLower();
    if (listed.contains(key))
        return false;
    listed.insert(key);
    return true;
}

std::vector<MedicineRow> withMasterItems(std::vector<MedicineRow> rows, const QList<QVariantMap>& masterRows)
{
    // The names come from the rows that survived batchRows, so a medicine whose batches were all
    // dropped can still appear as a master item.
    QSet<QString> names;
    for (const MedicineRow& row : rows)
        names.insert(row.name.toLower());
    for (const QVariantMap& master : masterRows) {
        MedicineRow item = MedicineRow::fromStored(master);
        item.isMasterData = true;
        if (listsMasterName(names, item.name))
            rows.push_back(std::move(item));
    }
    return rows;
}

std::vector<ProductGroup> groupRows(const std::vector<MedicineRow>& rows)
{
    std::vector<ProductGroup> groups;
    std::unordered_map<QString, std::size_t> byKey;
    for (const MedicineRow& row : rows) {
        const QString key = groupKey(row);
        // The map holds positions rather than pointers, because push_back may move the groups. The
        // size before the push is the index the new group will get.
        auto [it, created] = byKey.try_emplace(key, groups.size());
        if (created) {
            ProductGroup group;
            group.name = row.name;
            group.manufacturer = row.manufacturer.value_or(QString()).trimmed();
            group.isMasterData = row.isMasterData;
            if (group.isMasterData)
                group.masterItem = row;
            groups.push_back(std::move(group));
        }
        ProductGroup& group = groups[it->second];
        if (!row.isMasterData) {
            group.totalStock += row.stockQuantity;
            group.batches.push_back(row);
        }
    }
    return groups;
}

// Lower-cased names are computed once per group, and the keys are sorted with their indexes so
// that each group is moved just once. For "par", an inventory "Paracip" comes before an inventory
// "Compar", and a master "Parvon" follows both. Equal keys keep their order of first appearance.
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
    std::vector<MedicineRow> rows = batchRows(inventoryRows, cart, now);
    if (showMasterData)
        rows = withMasterItems(std::move(rows), masterRows);
    std::vector<ProductGroup> groups = groupRows(rows);
    sortGroups(groups, typed);
    return groups;
}

bool isExpiring(const std::optional<QString>& expiry, const QDateTime& now)
{
    const auto moment = expiryMoment(expiry);
    if (!moment)
        return false;
    // Whole days only: 89 days and 23 hours count as 89 and are expiring, exactly 90 days are not.
    // A past expiry gives zero or a negative count and so is also reported as expiring.
    const qint64 days = now.msecsTo(*moment) / (24LL * 3600 * 1000); // truncated toward zero
    return days < 90;
}

// The margin is measured against the MRP, or the selling price when the MRP is missing. A base of
// 50 and a cost of 40 give "20.0%"; a cost equal to or above the base gives "-".
QString calculateMargin(const MedicineRow& row)
{
    // An absent price counts 0, which shows no margin just as an unreadable one does.
    const std::optional<double> base = (row.mrp.isMissing() ? row.sellingPrice : row.mrp).value();
    const std::optional<double> cost = row.purchasePrice.value();
    if (!base || !cost || !(*base > 0) || !(*cost > 0) || !(*base > *cost))
        return QStringLiteral("-");
    return QString::number((*base - *cost) / *base * 100, 'f', 1) + u'%';
}

QString totalText(double value)
{
    if (value == std::floor(value))
        return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'f', 2);
    // The decimal point stops the loop before it reaches the whole digits: 10.001 becomes "10.00",
    // then "10." and finally "10".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The decimal of a fraction is kept even when rounding makes it zero, so 2.96 gives "3.0" while 3
// gives "3".
QString stockBoxText(double value)
{
    return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1);
}

} // namespace kelvora::pos_search
