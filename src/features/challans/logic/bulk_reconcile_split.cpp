/*
 * Merges challan lines by medicine name, then deals the supplier's bill rows back to the challans
 * those lines came from. The origins recorded during merging are the link: each names a challan
 * and the quantity it contributed, and those quantities become the weights of the split. The split
 * yields one list of JSON bill items per requested challan, and the total function prices such a
 * list from the same JSON fields.
 */
#include "features/challans/logic/bulk_reconcile_split.h"

#include <cmath>

namespace kelvora {

std::vector<AggregatedChallanItem> aggregateChallanLines(const std::vector<QString>& ids, const QHash<QString, ChallanDetail>& details)
{
    struct Sums {
        AggregatedChallanItem item;
        double priceTimesQty = 0, gstTimesQty = 0, discountTimesQty = 0;
    };
    // Sums are kept in a vector for first-seen order, and the hash stores indices because growth
    // of the vector would invalidate pointers.
    std::vector<Sums> merged;
    QHash<QString, size_t> byKey;
    for (const QString& id : ids) {
        const auto detail = details.constFind(id);
        if (detail == details.constEnd())
            continue;
        for (const ChallanItem& line : detail->items) {
            const QString key = line.medicineName.trimmed().toLower();
            auto at = byKey.constFind(key);
            if (at == byKey.constEnd()) {
                at = byKey.insert(key, merged.size());
                merged.push_back(Sums{AggregatedChallanItem{line.medicineName, line.medicineId, 0, 0, 0, 0, {}}});
            }
            // Taken only after the possible push_back above, which may move the elements.
            Sums& s = merged[*at];
            s.item.origins.push_back({id, line.quantity, line.unitPrice, line.gstPercent});
            s.item.totalQuantity += line.quantity;
            s.priceTimesQty += line.unitPrice * line.quantity;
            s.gstTimesQty += line.gstPercent * line.quantity;
            s.discountTimesQty += line.tradeDiscountPct * line.quantity;
        }
    }
    std::vector<AggregatedChallanItem> out;
    out.reserve(merged.size());
    for (Sums& s : merged) {
        const double q = s.item.totalQuantity;
        // Weighted by quantity: 10 units at 5.00 and 30 at 7.00 give (50 + 210) / 40 = 6.50. The
        // guard avoids dividing by zero.
        s.item.unitPrice = q > 0 ? s.priceTimesQty / q : 0;
        s.item.gstPercent = q > 0 ? s.gstTimesQty / q : 0;
        s.item.tradeDiscountPct = q > 0 ? s.discountTimesQty / q : 0;
        out.push_back(std::move(s.item));
    }
    return out;
}

std::vector<std::pair<QString, std::vector<json>>> splitBillOverChallans(
    const std::vector<QString>& ids, const std::vector<AggregatedChallanItem>& aggregated,
    const std::vector<std::shared_ptr<ReconcileComparisonItem>>& rows)
{
    std::vector<std::pair<QString, std::vector<json>>> out;
    QHash<QString, size_t> position;
    // A repeated id gets another entry in the result, but its position stays that of the first, so
    // items land only there.
    for (const QString& id : ids) {
        if (!position.contains(id))
            position.insert(id, out.size());
        out.emplace_back(id, std::vector<json>{});
    }
    // Returns null for a challan outside ids. The pointers stay valid because out gains no entries
    // after the loop above.
    const auto itemsOf = [&](const QString& id) -> std::vector<json>* {
        const auto at = position.constFind(id);
        return at == position.constEnd() ? nullptr : &out[*at].second;
    };
    // Points into aggregated rather than copying origins; when two merged lines share a
    // lower-cased name, the first is used.
    QHash<QString, const std::vector<ChallanItemOrigin>*> originsByName;
    for (const AggregatedChallanItem& item : aggregated)
        if (!originsByName.contains(item.medicineName.toLower()))
            originsByName.insert(item.medicineName.toLower(), &item.origins);

    for (const auto& rowPtr : rows) {
        const ReconcileComparisonItem& row = *rowPtr;
        if (row.status == ComparisonStatus::missing)
            continue;
        const auto found = originsByName.constFind(row.medicineName.toLower());
        if (found == originsByName.constEnd()) {
            if (!out.empty())
                out.front().second.push_back(row.toBillItemJson());
            continue;
        }
        // Origins of challans outside ids are left out before weighing, so the total covers only
        // challans that can receive a share.
        std::vector<const ChallanItemOrigin*> origins;
        for (const ChallanItemOrigin& origin : **found)
            if (itemsOf(origin.challanId))
                origins.push_back(&origin);
        if (origins.empty())
            continue;
        if (origins.size() == 1) {
            itemsOf(origins[0]->challanId)->push_back(row.toBillItemJson());
            continue;
        }
        double total = 0;
        for (const ChallanItemOrigin* origin : origins)
            total += origin->quantity;
        if (!(total > 0))
            continue;
        const json whole = row.toBillItemJson();
        double paidLeft = row.billQty;
        double freeLeft = row.billFreeQty;
        // Free units of a share that posts nothing go with the next share posted, or the last one: every
        // free unit of the bill is posted.
        double freeCarried = 0;
        // An index is kept beside the list because a pointer to the item itself could dangle once
        // the list grows.
        std::vector<json>* lastPostedIn = nullptr; // the list and place of the last share posted
        size_t lastPostedAt = 0;
        for (size_t k = 0; k < origins.size(); ++k) {
            double paid = paidLeft;
            double free = freeLeft;
            if (k + 1 < origins.size()) {
                // With 2 paid and 1 free over four equal origins, each paid part rounds from 0.5
                // to 1, so the cap at what is left gives 1, 1, 0 and the last takes 0. Free parts
                // round from 0.25 to 0, leaving the 1 to the last share.
                const double part = origins[k]->quantity / total;
                paid = std::min(std::round(row.billQty * part), std::max(paidLeft, 0.0));
                free = std::min(std::round(row.billFreeQty * part), std::max(freeLeft, 0.0));
                paidLeft -= paid;
                freeLeft -= free;
            }
            // A share without paid units adds no item of its own; its free units wait in
            // freeCarried.
            if (!(paid > 0)) {
                freeCarried += std::max(free, 0.0);
                continue;
            }
            json item = whole;
            item["quantity"] = paid;
            item["freeQuantity"] = std::max(free, 0.0) + freeCarried;
            freeCarried = 0;
            std::vector<json>* items = itemsOf(origins[k]->challanId);
            items->push_back(std::move(item));
            lastPostedIn = items;
            lastPostedAt = items->size() - 1;
        }
        if (freeCarried > 0) {
            if (lastPostedIn) {
                // Reached when the final shares had no paid units: in the 2 paid, 1 free case, the
                // free unit is added to the second share's item.
                json& last = (*lastPostedIn)[lastPostedAt];
                last["freeQuantity"] = last["freeQuantity"].get<double>() + freeCarried;
            } else {
                // No paid unit to share (a line of free units alone): they go to the first challan.
                json item = whole;
                item["quantity"] = 0.0;
                item["freeQuantity"] = freeCarried;
                itemsOf(origins[0]->challanId)->push_back(std::move(item));
            }
        }
    }
    return out;
}

double billItemsTotal(const std::vector<json>& items)
{
    double sum = 0;
    for (const json& item : items) {
        // Discount comes off before GST is added: 10 at 100 with 10% discount and 12% GST goes
        // 1000, 900, 1008.
        const double gross = readDouble(item, "quantity") * readDouble(item, "unitCost");
        const double net = gross - gross * readDouble(item, "tradeDiscountPct") / 100;
        sum += net + net * readDouble(item, "gstPercent") / 100;
    }
    return sum;
}

} // namespace kelvora
