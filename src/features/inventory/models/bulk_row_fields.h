#pragma once

// A row of either bulk grid as the compact editors reach it (its card and its editing sheet): pointers
// into the row's fields, alive as long as `keep`, and the few rules in which the two rows differ. The
// add rows and the edit rows keep the same fields under a few other names (mrp and mrpPrice, an optional
// batch and a plain one, errorMessage and saveError).

#include "features/inventory/models/bulk_add_models.h"
#include "features/inventory/models/bulk_edit_models.h"

#include <memory>
#include <optional>

namespace kelvora {

struct BulkRowFields {
    std::shared_ptr<void> keep; // the row itself: the same object while it is the same row

    QString* name = nullptr;
    QString* genericName = nullptr;
    QString* unit = nullptr;
    std::optional<QString>* batchNumber = nullptr; // an add row's batch
    QString* plainBatch = nullptr;                 // an edit row's batch
    std::optional<QString>* packSize = nullptr;
    std::optional<QString>* hsnCode = nullptr;
    std::optional<QString>* barcode = nullptr;
    std::optional<QString>* schedule = nullptr;
    std::optional<QString>* categoryId = nullptr;
    std::optional<QString>* manufacturerId = nullptr;
    std::optional<QString>* rackNumber = nullptr;
    std::optional<QString>* rackRow = nullptr;
    std::optional<QString>* rackColumn = nullptr;
    std::optional<QDateTime>* expiryDate = nullptr;
    double* stockQuantity = nullptr;
    double* freeQuantity = nullptr;
    double* purchasePrice = nullptr;
    double* mrp = nullptr;
    double* sellingPrice = nullptr;
    double* gstPercent = nullptr;
    double* minStockLevel = nullptr;
    int* expiryAlertDays = nullptr;
    PurchaseUnitOptions* unitOptions = nullptr;
    const bool* isSaved = nullptr;
    const bool* isSending = nullptr; // a save of the row is on the way (add rows only)
    const std::optional<QString>* error = nullptr; // of the row's last failed save

    // A row whose create is on the way only shows until the answer (add rows).
    bool lockedWhileSending = false;
    // Retyping the month a stored expiry lies in keeps the stored day (a row read from the server).
    bool keepsStoredDay = false;
    // A minimum alert level of 0 shows blank.
    bool blankZeroMinAlert = false;

    bool editable() const { return !(lockedWhileSending && isSending && *isSending); }
    QString batchText() const { return batchNumber ? batchNumber->value_or(QString()) : plainBatch ? *plainBatch : QString(); }
    void setBatch(const QString& text) const
    {
        if (batchNumber)
            *batchNumber = text;
        else if (plainBatch)
            *plainBatch = text;
    }
};

BulkRowFields bulkRowFields(const BulkAddItemPtr& row);
BulkRowFields bulkRowFields(const BulkEditItemPtr& row);

// The members the two rows name apart, and their rules, for code written once for both.
inline double& rowMrp(BulkAddItem& row) { return row.mrp; }
inline double& rowMrp(BulkEditItem& row) { return row.mrpPrice; }
inline const std::optional<QString>& rowError(const BulkAddItem& row) { return row.errorMessage; }
inline const std::optional<QString>& rowError(const BulkEditItem& row) { return row.saveError; }
// The batch as the grid edits it; none where the grid only shows it.
inline std::optional<QString>* rowBatch(BulkAddItem& row) { return &row.batchNumber; }
inline std::optional<QString>* rowBatch(BulkEditItem&) { return nullptr; }
// An add row being sent keeps what was sent until the answer; a saved one is edited on (it stays saved
// and is not sent again), as an edit row is after its save.
inline bool rowLocked(const BulkAddItem& row) { return row.isSending; }
inline bool rowLocked(const BulkEditItem&) { return false; }
// A row read from the server keeps its stored day when its month is typed again.
inline bool rowKeepsStoredDay(const BulkAddItem&) { return false; }
inline bool rowKeepsStoredDay(const BulkEditItem&) { return true; }

// An expiry as the bulk editors show it: MM/YY, "" without one.
QString bulkExpiryText(const std::optional<QDateTime>& expiry);

} // namespace kelvora
