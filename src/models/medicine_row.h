#pragma once

// One row of the counter's medicine search, as the search lists it and the cart takes it: a batch of
// the local stock (its stock after what the cart holds, and the stock stored), or an item of the master
// list. Prices keep the text they were stored with, so that a price stored as 18.0 shows "18.0" and one
// stored as 18 shows "18".

#include "core/json_readers.h"

#include <QVariantMap>

#include <optional>

namespace kelvora {

// A value of the local store as JSON: texts, numbers (an integer stays one) and flags as they are, null
// for a null or invalid value.
json jsonOfStored(const QVariant& value);

// A number as it was stored: its value for sums, and its text for showing.
class StoredNumber {
public:
    StoredNumber() = default;
    explicit StoredNumber(double value);
    // The member `key`: readOptDouble's value and readOptString's text.
    static StoredNumber read(const json& object, std::string_view key);

    // Absent or null.
    bool isMissing() const { return m_kind == Kind::Missing; }
    std::optional<double> value() const { return m_value; }
    double valueOr(double fallback) const { return m_value.value_or(fallback); }
    // The text as stored (a number in jsonText's form); nullopt when missing or of no scalar kind.
    const std::optional<QString>& text() const { return m_text; }
    // The text as stored, or "" for none.
    QString shownText() const { return m_text.value_or(QString()); }
    // The value as it was stored: the same kind (18 stays an integer, 18.0 a real, "18" a text).
    json toJson() const;

private:
    enum class Kind : unsigned char { Missing, Integer, Real, Text, Flag, Other };
    Kind m_kind = Kind::Missing;
    std::optional<double> m_value;
    std::optional<QString> m_text;
};

struct MedicineRow {
    QString id;
    QString name;
    bool isMasterData = false;
    std::optional<QString> manufacturer;
    std::optional<QString> batchNumber;
    std::optional<QString> expiryDate; // as stored: a date or a date-time
    StoredNumber sellingPrice;
    StoredNumber purchasePrice;
    StoredNumber mrp;
    StoredNumber mrpPrice; // the printed MRP of a line made by hand; wins over mrp when given
    double stockQuantity = 0;           // what is left to sell
    std::optional<double> originalStock; // the stored stock, when the row says it apart
    StoredNumber gstPercent;
    std::optional<QString> hsnCode;
    std::optional<QString> schedule;
    std::optional<QString> rackNumber;
    std::optional<QString> rackRow;
    std::optional<QString> rackColumn;
    std::optional<QString> unit;
    std::optional<QString> unitOptions; // the units-of-sale list as stored (text)
    std::optional<QString> packSize;

    // The stock a sale is checked against: the stored stock when the row gives it, else stockQuantity.
    double storedStock() const { return originalStock.value_or(stockQuantity); }

    // Lenient, as the store's rows and hand-made rows come: any member may be absent.
    static MedicineRow fromJson(const json& object);
    // A row of the local store (its columns by name).
    static MedicineRow fromStored(const QVariantMap& stored);
    // The row's members in the order of the inventory row: isMasterData, id, name, manufacturer,
    // batchNumber, expiryDate, sellingPrice, purchasePrice, mrp, stockQuantity, originalStock,
    // gstPercent, hsnCode, schedule, rackNumber, rackRow, rackColumn, unit, unitOptions, packSize;
    // mrpPrice after them when given.
    json toJson() const;
};

} // namespace kelvora
