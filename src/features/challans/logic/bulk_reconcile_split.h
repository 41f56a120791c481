#pragma once

// Reconciling a supplier's challans together: their lines merged by name, and the bill shared back out
// over the challans each merged line came from, so that each challan's reconcile request carries its part.

#include "features/challans/logic/reconcile_comparison.h"
#include "features/challans/models/challan_models.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// One challan line that went into a merged line.
struct ChallanItemOrigin {
    QString challanId;
    double quantity = 0;
    double unitPrice = 0;
    double gstPercent = 0;
};

// One medicine across the chosen challans: rates are quantity-weighted means (0 when there is no quantity).
struct AggregatedChallanItem {
    QString medicineName; // as spelt on the first line met
    std::optional<QString> medicineId;
    double totalQuantity = 0;
    double unitPrice = 0;
    double gstPercent = 0;
    double tradeDiscountPct = 0;
    std::vector<ChallanItemOrigin> origins; // in the order met

    ChallanLineForMatching asChallanLine() const { return {medicineName, totalQuantity, unitPrice, gstPercent, tradeDiscountPct}; }
};

// The lines of the challans `ids` (in that order; an id without a detail is skipped) merged by name,
// trimmed and lower-cased, in the order the names first appear.
std::vector<AggregatedChallanItem> aggregateChallanLines(const std::vector<QString>& ids, const QHash<QString, ChallanDetail>& details);

// Each challan's bill items, for the challans `ids` in order. A missing row goes nowhere; a row of a name
// no merged line bears goes whole to the first challan; a row of one origin goes whole to it; a row of
// several is shared by their quantities: each share but the last rounded (halves away from zero) and
// held to what is left, paid and free alike, the last taking what is left, so the shares add up to the
// bill's quantities.
std::vector<std::pair<QString, std::vector<json>>> splitBillOverChallans(
    const std::vector<QString>& ids, const std::vector<AggregatedChallanItem>& aggregated,
    const std::vector<std::shared_ptr<ReconcileComparisonItem>>& rows);

// What a challan's bill items come to: each item's quantity x cost less its trade discount, plus GST.
double billItemsTotal(const std::vector<json>& items);

} // namespace kelvora
