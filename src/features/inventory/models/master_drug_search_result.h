#pragma once

// One hit of the medicine form's search over the two local sources: a batch of the tenant's own stock
// (fromInventory) or a drug of the master catalogue (fromMaster). Also read by the bulk add grid.

#include "services/local_db/sqlite_connection.h"

#include <QString>

#include <optional>

namespace kelvora {

struct MasterDrugSearchResult {
    QString id;
    QString name;
    std::optional<QString> genericName;
    std::optional<QString> manufacturer;
    std::optional<QString> packSize;
    double mrp = 0;
    bool isFromMaster = false;
    // Only hits of the stock carry these.
    std::optional<QString> batchNumber;
    std::optional<QString> expiryDate;
    std::optional<double> sellingPrice;
    std::optional<double> purchasePrice;
    std::optional<double> stockQuantity;
    std::optional<QString> rackNumber, rackRow, rackColumn;
    std::optional<QString> supplierName;
    std::optional<QString> barcode;
    std::optional<QString> hsnCode;
    std::optional<QString> schedule;
    std::optional<double> gstPercent;
    std::optional<QString> unit;
    std::optional<QString> unitOptions;
    std::optional<QString> categoryId, manufacturerId, supplierId;

    // Every value is taken as its text and numbers are read from that text: a missing number is 0, one
    // that does not read is none (the MRP: 0).
    static MasterDrugSearchResult fromInventory(const localdb::Row& row);
    // Throws std::runtime_error when `mrp` is there but no number.
    static MasterDrugSearchResult fromMaster(const localdb::Row& row);
};

} // namespace kelvora
