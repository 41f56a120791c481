#pragma once

// The rows of the bulk edit grid: existing medicine batches, a page at a time, edited in place and sent
// back as updates. A row keeps the record it was read from and the fields read from it (its baseline),
// so it can tell whether it changed, be put back, and be turned into its update request. The baseline is
// read once, when the row is made from a page or a save; comparing against it reads no JSON.

#include "features/inventory/models/bulk_batch_fields.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// A medicine's fields as the bulk edit grid edits them.
struct BulkEditFields : BulkBatchFields {
    QString batchNumber;
    double mrpPrice = 0;
    double minStockLevel = 0;
    std::optional<QString> manufacturer; // the name as loaded; never edited here

    // Every member read as text from any JSON value; absent members take the defaults above. A schedule
    // sent as a number: 1 "H", 2 "H1", 3 "X", any other "General". The units of sale as a list or the
    // JSON text of one; anything else gives none.
    static BulkEditFields fromApi(const json& record);
};

struct BulkEditItem : BulkEditFields {
    json sourceJson = json::object(); // the record the row was read from
    bool isSaved = false;             // the row replaced a row that was saved
    std::optional<QString> saveError; // of the row's last failed save
    bool isExpanded = false;          // the details panel is open

    static BulkEditItem fromApi(const json& record);

    const BulkEditFields& baseline() const { return *m_baseline; }
    // A field that the update sends differs from the baseline. The name, batch and manufacturer name are
    // not compared (the grid shows them read-only). Texts compare exactly (none and "" differ), dates by
    // moment and time spec, numbers by value, units of sale by their Unit, Price and ConversionToBase in
    // list order.
    bool isDirty() const;
    // The update's body (the id goes into the path): the manufacturer name as loaded, the expiry in
    // its own time spec, the units of sale always as the JSON text of their list.
    json toApiPayload() const;
    // The baseline's values back in the row (the id, batch and open panel stay); not saved, no error.
    void resetToOriginal();

private:
    std::shared_ptr<const BulkEditFields> m_baseline = std::make_shared<BulkEditFields>();
};

using BulkEditItemPtr = std::shared_ptr<BulkEditItem>;
using BulkEditItems = std::vector<BulkEditItemPtr>;

// An expiry as the update sends it: a UTC moment in the ISO form with "Z", a local one without a zone.
QString bulkEditExpiryText(const QDateTime& moment);

struct BulkEditState {
    BulkEditItems items; // the page's rows, in the server's order
    bool isLoading = false;
    bool isSaving = false;
    int currentPage = 1;
    int totalPages = 1;
    qint64 totalItems = 0;
    QString searchQuery; // the search of the loaded page
    int savedCount = 0;  // by the last save
    int failedCount = 0; // in the last save
    std::optional<QString> statusMessage;

    int dirtyCount() const;
};

} // namespace kelvora
