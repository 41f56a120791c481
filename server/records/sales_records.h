#pragma once

// The pharmacy's documents of what goes out: sales and their lines, the payments and numbers set on a
// sale afterwards, sales returns, outgoing delivery challans, and the prescriptions a sale is billed
// against. Each table names the members its record may hold (core/record_shape.h says what a table
// does). What the server works out or sets itself is no member: a sale's totals, what was paid and is
// still owed, the receipts recorded on it, what came back by returns, its e-invoice; a challan's number,
// status and line amounts. Those never come from a request, so an edit sent with the figures it was
// shown keeps the server's own.

#include "core/record_shape.h"

namespace kelvora::server {

// A line of a sale, as the counter's cart writes it (BillingItemDto::toJson) for a sale made online, a
// sale queued offline that the synchroniser sends later, and an edit of a sale: the batch sold and its
// facts for the printed bill, the unit it is sold by, the quantities, the price and its discounts (a
// retail line's own discount, or a wholesale line's trade and scheme discounts). The line's total and
// its returned quantities are the server's.
inline constexpr MemberRule kSaleLineMembers[] = {
    {"medicineName"},   {"hsnCode"},        {"batchNumber"},    {"expiryDate"},     {"saleUnit"},
    {"medicineId", MemberKind::Text, kIdLimit},
    amount("mrp"),
    percent("gstPercent"),
    amount("quantity"),
    amount("freeQuantity"),
    amount("unitPrice"),
    amount("discountAmount"),
    percent("itemDiscountPercent"),
    percent("tradeDiscountPercent"),
    percent("schemeDiscountPercent"),
};

// A sale (POST /api/invoice, PUT /api/invoice/{id}), as the counter's checkout and the synchroniser send
// it (InvoiceRequestDto::toJson): the customer, how it was paid and what was received on credit, the
// bill's discount, the GST choices, the prescriptions it is billed against, the day and number a user
// gave it, and the offline id that keeps a queued sale from being made twice. `isEstimate` marks an
// estimate, which is not posted to the books; `customerGstin` names a buyer's GSTIN for the GST returns
// when its customer record has none.
inline constexpr MemberRule kSaleMembers[] = {
    {"paymentMode"},    {"invoiceDate"},    {"invoiceNumber"},  {"customerGstin"},
    {"customerId", MemberKind::Text, kIdLimit},
    {"offlineId", MemberKind::Text, kIdLimit},
    {"prescriptionIds", MemberKind::Texts, kIdLimit},
    amount("discountAmount"),
    percent("billDiscountPercent"),
    amount("amountReceived"),
    flag("excludeFromGst"),
    flag("isZeroGst"),
    flag("isWholesale"),
    flag("isEstimate"),
    records("items", kSaleLineMembers),
};

// A payment received on a sale later (PUT /api/invoice/{id}/mark-paid): the invoices screen's payment
// dialog sends the amount and how it was paid.
inline constexpr MemberRule kSalePaymentMembers[] = {
    {"paymentMode"},
    amount("amount").saying("Amount must be greater than 0"),
};

// A sale's number set after it was made (PATCH /api/invoice/{id}/invoice-number): the checkout of an
// edit whose number the user changed.
inline constexpr MemberRule kInvoiceNumberMembers[] = {
    {"invoiceNumber"},
};

// A line of a sales return: the sold line by its medicine, and how many paid and free units come back.
inline constexpr MemberRule kSalesReturnLineMembers[] = {
    {"medicineId", MemberKind::Text, kIdLimit},
    amount("quantityToReturn"),
    amount("freeQuantityToReturn"),
};

// A sales return (POST /api/return), as the returns screen sends it (CreateReturnRequest::toJson): the
// invoice, the reason chosen or typed, and the lines. The credit note's number and amounts are the
// server's.
inline constexpr MemberRule kSalesReturnMembers[] = {
    {"reason", MemberKind::Text, kTextAreaLimit},
    {"originalInvoiceId", MemberKind::Text, kIdLimit},
    records("items", kSalesReturnLineMembers),
};

// A line of an outgoing challan, as the challan form writes it (ChallanFormItem::toJson). Its discount,
// taxable value, CGST, SGST and total are the server's.
inline constexpr MemberRule kOutgoingChallanLineMembers[] = {
    {"medicineName"},   {"hsnCode"},        {"batchNumber"},    {"expiryDate"},     {"unit"},
    {"medicineId", MemberKind::Text, kIdLimit},
    amount("quantity"),
    amount("freeQuantity"),
    amount("unitPrice"),
    percent("gstPercent"),
    amount("mrpPrice"),
    percent("tradeDiscountPct"),
};

// An outgoing delivery challan (POST /api/challan, PUT /api/challan/{id}), as the challan form sends it
// for a new challan and an edit: the recipient, the transport, the reason for it, the notes, the day and
// the lines. Its number, type, status and totals are the server's.
inline constexpr MemberRule kOutgoingChallanMembers[] = {
    {"recipientName"},      {"recipientGstin"},     {"recipientState"},     {"recipientStateCode"},
    {"recipientPhone"},     {"transportMode"},      {"vehicleNumber"},      {"transporterId"},
    {"transporterName"},    {"reasonForTransport"}, {"otherReason"},        {"challanDate"},
    {"recipientAddress", MemberKind::Text, kTextAreaLimit},
    {"notes", MemberKind::Text, kTextAreaLimit},
    records("items", kOutgoingChallanLineMembers),
};

// The text parts of a prescription's upload (POST /api/prescription/upload, a multipart form whose file
// is the part `file`): the upload dialog sends the customer, the doctor's name and the notes; the
// synchroniser sends the customer of a prescription taken at the counter and its source ("POS").
inline constexpr MemberRule kPrescriptionUploadFields[] = {
    {"source"},
    {"doctorName"},
    {"customerId", MemberKind::Text, kIdLimit},
    {"notes", MemberKind::Text, kTextAreaLimit},
};

}  // namespace kelvora::server
