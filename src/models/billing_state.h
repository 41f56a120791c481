#pragma once

// The whole state of one point of sale: the cart, the customer, payment, modes, totals of the last
// recalculation, and the invoice being edited. An immutable value: withChanges makes the changed copy.

#include "core/clock.h"
#include "core/json_readers.h"
#include "models/billing_item_dto.h"
#include "models/customer.h"

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace kelvora {

// Checkout refused a credit sale: what the credit-limit dialog shows.
struct CreditLimitRefusal {
    QString customerName;
    double creditLimit = 0;
    double outstanding = 0;
    double unpaid = 0;
    bool operator==(const CreditLimitRefusal&) const = default;
};

// Base units of one medicine that the invoice being edited held when it was loaded.
struct OriginalQuantity {
    QString medicineId;
    double baseQuantity = 0;
    bool operator==(const OriginalQuantity&) const = default;
};

struct BillingState {
    std::vector<BillingItemDto> cart; // newest first
    std::optional<Customer> selectedCustomer{};
    QString paymentMode = QStringLiteral("Cash");
    double discountPercent = 0;
    double amountReceived = 0;
    bool isWholesale = false;
    bool excludeFromGst = false;
    bool isZeroGst = false;
    QDateTime invoiceDate = Clock::now();
    // The user back-dated the invoice, or it is an edit of one that has its date: invoiceDate is sent
    // as it stands. Otherwise the sale is dated when it is checked out, not when its screen was opened
    // or the previous bill finished.
    bool invoiceDateChosen = false;
    bool isLoading = false;
    std::optional<QString> error{};
    double subTotal = 0;
    double gstTotal = 0;
    double grandTotal = 0;
    double totalCost = 0;
    double totalProfit = 0;
    bool isLossMaking = false;
    QStringList prescriptionIds;
    std::optional<QString> customInvoiceNumber{};
    std::optional<QString> editingInvoiceId{};
    std::optional<QString> focusedItemId{};

    // Set together with `error` when checkout refused a credit sale; cleared with the error.
    std::optional<CreditLimitRefusal> creditLimitRefusal{};
    // The invoice of an edit could not be loaded: checkout refuses until a new state starts, so the
    // half-loaded page never turns into a new sale.
    bool editLoadFailed = false;
    // Per medicine, in invoice order: what the edited invoice held, so that lines removed during the edit
    // give their stock back.
    std::vector<OriginalQuantity> originalQuantities;

    // No error, and so no credit-limit refusal either.
    void clearError()
    {
        error.reset();
        creditLimitRefusal.reset();
    }

    // A cart line by id, or nullptr.
    const BillingItemDto* line(const QString& id) const;
    bool isEditing() const { return editingInvoiceId.has_value(); }
    // The date the invoice gets if it is checked out now (what the header shows).
    QDateTime effectiveInvoiceDate() const { return invoiceDateChosen ? invoiceDate : Clock::now(); }
};

// A percentage as the state holder keeps it: within 0 to 100 (anything not a number counts as 0).
double boundPercent(double percent);

} // namespace kelvora
