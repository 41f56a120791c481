#pragma once

// The purchase being entered or edited: its header, its lines, the pick lists the form offers, and the
// flags and messages the entry screen shows. A plain value: the holder replaces it whole on every change.
// The lines are shared objects (editors change them in place, then the holder publishes the list again),
// so the totals are read from the lines at the time they are asked for; each line keeps its own figures
// until one of its inputs changes.

#include "models/ocr_invoice.h"
#include "models/purchase.h"
#include "models/supplier.h"
#include "services/purchase_service.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

namespace purchase_form {

inline const QString kCash = QStringLiteral("Cash");
// A form never holds more lines than this.
inline constexpr int kMaxLines = 500;
// Days from now to the due date of a new form, and of a mode other than cash chosen without one.
inline constexpr int kDueDays = 30;

} // namespace purchase_form

// The figures of the totals panel, over every line of the form, sent or not (plain sums, not rounded).
struct PurchaseFormTotals {
    double subTotal = 0;           // after both discounts, before GST
    double totalTradeDiscount = 0; // gross × trade % / 100
    double totalSaleDiscount = 0;  // after the trade discount × sale % / 100
    double totalGst = 0;
    double grandTotal = 0;
};

struct PurchaseFormState {
    std::optional<QString> purchaseId; // the stored purchase being edited; none for a new one
    QString documentType = kFinalBill;
    std::optional<Supplier> supplier;
    QString invoiceReference; // the supplier's bill or challan number
    QDateTime purchaseDate;
    std::optional<QDateTime> dueDate;
    QString paymentMode = purchase_form::kCash;
    double amountPaid = 0;
    QString notes;
    PurchaseLines items{blankPurchaseLine()}; // in display order; never empty
    bool isSubmitting = false;
    bool isScanning = false;
    double scanProgress = 0; // 0 to 1
    QString scanStage;
    double scanConfidence = 0;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
    std::vector<Supplier> suppliers;
    std::vector<CategoryItem> categories;
    std::vector<ManufacturerItem> manufacturers;
    bool isLoadingMasterData = false;
    // The stored purchase whose record is on its way for editing: meanwhile the form is a blank one that
    // cannot be saved, never the form shown before.
    std::optional<QString> loadingPurchaseId;
    int pendingOcrCount = 0;
    std::optional<OcrInvoiceData> lastOcrResult; // the last recognised bill, until its lines are applied

    // A new purchase: dated now, due in 30 days, cash, one blank line.
    static PurchaseFormState initial();

    PurchaseFormTotals totals() const;
    double subTotal() const { return totals().subTotal; }
    double totalTradeDiscount() const { return totals().totalTradeDiscount; }
    double totalSaleDiscount() const { return totals().totalSaleDiscount; }
    double totalGst() const { return totals().totalGst; }
    double grandTotal() const { return totals().grandTotal; }
    double amountRemaining() const { return grandTotal() - amountPaid; }

    // The lines that go into the request.
    int validItemCount() const;
    // The total of the lines that go into the request: what a cash purchase pays.
    double sentLinesTotal() const;
    // What the save sends as paid: in cash the total of the lines sent (the lines left out are not
    // bought), otherwise the amount entered.
    double amountToSend() const;
    // No purchase being loaded, a supplier, a line to send, no save under way, and no more held as paid than
    // the grand total (in cash too, where the save sends the total of the lines sent).
    bool canSubmit() const;
};

} // namespace kelvora
