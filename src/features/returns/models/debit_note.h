#pragma once

// The records of a purchase return: purchases found for it, the purchase with its lines, the line the
// user chooses quantities on, the debit note the server makes, and the request that asks for it.

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <QStringList>

#include <optional>
#include <vector>

namespace kelvora {

// The medicine id sent for a purchase line that names none.
inline const QString kZeroUuid = QStringLiteral("00000000-0000-0000-0000-000000000000");

struct PurchaseSearchItem {
    QString id;
    QString purchaseNumber;
    QString supplierName;
    double totalAmount = 0;
    QString paymentMode;
    QString status; // the payment status
    double amountRemaining = 0;
    QDateTime purchaseDate;

    static PurchaseSearchItem fromJson(const json& object);
};

struct PurchaseItemDetail {
    QString id;
    std::optional<QString> medicineId;
    QString itemName; // itemName, else medicineName
    double quantity = 0;
    double freeQuantity = 0;
    double returnedQuantity = 0;
    double returnedFreeQuantity = 0;
    double unitCost = 0;
    double gstPercent = 0;
    QString unit = QStringLiteral("Strip");
    std::optional<QString> batchNumber;
    std::optional<QDateTime> expiryDate;

    static PurchaseItemDetail fromJson(const json& object);
};

struct PurchaseDetail {
    QString id;
    QString purchaseNumber;
    QString supplierName;
    double totalAmount = 0;
    QDateTime purchaseDate;
    std::vector<PurchaseItemDetail> items;

    // Throws JsonKindError when `items` is neither absent, null nor a list of objects.
    static PurchaseDetail fromJson(const json& object);
};

// A purchase line that can still go back to the supplier.
struct ReturnablePurchaseItem {
    QString purchaseItemId;
    QString medicineId; // kZeroUuid when the line names no medicine
    QString itemName;
    double maxQuantity = 0;
    double maxFreeQuantity = 0;
    double unitCost = 0;
    double gstPercent = 0;
    QString unit;
    std::optional<QString> batchNumber;
    std::optional<QDateTime> expiryDate;
    double quantityToReturn = 0;
    double freeQuantityToReturn = 0;

    static ReturnablePurchaseItem fromLine(const PurchaseItemDetail& line);
    bool isChosen() const { return quantityToReturn > 0 || freeQuantityToReturn > 0; }
};

struct DebitNoteResponse {
    QString id;
    QString debitNoteNumber;
    std::optional<QString> reason;
    double debitAmount = 0;
    double gstDebit = 0;
    bool isFullReturn = false; // only the boolean true
    QString originalPurchaseNumber;
    QString supplierName;
    QDateTime createdAt;

    static DebitNoteResponse fromJson(const json& object);
};

struct DebitNoteItemRequest {
    QString purchaseItemId; // left out of the body when empty
    QString medicineId;
    double quantityToReturn = 0;
    double freeQuantityToReturn = 0;
};

struct CreateDebitNoteRequest {
    QString originalPurchaseId;
    QString reason;
    std::vector<DebitNoteItemRequest> items; // empty: everything still returnable

    json toJson() const;
};

// The lines of `purchase` that can still go back, in purchase order.
std::vector<ReturnablePurchaseItem> returnablePurchaseItemsOf(const PurchaseDetail& purchase);

// The reasons offered for a purchase return, the first being the default.
const QStringList& debitNoteReasons();

} // namespace kelvora
