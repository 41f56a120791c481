/*
 * Creates the rows of the add grid, tells which are ready or still blank, and turns a row into its
 * create request. The request body itself is written by bulkBatchPayload(); a row supplies only
 * the parts that differ between the grids.
 */
#include "features/inventory/models/bulk_add_models.h"

#include "core/date_text.h"

#include <QUuid>

namespace kelvora {

BulkAddItem BulkAddItem::empty()
{
    BulkAddItem row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return row;
}

bool BulkAddItem::isValid() const
{
    // The batch number is optional, so its presence is tested before it is read.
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
    return expiryText(*expiryDate, QStringLiteral("MM/yy"));
}

json BulkAddItem::toApiPayload() const
{
    return bulkBatchPayload(*this, {.manufacturer = QString(),
                                    .batchNumber = batchNumber.value_or(QString()),
                                    .mrpPrice = mrp,
                                    .minStockLevel = minStockLevel,
                                    .expiryDate = expiryDate && expiryDate->isValid() ? json(ss(isoUtcText(*expiryDate))) : json(nullptr),
                                    .unitOptions = unitOptions.empty() ? json(nullptr) : json(ss(unitOptionsText(unitOptions)))});
}

BulkAddItems emptyBulkAddRows(int count)
{
    BulkAddItems rows;
    // Each pass makes a separate row, so no two entries share an object or an id.
    for (int i = 0; i < count; ++i)
        rows.push_back(newBulkAddRow());
    return rows;
}

} // namespace kelvora
