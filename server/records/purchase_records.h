#pragma once

// The pharmacy's documents of what comes in: purchase bills and delivery challans from suppliers and
// their lines, payments made on a bill, purchase returns (debit notes), incoming challans as they are
// edited and reconciled with their bills, and stock adjustments. Each table names the members its record
// may hold (core/record_shape.h says what a table does). What the server works out or sets itself is no
// member: a bill's number, amounts, status and payments, the stock each line added, what went back by
// debit notes, a challan's reconciliation. Those never come from a request, so an edit sent with the
// figures it was shown keeps the server's own.

#include "core/record_shape.h"
#include "records/master_records.h"

namespace kelvora::server {

// A line of a purchase, as the purchase screen writes it (PurchaseFormItem::toRequestJson) for a new bill
// or challan and an edit: the medicine or the name typed, the batch and its facts, the quantities, the
// cost and its discounts, the prices it sells at, and what a new medicine made from the line takes (its
// units of sale as the JSON text the medicine keeps, its category, manufacturer, rack and alerts). The
// line's amounts, its stock record and its returned quantities are the server's.
inline constexpr MemberRule kPurchaseLineMembers[] = {
    {"itemName"},       {"unit"},           {"batchNumber"},    {"expiryDate"},     {"hsnCode"},
    {"packSize"},       {"unitOptions"},    {"genericName"},    {"barcode"},        {"schedule"},
    {"rackNumber"},     {"rackRow"},        {"rackColumn"},
    {"medicineId", MemberKind::Text, kIdLimit},
    {"categoryId", MemberKind::Text, kIdLimit},
    {"manufacturerId", MemberKind::Text, kIdLimit},
    amount("quantity"),
    amount("freeQuantity"),
    amount("unitCost"),
    percent("gstPercent"),
    percent("tradeDiscountPct"),
    percent("saleDiscountPct"),
    amount("mrpPrice"),
    amount("sellingPrice"),
    amount("minStockLevel"),
    whole("expiryAlertDays", 0, kAlertDaysLimit),
};

// A purchase (POST /api/purchase, PUT /api/purchase/{id}), as the purchase screen sends it
// (PurchaseSubmission::toJson): the supplier, the bill's reference and days, how it was paid and how much
// at the bill, the notes, whether it is a final bill or a delivery challan, and the lines.
inline constexpr MemberRule kPurchaseMembers[] = {
    {"invoiceReference"}, {"purchaseDate"},     {"dueDate"},          {"paymentMode"},      {"documentType"},
    {"supplierId", MemberKind::Text, kIdLimit},
    {"notes", MemberKind::Text, kTextAreaLimit},
    amount("amountPaid").saying("amountPaid must be a number of 0 or more"),
    records("items", kPurchaseLineMembers),
};

// A payment made on a bill later (POST /api/purchase/{id}/payment), as the purchase screens' payment
// dialog sends it.
inline constexpr MemberRule kPurchasePaymentMembers[] = {
    {"paymentMode"},
    {"paymentDate"},
    amount("amount").saying("Amount must be greater than zero"),
    {"notes", MemberKind::Text, kTextAreaLimit},
};

// A line of a debit note: the purchase line by its id (or by its medicine), and how many paid and free
// units go back.
inline constexpr MemberRule kDebitNoteLineMembers[] = {
    {"purchaseItemId", MemberKind::Text, kIdLimit},
    {"medicineId", MemberKind::Text, kIdLimit},
    amount("quantityToReturn"),
    amount("freeQuantityToReturn"),
};

// A purchase return (POST /api/debitnote), as the purchase returns screen sends it
// (CreateDebitNoteRequest::toJson): the purchase, the reason chosen or typed, and the lines (none: all
// that is left). The note's number and amounts are the server's.
inline constexpr MemberRule kDebitNoteMembers[] = {
    {"reason", MemberKind::Text, kTextAreaLimit},
    {"originalPurchaseId", MemberKind::Text, kIdLimit},
    records("items", kDebitNoteLineMembers),
};

// A line of an incoming challan as its edit form writes it (IncomingChallanLine::toJson), under the
// names of that form (batchNo, freeQty, rate, mrp, discountPct, gstPct). Its amounts are the server's.
inline constexpr MemberRule kIncomingChallanLineMembers[] = {
    {"medicineName"},   {"hsnCode"},        {"batchNo"},        {"expiryDate"},     {"unit"},
    {"packSize"},
    {"medicineId", MemberKind::Text, kIdLimit},
    amount("quantity"),
    amount("freeQty"),
    amount("rate"),
    amount("mrp"),
    percent("discountPct"),
    percent("gstPct"),
};

// An incoming challan's edit (PUT /api/challan/incoming/{id}), as its edit form sends it: the supplier,
// the day, the notes and transport, the supplier's bill as far as it is known, and the lines. Its
// number, status, reconciliation and totals are the server's.
inline constexpr MemberRule kIncomingChallanMembers[] = {
    {"supplierName"},   {"challanDate"},    {"transportMode"},  {"vehicleNumber"},  {"billNumber"},
    {"supplierId", MemberKind::Text, kIdLimit},
    {"notes", MemberKind::Text, kTextAreaLimit},
    amount("billTotal").orNull(),  // null: the bill is no longer known
    records("items", kIncomingChallanLineMembers),
};

// A line of the bill a challan is reconciled with, as the reconcile screens write it
// (ReconcileComparisonItem::toBillItemJson, and its shares when one bill covers several challans): it
// becomes a line of the bill's purchase, so it takes the purchase line's names. A line only the bill has
// makes its medicine from the line's name, batch, expiry, HSN code and unit.
inline constexpr MemberRule kReconciledBillLineMembers[] = {
    {"itemName"},       {"unit"},           {"batchNumber"},    {"expiryDate"},     {"hsnCode"},
    amount("quantity"),
    amount("freeQuantity"),
    amount("unitCost"),
    percent("gstPercent"),
    percent("tradeDiscountPct"),
    percent("saleDiscountPct"),
    amount("mrpPrice"),
};

// A challan reconciled with its bill (POST /api/challan/incoming/{id}/reconcile), as the reconcile and
// bulk reconcile screens send it: the bill's number, total, day, payment mode and due day, and its lines.
inline constexpr MemberRule kChallanReconciliationMembers[] = {
    {"billNumber"},     {"billDate"},       {"paymentMode"},    {"dueDate"},
    amount("billTotal"),
    records("items", kReconciledBillLineMembers),
};

// A stock adjustment (POST /api/stockadjustment), as the add adjustment sheet sends it: the medicine, the
// kind (0 to 4), the quantity, the reason (a text area) and the reference. The stock before and after,
// who made it and when are the server's.
inline constexpr MemberRule kStockAdjustmentMembers[] = {
    {"referenceNumber"},
    {"medicineId", MemberKind::Text, kIdLimit},
    whole("type", 0, 4).saying("type must be 0 to 4"),
    amount("quantity").saying("quantity must be greater than 0"),
    {"reason", MemberKind::Text, kTextAreaLimit},
};

}  // namespace kelvora::server
