#pragma once

// The ledgers of a customer, a supplier and a category or manufacturer, as the server sends them.
//
// Reading: a number member may be any JSON number (absent or null 0); a text member must be text
// (absent or null empty, or none where optional); a date must be text (absent or null none) and a text
// that is no date reads as none. A member of another kind ("120" where a number belongs) fails the whole
// reply. A date with a zone is that instant; the pages show the day the machine's calendar gives it.

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

struct CustomerLedgerItem {
    QString medicineName;
    double qtyBought = 0;
    std::optional<QString> invoiceNumber;
    std::optional<QDateTime> invoiceDate;

    static CustomerLedgerItem fromJson(const json& j);
};

struct CustomerLedgerResponse {
    double totalSpent = 0;
    double totalPaid = 0;
    double pendingDues = 0;
    std::vector<CustomerLedgerItem> items;

    static CustomerLedgerResponse fromJson(const json& j);
};

struct SupplierLedgerItem {
    QString medicineName;
    std::optional<QString> genericName;
    double qtyPurchased = 0;
    double freeQtyPurchased = 0;
    double currentStock = 0;
    double paidStock = 0;
    double freeStock = 0;
    double purchaseValue = 0;
    double currentStockValue = 0;
    double salesValue = 0;
    std::optional<QString> purchaseNumber;
    std::optional<QDateTime> purchaseDate;

    static SupplierLedgerItem fromJson(const json& j);
    // Less than a fifth of what the bill brought in (paid and free) is left.
    bool isLowStock() const { return currentStock < 0.2 * (qtyPurchased + freeQtyPurchased); }
};

struct SupplierLedgerResponse {
    double totalPurchases = 0;
    double totalPaid = 0;
    double totalRemaining = 0;
    double totalCurrentStockValue = 0;
    std::vector<SupplierLedgerItem> items;

    static SupplierLedgerResponse fromJson(const json& j);
};

struct MasterDataLedgerItem {
    std::optional<QDateTime> date;
    QString type; // "Purchase" inward; anything else a sale
    QString number;
    QString medicineName;
    double qtyIn = 0;
    double qtyOut = 0;
    double currentStock = 0;
    double value = 0;

    static MasterDataLedgerItem fromJson(const json& j);
};

struct MasterDataLedgerResponse {
    double totalPurchaseValue = 0;
    double totalSalesValue = 0;
    std::vector<MasterDataLedgerItem> items;

    static MasterDataLedgerResponse fromJson(const json& j);
};

// A real with exactly one decimal, halves up (12 -> "12.0", 0.25 -> "0.3").
QString oneDecimal(double value);

} // namespace kelvora
