/*
 * Sorts challans into reconciled ones and pending ones grouped by supplier, and writes a group's
 * summary line. Groups hold indices into the caller's vector, not copies, so the summary must be
 * given that same vector, in unchanged order.
 */
#include "features/challans/logic/incoming_challan_groups.h"

#include <QHash>

#include <algorithm>

namespace kelvora {

IncomingChallanGroups groupIncomingChallans(const std::vector<IncomingChallanListItem>& challans)
{
    IncomingChallanGroups out;
    QHash<QString, size_t> bySupplier;
    for (int i = 0; i < int(challans.size()); ++i) {
        const IncomingChallanListItem& c = challans[size_t(i)];
        if (c.reconciliationStatus != ReconciliationStatus::pending) {
            out.reconciled.push_back(i);
            continue;
        }
        // Supplier names are matched exactly, so a difference in case or spacing starts another
        // group.
        auto found = bySupplier.constFind(c.supplierName);
        size_t at;
        if (found == bySupplier.constEnd()) {
            at = out.pending.size();
            bySupplier.insert(c.supplierName, at);
            out.pending.push_back(SupplierChallanGroup{c.supplierName, {}, 0, 0});
        } else {
            at = *found;
        }
        SupplierChallanGroup& group = out.pending[at];
        group.challans.push_back(i);
        group.totalValue += c.totalValue;
        group.itemsCount += c.itemsCount;
    }
    // Largest groups come first, and the stable sort keeps equal ones in first-seen order. It must
    // follow the loop, because bySupplier's positions no longer hold once groups move.
    std::stable_sort(out.pending.begin(), out.pending.end(),
                     [](const SupplierChallanGroup& a, const SupplierChallanGroup& b) { return a.challans.size() > b.challans.size(); });
    return out;
}

QString supplierGroupLine(const SupplierChallanGroup& group, const std::vector<IncomingChallanListItem>& challans)
{
    const size_t n = group.challans.size();
    QDateTime first;
    QDateTime last;
    for (int i : group.challans) {
        const QDateTime day = challans[size_t(i)].challanDate.toLocalTime();
        // The validity test lets the first date seed the range.
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    const QString format = QStringLiteral("dd MMM");
    QString range = first.toString(format);
    // One challan reads "1 challan • 05 Mar"; two read "2 challans • 03 Mar – 09 Mar".
    if (n != 1)
        range += QStringLiteral(" – ") + last.toString(format);
    return QStringLiteral("%1 challan%2 • %3").arg(n).arg(n > 1 ? QStringLiteral("s") : QString(), range);
}

} // namespace kelvora
