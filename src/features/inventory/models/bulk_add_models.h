#pragma once

// The rows of the bulk add grid: each one future medicine batch, typed by hand or filled from a search
// hit, sent to the server as one create. Rows are shared by pointer between successive states: an
// editor writes into the row and asks the holder to publish the list again.

#include "features/inventory/models/bulk_batch_fields.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

struct BulkAddItem : BulkBatchFields { // the id: a version-4 UUID, the row's identity in the grid, never sent
    std::optional<QString> batchNumber;
    double mrp = 0;
    double minStockLevel = 10;
    bool isSaved = false;
    bool isSending = false;              // its create is on the way: the row is locked until the reply
    std::optional<QString> errorMessage; // of the last failed save
    bool isExpanded = false;             // the details panel is open

    // A row with a new id and every default.
    static BulkAddItem empty();

    // A name and a batch, both not blank.
    bool isValid() const;
    // No name (blank) and not saved.
    bool isEmptyRow() const;
    // MM/YY; "—" without an expiry.
    QString expiryDisplay() const;

    // The create request: no manufacturer name, the expiry in UTC, the units of sale as the JSON text
    // of their list (null for none).
    json toApiPayload() const;
};

using BulkAddItemPtr = std::shared_ptr<BulkAddItem>;
using BulkAddItems = std::vector<BulkAddItemPtr>;

inline BulkAddItemPtr newBulkAddRow()
{
    return std::make_shared<BulkAddItem>(BulkAddItem::empty());
}
// `count` new empty rows.
BulkAddItems emptyBulkAddRows(int count);

struct BulkAddState {
    BulkAddItems items = emptyBulkAddRows(5);
    bool isSaving = false;
    int savedCount = 0;  // since the last reset or Clear Saved
    int failedCount = 0; // since the last reset or Clear Saved
    std::optional<QString> statusMessage;

};

} // namespace kelvora
