#pragma once

// The rows of the bulk add grid: each one future medicine batch, typed by hand or filled from a search
// hit, sent to the server as one create. Rows are shared by pointer between successive states: an
// editor writes into the row and asks the holder to publish the list again.

#include "core/json_readers.h"
#include "models/purchase.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

struct BulkAddItem {
    QString id; // a version-4 UUID: the row's identity in the grid, never sent
    QString name;
    QString genericName;
    QString unit = QStringLiteral("Strip");
    std::optional<QString> hsnCode;
    std::optional<QString> packSize;
    std::optional<QString> batchNumber;
    std::optional<QString> barcode;
    std::optional<QString> schedule;
    std::optional<QDateTime> expiryDate;
    double stockQuantity = 0;
    double freeQuantity = 0;
    double purchasePrice = 0;
    double mrp = 0;
    double sellingPrice = 0;
    double gstPercent = 0;
    double minStockLevel = 10;
    int expiryAlertDays = 30;
    std::optional<QString> categoryId;
    std::optional<QString> manufacturerId;
    PurchaseUnitOptions unitOptions;
    std::optional<QString> rackNumber, rackRow, rackColumn;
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

    // The create request: 24 keys in a fixed order; amounts as reals, the expiry in UTC, the units of
    // sale as the JSON text of their list (null for none).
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
