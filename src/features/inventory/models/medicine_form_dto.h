#pragma once

// The texts of the medicine form's fields, and the request body a save sends (MedicineFormDto).

#include "core/json_readers.h"
#include "features/inventory/models/unit_rows.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace kelvora {

enum class MedicineField {
    name,
    genericName,
    manufacturer, // the manufacturer as free text (no field of its own on screen)
    batchNumber,
    barcode,
    hsnCode,
    packSize,
    mrp,
    purchasePrice,
    sellingPrice,
    stock,
    freeQty,
    minStock,
    expiryAlertDays,
    rackNumber,
    rackRow,
    rackColumn,
    masterSearch,
};
inline constexpr int kMedicineFieldCount = int(MedicineField::masterSearch) + 1;

struct MedicineFormFields {
    std::array<QString, kMedicineFieldCount> texts;

    MedicineFormFields();
    QString& operator[](MedicineField f) { return texts[size_t(f)]; }
    const QString& operator[](MedicineField f) const { return texts[size_t(f)]; }
};

// What the form holds besides the field texts, as the body needs it.
struct MedicineFormChoices {
    QString baseUnit;
    double gstPercent = 12;
    QString schedule;
    UnitRows units;
    QDateTime expiryDate;
    std::optional<QString> categoryId, manufacturerId, supplierId;
};

struct MedicineFormDto {
    QString name, genericName, manufacturer, batchNumber, barcode, hsnCode, unit, packSize;
    std::optional<QString> unitOptions;
    QString schedule;
    double mrpPrice = 0, purchasePrice = 0, sellingPrice = 0, gstPercent = 0, stockQuantity = 0, minStockLevel = 10;
    QString expiryDate;
    int expiryAlertDays = 30;
    std::optional<QString> categoryId, manufacturerId, supplierId;
    std::optional<QString> rackNumber, rackRow, rackColumn;

    // Texts trimmed; a number that does not read is its default (prices and stock 0, minimum 10, alert
    // days 30); Free/Bonus is added into the stock; blank rack fields are null.
    static MedicineFormDto of(const MedicineFormFields& fields, const MedicineFormChoices& choices);
    // All 24 keys in their order; reals keep their fraction (12.0).
    json toJson() const;
};

// "Please fill Name, MRP, Selling Price, and Stock" when one of those is blank; nothing otherwise.
std::optional<QString> missingRequiredField(const MedicineFormFields& fields);

} // namespace kelvora
