#pragma once

// The records in which delivery challans travel between the client and the server: the full challan
// (outgoing and incoming alike), its stored lines, the rows of the two lists, the answer to a
// reconciliation, and the editable line of the outgoing challan form.
//
// Reading is lenient: an absent or null member takes the default named beside it; ids are taken in their
// text form whatever their JSON kind (42 reads "42"); numbers are reals; a date that does not read is
// "now" for challanDate and createdAt and absent for the others.

#include "core/calc_engine/tax_engine.h"
#include "core/json_readers.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

namespace challan_dates {

// ISO 8601 date or date-time: with a zone ("Z" or an offset) the moment as UTC, without one as local time.
std::optional<QDateTime> read(const json& object, std::string_view key);
// Milliseconds always (microseconds are not kept by QDateTime), "Z" only for a UTC moment; an invalid
// moment is null.
json write(const QDateTime& moment);
json write(const std::optional<QDateTime>& moment);

} // namespace challan_dates

struct ChallanItem {
    std::optional<QString> medicineId;
    QString medicineName;
    std::optional<QString> hsnCode;
    std::optional<QString> packSize;
    std::optional<QString> batchNumber;
    std::optional<QString> expiryDate; // as the server sent it; never parsed
    double quantity = 0;
    double freeQuantity = 0;
    QString unit = QStringLiteral("Strip");
    double unitPrice = 0;
    double gstPercent = 0;
    double cgstAmount = 0;
    double sgstAmount = 0;
    double totalPrice = 0;
    double tradeDiscountPct = 0;
    double mrpPrice = 0;

    static ChallanItem fromJson(const json& object);
    json toJson() const;
};

enum class ReconciliationStatus { pending, matched, discrepancy };

// "matched" and "discrepancy" in any letter case; anything else, absent included, is pending.
ReconciliationStatus reconciliationStatusFromString(const std::optional<QString>& text);
QString reconciliationLabel(ReconciliationStatus status);

struct ChallanDetail {
    QString id;
    QString challanNumber;
    QDateTime challanDate;
    QString recipientName;
    std::optional<QString> recipientGstin;
    std::optional<QString> recipientAddress;
    std::optional<QString> recipientState;
    std::optional<QString> recipientStateCode;
    std::optional<QString> recipientPhone;
    std::optional<QString> transportMode;
    std::optional<QString> vehicleNumber;
    std::optional<QString> transporterId;
    std::optional<QString> transporterName;
    QString reasonForTransport = QStringLiteral("Supply");
    std::optional<QString> otherReason;
    std::optional<QString> notes;
    double subTotal = 0;
    double gstAmount = 0;
    double totalValue = 0;
    QString status = QStringLiteral("Active");
    std::vector<ChallanItem> items;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    QString challanType = QStringLiteral("Outgoing");
    std::optional<QString> supplierId;
    std::optional<QString> supplierName; // the recipient's name when the reply has none
    QString reconciliationStatus = QStringLiteral("Pending");
    std::optional<QString> billNumber;
    std::optional<double> billTotal;
    std::optional<QDateTime> reconciledAt;
    std::optional<QString> linkedPurchaseId;

    bool isActive() const;
    bool isIncoming() const;
    bool isReconciled() const;

    // Throws JsonKindError when `items` is present and not a list of objects.
    static ChallanDetail fromJson(const json& object);
    // All 31 keys in the order above; absent optional values as null.
    json toJson() const;
};

struct ChallanListItem {
    QString id;
    QString challanNumber;
    QDateTime challanDate;
    QString recipientName;
    QString reasonForTransport = QStringLiteral("Supply");
    double totalValue = 0;
    QString status = QStringLiteral("Active");

    // Teal on light teal while active, red on light red otherwise.
    QColor statusColor() const;
    QColor statusBgColor() const;

    static ChallanListItem fromJson(const json& object);
};

struct IncomingChallanListItem {
    QString id;
    QString challanNumber;
    QDateTime challanDate;
    QString supplierName;
    double totalValue = 0;
    int itemsCount = 0;
    ReconciliationStatus reconciliationStatus = ReconciliationStatus::pending;
    std::optional<QString> billNumber;
    std::optional<double> billTotal;
    std::optional<QDateTime> reconciledAt;

    static IncomingChallanListItem fromJson(const json& object);
};

struct ReconcileResponse {
    std::optional<QString> purchaseNumber; // the purchase bill the reconciliation made

    static ReconcileResponse fromJson(const json& object);
};

// One editable line of the outgoing challan form; its money is computed on each read.
struct ChallanFormItem {
    std::optional<QString> medicineId; // null for a typed line
    QString medicineName;
    std::optional<QString> hsnCode;
    std::optional<QString> batchNumber;
    std::optional<QString> expiryDate;
    double quantity = 0;
    double freeQuantity = 0;
    QString unit = QStringLiteral("Strip");
    double unitPrice = 0;
    double gstPercent = 0;
    double mrpPrice = 0;
    double tradeDiscountPct = 0;

    double discountAmount() const { return unitPrice * quantity * tradeDiscountPct / 100; }
    // The line's figures as the counter works a bill's line, and as the server stores them: the value
    // after the discount to the paisa, its GST to the paisa on that value (CGST and SGST adding up to
    // it), the total their sum.
    TaxResult figures() const;
    double taxableValue() const { return figures().taxable; }
    double gstAmount() const { return figures().gst; }
    double cgst() const { return figures().cgst; }
    double sgst() const { return figures().sgst; }
    double totalPrice() const { return figures().total; }
    bool isValid() const { return !medicineName.isEmpty() && quantity > 0 && unitPrice > 0; }

    // The request form of the line: twelve keys, no totals (the server computes them).
    json toJson() const;

    bool operator==(const ChallanFormItem&) const = default;
};

} // namespace kelvora
