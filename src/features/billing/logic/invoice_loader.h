#pragma once

// Reading a past invoice (a server invoice, or the payload or display map of a queued sale) back into
// the point of sale for editing. The invoice's own keys are read here; what the local inventory adds to
// each line (stock ceiling, units of sale) is applied by completeLine.

#include "models/billing_state.h"

namespace kelvora::invoice_load {

// The invoice-level fields. Throws std::runtime_error when a numeric key holds something else.
struct InvoiceHeader {
    std::optional<QString> editingInvoiceId;
    std::optional<QString> customInvoiceNumber;
    std::optional<Customer> selectedCustomer;
    QString paymentMode = QStringLiteral("Cash");
    double discountPercent = 0;
    double amountReceived = 0;
    bool isWholesale = false;
    bool excludeFromGst = false;
    bool isZeroGst = false;
    std::optional<QDateTime> invoiceDate;
    QStringList prescriptionIds;
};
InvoiceHeader readHeader(const json& invoice);

// One line as the invoice gives it, before the inventory look-up. Throws like readHeader.
struct LineDraft {
    BillingItemDto line;
    std::optional<QString> medicineId; // drugId, else medicineId
};
LineDraft readLine(const json& item, bool isWholesale);

// What the local inventory says about a line's medicine.
struct InventoryMatch {
    bool found = false;
    double stock = 999;
    std::optional<QString> unitOptions;
    QString rowId;
};
// The match among the rows of a search by the line's name: by id when the line has one, else by name.
InventoryMatch matchRow(const LineDraft& draft, const QList<QVariantMap>& rows);

// Units of sale, the original base quantity and the stock ceiling applied to the line.
BillingItemDto completeLine(BillingItemDto line, double stock, const std::optional<QString>& unitOptions);

// The original base quantities of the loaded lines, summed per medicine in order.
std::vector<OriginalQuantity> originalQuantities(const std::vector<BillingItemDto>& lines);

} // namespace kelvora::invoice_load
