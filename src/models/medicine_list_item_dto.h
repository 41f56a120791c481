#pragma once

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora {

// One medicine (one batch) as the inventory list shows it. Built only by fromJson, which throws
// std::runtime_error on a missing required key or a value of the wrong kind.
struct MedicineListItemDto {
    QString id;
    QString name;
    std::optional<QString> genericName;
    std::optional<QString> manufacturer;
    std::optional<QString> batchNumber;
    std::optional<QString> barcode;
    std::optional<QString> hsnCode;
    std::optional<QString> schedule;
    double mrpPrice = 0;
    double purchasePrice = 0;
    double sellingPrice = 0;
    double gstPercent = 0;
    bool hasGstPercent = false; // the record names a rate (gstPercent is 0 when it does not)
    double stockQuantity = 0;
    double minStockLevel = 0;
    std::optional<QString> unit;
    std::optional<QString> unitOptions;
    std::optional<QString> packSize;
    std::optional<QDateTime> expiryDate;
    int expiryAlertDays = 30;
    bool isLowStock = false;
    bool isExpiringSoon = false;
    bool isExpired = false;
    bool allowBilling = false;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    std::optional<QString> manufacturerId;
    std::optional<QString> manufacturerName;
    std::optional<QString> supplierName;
    std::optional<QString> supplierId; // the medicine form chooses it when editing
    std::optional<QString> rackNumber;
    std::optional<QString> rackRow;
    std::optional<QString> rackColumn;

    static MedicineListItemDto fromJson(const json& object);

    QString rackDisplay() const;
    bool hasRackInfo() const { return !rackDisplay().isEmpty(); }
    QString stockDisplay() const;
    QString expiryDisplay() const;
    QString priceDisplay() const;
};

} // namespace kelvora
