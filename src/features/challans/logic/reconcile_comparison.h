#pragma once

// A challan line set beside the supplier's bill line for the same medicine: the row's money and stock
// figures, its status, the bill item it puts into the reconcile request, and the pairing of challan lines
// with recognised bill lines by name. Used by both reconciliations and their screens.

#include "core/json_readers.h"
#include "models/ocr_invoice.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

enum class ComparisonStatus { match, mismatch, missing, newItem };

QString comparisonLabel(ComparisonStatus status);

struct ReconcileComparisonItem {
    QString medicineName; // the challan line's name; the bill's for a new row
    double challanQty = 0;
    double challanRate = 0;
    double challanGstPct = 0;
    double challanDiscountPct = 0;
    double billQty = 0;
    double billRate = 0;
    double billFreeQty = 0;
    double billMrp = 0;
    double billGstPct = 0;
    double billDiscountPct = 0;
    double billSaleDiscountPct = 0;
    QString billBatchNumber;
    QString billHsnCode;
    bool isEditing = false;
    ComparisonStatus status = ComparisonStatus::match;

    double challanAmount() const;
    // The trade and then the sale discount, each on what the one before left; then GST.
    double billAmount() const;
    double amountDiff() const { return billAmount() - challanAmount(); }
    double challanNetRate() const;
    double billNetRate() const;
    // Units the stock moves by: whole units, halves away from zero; free quantities do not count.
    int stockImpact() const;
    // Quantities equal and amounts within a rupee: match; no challan or no bill quantity: new or missing.
    void recalculateStatus();
    json toBillItemJson() const;
};

// One recognised bill line as the matching takes it: the ten keys, each present (0 or "" for none).
json billLineMap(const json& ocrItem);
json billLineMap(const OcrInvoiceItem& item);

// What one recognition reply brings to a comparison: its lines as bill line maps, in order, and the
// bill's number, grand total and confidence. None when the reply holds no bill or a bill without lines.
struct RecognisedBill {
    std::vector<json> lines;
    std::optional<QString> number;
    std::optional<double> grandTotal;
    double confidence = 0;
};
std::optional<RecognisedBill> recognisedBill(const OcrExtractResponse& reply);

// Sets the bill value named by `key` ("billQty", "billRate", "billFreeQty", "billMrp", "billGstPct",
// "billDiscountPct", "billSaleDiscountPct" as a number; "billBatchNumber", "billHsnCode" as a text; any
// other key sets nothing), then works the status out again.
void setBillValue(ReconcileComparisonItem& row, const QString& key, const QVariant& value);

// The bill's header as the user settles it before a reconciliation.
struct BillHeader {
    QString billNumber;
    std::optional<QDateTime> billDate;
    QString paymentMode = QStringLiteral("Cash"); // "Cash", "Online" or "Credit"
    std::optional<QDateTime> dueDate;             // sent only for "Credit"
};

// A challan's reconcile request: the header, the bill total and the bill items. A bill date not picked
// is `nowUtc`; a credit bill without a due date is due 30 days after `nowUtc`; any other mode sends a
// null due date. Dates go as UTC text with milliseconds.
json reconcileRequestBody(const BillHeader& bill, double billTotal, json items, const QDateTime& nowUtc);

// A challan line as the matching reads it.
struct ChallanLineForMatching {
    QString medicineName;
    double quantity = 0;
    double unitPrice = 0;
    double gstPercent = 0;
    double tradeDiscountPct = 0;
};

// Length of the longest common subsequence of two texts, as UTF-16 code units.
int longestCommonSubsequence(const QString& a, const QString& b);

// One row per challan line in challan order, then a new row for each bill line no challan line took, in
// bill order. A bill line of exactly the challan line's name (any letter case) is taken first; the
// others pair by the longest common subsequence of the lower-cased names, at least half the shorter name.
std::vector<std::shared_ptr<ReconcileComparisonItem>> buildComparison(const std::vector<ChallanLineForMatching>& challan,
                                                                      const std::vector<json>& billLines);

} // namespace kelvora
