#pragma once

// The fields a medicine batch has in both bulk grids (a new row of the add grid, a loaded row of the
// edit grid), and the one writer of the create/update body both send.

#include "core/json_readers.h"
#include "models/purchase.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora {

struct BulkBatchFields {
    QString id;
    QString name;
    QString genericName;
    QString unit = QStringLiteral("Strip");
    std::optional<QString> hsnCode;
    std::optional<QString> packSize;
    std::optional<QString> barcode;
    std::optional<QString> schedule;
    std::optional<QDateTime> expiryDate;
    double stockQuantity = 0;
    double freeQuantity = 0;
    double purchasePrice = 0;
    double sellingPrice = 0;
    double gstPercent = 0;
    int expiryAlertDays = 30;
    std::optional<QString> categoryId;
    std::optional<QString> manufacturerId;
    PurchaseUnitOptions unitOptions;
    std::optional<QString> rackNumber, rackRow, rackColumn;
};

// What the two grids send in their own way.
struct BulkBatchPayloadParts {
    QString manufacturer;
    QString batchNumber;
    double mrpPrice = 0;
    double minStockLevel = 0;
    json expiryDate;  // its text, or null
    json unitOptions; // the units of sale as JSON text, or null
};

// The body of a create or an update: 24 members in a fixed order; texts of none as "", ids of none or
// "" as null, no schedule as "General".
json bulkBatchPayload(const BulkBatchFields& f, const BulkBatchPayloadParts& parts);

} // namespace kelvora
