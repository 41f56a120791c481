#include "services/local_db/invoice_queue.h"

#include "core/calc_engine/invoice_calculator.h"
#include "core/number_text.h"

namespace kelvora::localdb {

double listedTotal(json& invoice)
{
    json* items = invoice.contains("items") ? &invoice["items"] : nullptr;
    if (!items || !items->is_array())
        return 0.0;
    // Lines that already carry their total keep it; the others are computed as the counter did, with
    // line, trade, scheme and flat discounts (the bill discount lives in the lines' percents).
    std::vector<json> lines;
    std::vector<json*> targets;
    double carried = 0.0;
    for (json& item : *items) {
        if (!item.is_object())
            continue;
        if (item.contains("totalPrice")) {
            carried += item["totalPrice"].is_null() ? 0.0 : readDouble(item, "totalPrice");
            continue;
        }
        lines.push_back(item);
        targets.push_back(&item);
    }
    if (lines.empty())
        return carried;
    const InvoiceTotalsResult totals = InvoiceCalculator::computeFromMap(invoice, lines);
    for (size_t i = 0; i < targets.size() && i < totals.items.size(); ++i)
        (*targets[i])["totalPrice"] = totals.items[i].total;
    return roundTo2(carried + totals.grandTotal);
}

} // namespace kelvora::localdb
