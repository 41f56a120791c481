#include "features/inventory/models/bulk_add_models.h"

#include "core/date_text.h"

#include <QUuid>

namespace kelvora {

namespace {

json textOrEmpty(const std::optional<QString>& v)
{
    return ss(v.value_or(QString()));
}

json idOrNull(const std::optional<QString>& v)
{
    return v && !v->isEmpty() ? json(ss(*v)) : json(nullptr);
}

} // namespace

BulkAddItem BulkAddItem::empty()
{
    BulkAddItem row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return row;
}

bool BulkAddItem::isValid() const
{
    return !name.trimmed().isEmpty() && batchNumber && !batchNumber->trimmed().isEmpty();
}

bool BulkAddItem::isEmptyRow() const
{
    return name.trimmed().isEmpty() && !isSaved;
}

QString BulkAddItem::expiryDisplay() const
{
    if (!expiryDate || !expiryDate->isValid())
        return QStringLiteral("—");
    const QDate date = localDay(*expiryDate);
    return QStringLiteral("%1/%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

json BulkAddItem::toApiPayload() const
{
    json j = json::object();
    j["name"] = ss(name);
    j["genericName"] = ss(genericName);
    j["manufacturer"] = "";
    j["manufacturerId"] = idOrNull(manufacturerId);
    j["batchNumber"] = textOrEmpty(batchNumber);
    j["barcode"] = textOrEmpty(barcode);
    j["hsnCode"] = textOrEmpty(hsnCode);
    j["schedule"] = ss(schedule.value_or(QStringLiteral("General")));
    j["mrpPrice"] = double(mrp);
    j["purchasePrice"] = double(purchasePrice);
    j["sellingPrice"] = double(sellingPrice);
    j["gstPercent"] = double(gstPercent);
    j["stockQuantity"] = double(stockQuantity);
    j["freeQuantity"] = double(freeQuantity);
    j["minStockLevel"] = double(minStockLevel);
    j["unit"] = ss(unit);
    j["packSize"] = textOrEmpty(packSize);
    j["expiryDate"] = expiryDate && expiryDate->isValid() ? json(ss(isoUtcText(*expiryDate))) : json(nullptr);
    j["expiryAlertDays"] = expiryAlertDays;
    j["unitOptions"] = unitOptions.empty() ? json(nullptr) : json(ss(unitOptionsText(unitOptions)));
    j["categoryId"] = idOrNull(categoryId);
    j["rackNumber"] = textOrEmpty(rackNumber);
    j["rackRow"] = textOrEmpty(rackRow);
    j["rackColumn"] = textOrEmpty(rackColumn);
    return j;
}

BulkAddItems emptyBulkAddRows(int count)
{
    BulkAddItems rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(newBulkAddRow());
    return rows;
}

} // namespace kelvora
