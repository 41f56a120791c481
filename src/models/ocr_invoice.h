#pragma once

// A supplier bill as the server's recognition service reads it: the one format of a recognised bill.
// The reply's keys are snake_case. Texts, integers, objects and lists must have their own kind (or be
// null); amounts are read leniently (a number, or a text that holds one). A member of the wrong kind
// makes the whole reply unreadable: fromJson throws (JsonKindError names the member).

#include "core/json_readers.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// One recognised line of the bill.
struct OcrInvoiceItem {
    std::optional<QString> medicineName;
    std::optional<QString> packSize;
    std::optional<QString> hsnCode;
    std::optional<QString> batchNo;
    std::optional<QString> expiryDate; // as printed: 12/26, Dec-2026
    std::optional<double> quantity;
    std::optional<double> freeQty;
    std::optional<double> mrp;
    std::optional<double> rate;
    std::optional<double> discountPct;
    std::optional<double> schemeDiscountPct;
    std::optional<double> gstPct;
    std::optional<double> netAmount;

    static OcrInvoiceItem fromJson(const json& object);
};

// The recognised bill.
struct OcrInvoiceData {
    std::vector<OcrInvoiceItem> items; // in the reply's order; null gives none
    std::optional<QString> supplierName;
    std::optional<QString> invoiceNumber;
    std::optional<QString> invoiceDate;       // as printed, day first
    std::optional<double> grandTotal;
    std::optional<QString> invoiceDateParsed; // ISO 8601 date text, normalised by the server

    static OcrInvoiceData fromJson(const json& object);
};

// The whole reply of a scan.
struct OcrExtractResponse {
    std::optional<OcrInvoiceData> invoiceData; // none when the server found no bill
    double confidence = 0;                     // 0 to 1
    std::optional<QString> extractionMethod;

    // Throws std::runtime_error when `object` is no object, JsonKindError for a member of the wrong kind.
    static OcrExtractResponse fromJson(const json& object);
};

} // namespace kelvora
