#pragma once

// The records of a sales return: invoices found for it, the invoice with its sold lines, the credit
// note the server issues, the request that asks for the return, and the line the user chooses
// quantities on.

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// One hit of the invoice search.
struct InvoiceSearchItem {
    QString id;
    QString invoiceNumber;
    QString customerName; // may be empty
    double totalAmount = 0;
    QDateTime createdAt; // the time of reading when the reply's date is missing or unreadable

    static InvoiceSearchItem fromJson(const json& object);
};

// One sold line. Its numbers are strict: a number sent as text is a reading error.
struct InvoiceItemDetail {
    QString medicineId;
    QString medicineName;
    double quantity = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    double cgstAmount = 0;
    double sgstAmount = 0;
    double freeQuantity = 0;
    double returnedQuantity = 0;
    double returnedFreeQuantity = 0;
    double gstPercent = 0;

    // Throws JsonKindError for a number or text member of another kind.
    static InvoiceItemDetail fromJson(const json& object);
};

// The invoice to take goods back from.
struct InvoiceDetail {
    QString id;
    QString invoiceNumber;
    QString customerName;
    double totalAmount = 0;
    std::vector<InvoiceItemDetail> items;

    static InvoiceDetail fromJson(const json& object);
};

// A credit note, after a return and in the history.
struct CreditNoteResponse {
    QString id;
    QString creditNoteNumber;
    QString reason;
    double refundAmount = 0;
    double gstRefund = 0;
    // How the refund was settled: the part that cleared what was still owed on the sale (0 when the
    // server does not say) and the part paid out to the customer (the refund less that part when the
    // server does not say). The two make the refund.
    double adjustedAgainstDues = 0;
    double refundPaidOut = 0;
    bool isFullReturn = false; // only the boolean true
    QString originalInvoiceNumber;
    QDateTime createdAt;

    static CreditNoteResponse fromJson(const json& object);
};

struct ReturnItemRequest {
    QString medicineId;
    double quantityToReturn = 0;
    double freeQuantityToReturn = 0;
};

struct CreateReturnRequest {
    QString originalInvoiceId;
    QString reason; // as typed, not trimmed
    std::vector<ReturnItemRequest> items;

    json toJson() const;
};

// A sold line that can still come back, with what the user chose of it.
struct ReturnableItem {
    QString medicineId;
    QString medicineName;
    double maxQuantity = 0;     // paid units left to take back
    double maxFreeQuantity = 0; // free units left
    double unitPrice = 0;       // the refund of one paid unit
    double quantityToReturn = 0;
    double freeQuantityToReturn = 0;

    bool isSelected() const { return quantityToReturn > 0 || freeQuantityToReturn > 0; }
    double refund() const { return quantityToReturn * unitPrice; }
};

// The lines of `invoice` that can still come back, in invoice order. The invoice's total is spread
// over its lines in proportion to their value, so each paid unit refunds its share of what the
// customer actually paid (bill discount and rounding included).
std::vector<ReturnableItem> returnableItemsOf(const InvoiceDetail& invoice);

// Puts `value` between 0 and `max`.
double clampQuantity(double value, double max);

} // namespace kelvora
