/*
 * Lets one piece of editor code work on an add row or an edit row by handing it pointers into the
 * row's own fields. The template copies addresses for what both row types share, and the two
 * overloads then set the rules that differ. Nothing is copied back later: a write through a
 * pointer changes the row at once.
 */
#include "features/inventory/models/bulk_row_fields.h"

#include <type_traits>

namespace kelvora {

namespace {

// The row must not be null, as it is dereferenced straight away.
template <class Row>
BulkRowFields fieldsOf(const std::shared_ptr<Row>& row)
{
    Row& r = *row;
    BulkRowFields f;
    f.keep = row;
    f.name = &r.name;
    f.genericName = &r.genericName;
    f.unit = &r.unit;
    // Exactly one batch pointer is set, by the member's declared type; batchText() and setBatch()
    // tell the row kinds apart by it.
    if constexpr (std::is_same_v<decltype(r.batchNumber), QString>)
        f.plainBatch = &r.batchNumber;
    else
        f.batchNumber = &r.batchNumber;
    f.packSize = &r.packSize;
    f.hsnCode = &r.hsnCode;
    f.barcode = &r.barcode;
    f.schedule = &r.schedule;
    f.categoryId = &r.categoryId;
    f.manufacturerId = &r.manufacturerId;
    f.rackNumber = &r.rackNumber;
    f.rackRow = &r.rackRow;
    f.rackColumn = &r.rackColumn;
    f.expiryDate = &r.expiryDate;
    f.stockQuantity = &r.stockQuantity;
    f.freeQuantity = &r.freeQuantity;
    f.purchasePrice = &r.purchasePrice;
    f.mrp = &rowMrp(r);
    f.sellingPrice = &r.sellingPrice;
    f.gstPercent = &r.gstPercent;
    f.minStockLevel = &r.minStockLevel;
    f.expiryAlertDays = &r.expiryAlertDays;
    f.unitOptions = &r.unitOptions;
    f.isSaved = &r.isSaved;
    f.error = &rowError(r);
    f.keepsStoredDay = rowKeepsStoredDay(r);
    return f;
}

} // namespace

BulkRowFields bulkRowFields(const BulkAddItemPtr& row)
{
    BulkRowFields f = fieldsOf(row);
    f.lockedWhileSending = true;
    // The flag's address, not its value, so editable() follows a send that starts or ends later.
    f.isSending = &row->isSending;
    return f;
}

BulkRowFields bulkRowFields(const BulkEditItemPtr& row)
{
    BulkRowFields f = fieldsOf(row);
    f.blankZeroMinAlert = true;
    return f;
}

// March 2027 gives "03/27"; a missing or invalid date gives an empty text.
QString bulkExpiryText(const std::optional<QDateTime>& expiry)
{
    if (!expiry || !expiry->isValid())
        return {};
    const QDate date = expiry->date();
    return QStringLiteral("%1/%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace kelvora
