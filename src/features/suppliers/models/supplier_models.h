#pragma once

// The supplier master as it travels between the supplier screens and the server: a supplier with the
// figures the server computes for it, a page of the list, the body of a create and of a partial update.
// (The purchase form keeps its own smaller `Supplier` record.)

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// The particulars of a supplier as the form holds them. Texts are sent as typed (the form trims them).
struct SupplierFields {
    QString name, contactPerson, phone, email, address, gstNumber, state, stateCode, businessName, aadharNumber,
        panNumber, drugLicenceNumber, foodLicenceNumber, city, phone2, drugLicenceNumber2;
    std::optional<QDateTime> drugLicenceExpiry1, drugLicenceExpiry2, foodLicenceExpiry;
    QString msmeNumber;
    std::optional<qint64> creditDays;
    std::optional<double> creditLimit;
    QString bankName, bankAccountNumber, bankIfscCode, bankBranchName, bankAccountHolderName;

    // The text member of a request key ("gstNumber"); null for a key that names none.
    QString* text(std::string_view key);
    const QString* text(std::string_view key) const;
    // The request keys of the texts, in the order the bodies are written.
    static const std::vector<const char*>& textKeys();
};

// Read leniently: a text member takes the text form of whatever value stands there (12 -> "12"); the
// dates give none when they do not read; the numbers read numeric texts too, anything else 0.
struct SupplierResponse {
    QString id, name, contactPerson, phone, email, address, gstNumber, state, stateCode;
    std::optional<QString> businessName, aadharNumber, panNumber, drugLicenceNumber, foodLicenceNumber, city,
        phone2, drugLicenceNumber2;
    std::optional<QDateTime> drugLicenceExpiry1, drugLicenceExpiry2, foodLicenceExpiry;
    std::optional<QString> msmeNumber;
    qint64 creditDays = 0;
    double creditLimit = 0;
    std::optional<QString> bankName, bankAccountNumber, bankIfscCode, bankBranchName, bankAccountHolderName;
    bool isActive = true; // false only for the boolean false
    qint64 medicineCount = 0;
    double totalPurchased = 0;
    double totalPaid = 0;
    double outstandingAmount = 0;

    // Throws std::runtime_error when `object` is no object.
    static SupplierResponse fromJson(const json& object);
    // The particulars as a form starts editing them: absent texts empty, the credit terms always set.
    SupplierFields fields() const;
};

// What selects a supplier in a list.
inline QString selectionIdOf(const SupplierResponse& supplier)
{
    return supplier.id;
}

// Throws std::runtime_error when the reply is no object, `items` is no list or holds something other
// than objects.
struct SupplierListResponse {
    std::vector<SupplierResponse> items;
    qint64 page = 0;
    qint64 totalPages = 0;

    static SupplierListResponse fromJson(const json& body);
};

// A new supplier: `name` always (also when empty), every other text only when not empty, the dates
// and credit terms when set (0 included). A date is written with milliseconds: a local time without a
// zone, a UTC one with "Z".
struct AddSupplierRequest {
    SupplierFields fields;
    json toJson() const;
};

// A partial update: only what it carries changes. A text is written when not empty, and as "" when it is
// named in `cleared` (a field that held a value and was emptied); the dates, credit terms and `isActive`
// when set.
struct UpdateSupplierRequest {
    std::optional<SupplierFields> fields;
    std::vector<QString> cleared;
    std::optional<bool> isActive;
    json toJson() const;
};

// The message of a refused write: the body's `message` when present and not null; else one line
// "key: text" for each member of its `errors` object that is a text or a non-empty list (its first
// element), joined by line breaks; else `fallback`. A body that is no object gives `fallback`.
QString supplierErrorMessage(const json& body, const QString& fallback);

} // namespace kelvora
