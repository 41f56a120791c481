/*
 * Pairs a challan's lines with the recognised lines of the supplier's bill, judges each pair and
 * builds the reconcile request. Both forms of recognised line are first brought to one map shape
 * by billLineMap, which buildComparison matches by name and copies into rows. From then on the row
 * holds the state: setBillValue changes one bill value and refreshes the status, which stockImpact
 * relies on. For the request, toBillItemJson writes a row's bill side and reconcileRequestBody
 * puts the header around the items it is given.
 */
#include "features/challans/logic/reconcile_comparison.h"

#include "core/date_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace kelvora {

namespace {

int roundHalfAway(double x)
{
    // 2.5 gives 3 and -2.5 gives -3, so an excess and a shortfall of the same size move the stock
    // equally.
    return int(std::round(x)); // std::round takes halves away from zero
}

// A number of a recognised line: a JSON number, or text that reads as one; none otherwise.
std::optional<double> ocrNumber(const json& item, std::string_view key)
{
    if (!item.is_object())
        return std::nullopt;
    const auto found = item.find(std::string(key));
    if (found == item.end())
        return std::nullopt;
    if (found->is_number())
        return found->get<double>();
    if (found->is_string())
        return realFromText(found->get<std::string>());
    // Null, a boolean, a list or an object under the key counts as no number, and billLineMap then
    // writes 0.
    return std::nullopt;
}

QString ocrText(const json& item, std::string_view key)
{
    return readOptString(item, key).value_or(QString());
}

void takeBillValues(ReconcileComparisonItem& row, const json& map, bool withSaleDiscount)
{
    // These keys are the ones billLineMap writes; a key renamed there has to be renamed here too.
    row.billQty = readDouble(map, "quantity");
    row.billRate = readDouble(map, "rate");
    row.billFreeQty = readDouble(map, "freeQuantity");
    row.billMrp = readDouble(map, "mrpPrice");
    row.billGstPct = readDouble(map, "gstPercent");
    row.billDiscountPct = readDouble(map, "tradeDiscountPct");
    // buildComparison asks for the sale discount only for paired rows; a new row starts with 0, so
    // its amount carries the trade discount alone.
    row.billSaleDiscountPct = withSaleDiscount ? readDouble(map, "saleDiscountPct") : 0;
    row.billBatchNumber = readOptString(map, "batchNumber").value_or(QString());
    row.billHsnCode = readOptString(map, "hsnCode").value_or(QString());
}

} // namespace

QString comparisonLabel(ComparisonStatus status)
{
    switch (status) {
    case ComparisonStatus::match:
        return QStringLiteral("Match");
    case ComparisonStatus::mismatch:
        return QStringLiteral("Mismatch");
    case ComparisonStatus::missing:
        return QStringLiteral("Missing");
    case ComparisonStatus::newItem:
        return QStringLiteral("New");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

double ReconcileComparisonItem::challanAmount() const
{
    // GST is added to what the discount leaves: 10 at 100 with 10 % off and 12 % GST goes 1000,
    // 900, 1008.
    double a = challanQty * challanRate;
    a -= a * challanDiscountPct / 100;
    return a + a * challanGstPct / 100;
}

double ReconcileComparisonItem::billAmount() const
{
    // The discounts follow one another and are not summed: 10 at 100 with 10 % and then 5 % off
    // goes 1000, 900, 855, where a single 15 % would leave 850. With 12 % GST the amount is
    // 957.60.
    double b = billQty * billRate;
    b -= b * billDiscountPct / 100;
    b -= b * billSaleDiscountPct / 100;
    return b + b * billGstPct / 100;
}

double ReconcileComparisonItem::challanNetRate() const
{
    // Written as a negation so that a quantity that is no number returns 0 as well, along with
    // zero and negative ones, before the division below.
    if (!(challanQty > 0))
        return 0;
    const double gross = challanQty * challanRate;
    return (gross - gross * challanDiscountPct / 100) / challanQty;
}

double ReconcileComparisonItem::billNetRate() const
{
    if (!(billQty > 0))
        return 0;
    // The rate per billed unit after both discounts and before GST; free units do not lower it. 10
    // at 100 with 10 % and 5 % off gives 855 / 10 = 85.5.
    double b = billQty * billRate;
    b -= b * billDiscountPct / 100;
    b -= b * billSaleDiscountPct / 100;
    return b / billQty;
}

int ReconcileComparisonItem::stockImpact() const
{
    // Goes by the stored status, so recalculateStatus must have run after the last change of a
    // quantity. A bill of 12 against a challan of 10 gives 2; a missing line of 10 gives -10.
    switch (status) {
    case ComparisonStatus::match:
        return 0;
    case ComparisonStatus::mismatch:
        return roundHalfAway(billQty - challanQty);
    case ComparisonStatus::missing:
        return -roundHalfAway(challanQty);
    case ComparisonStatus::newItem:
        return roundHalfAway(billQty);
    }
    return 0;
}

void ReconcileComparisonItem::recalculateStatus()
{
    // The one-sided cases come first, because a small line could otherwise pass the amount test.
    // The rupee of tolerance absorbs rounding in the bill: with equal quantities, 1008.00 against
    // 1008.90 is a match and against 1009.10 a mismatch. Quantities have no tolerance.
    if (challanQty == 0 && billQty > 0)
        status = ComparisonStatus::newItem;
    else if (billQty == 0 && challanQty > 0)
        status = ComparisonStatus::missing;
    else if (std::abs(amountDiff()) <= 1.0 && billQty - challanQty == 0)
        status = ComparisonStatus::match;
    else
        status = ComparisonStatus::mismatch; // a value that is no number lands here too
}

json ReconcileComparisonItem::toBillItemJson() const
{
    // The cost is the rate before any discount, with the trade discount beside it. The row carries
    // no unit, so "Strip" is written for every item.
    return json{{"itemName", ss(medicineName)},     {"quantity", billQty},           {"freeQuantity", billFreeQty},
                {"unitCost", billRate},             {"unit", "Strip"},               {"gstPercent", billGstPct},
                {"tradeDiscountPct", billDiscountPct}, {"batchNumber", ss(billBatchNumber)}, {"mrpPrice", billMrp},
                {"hsnCode", ss(billHsnCode)}};
}

json billLineMap(const json& item)
{
    // The keys change on the way from the recognised line to the map: "free_qty" becomes
    // "freeQuantity" and "scheme_discount_pct" becomes "saleDiscountPct".
    return json{{"medicineName", ss(ocrText(item, "medicine_name"))},
                {"quantity", ocrNumber(item, "quantity").value_or(0)},
                {"rate", ocrNumber(item, "rate").value_or(0)},
                {"freeQuantity", ocrNumber(item, "free_qty").value_or(0)},
                {"mrpPrice", ocrNumber(item, "mrp").value_or(0)},
                {"gstPercent", ocrNumber(item, "gst_pct").value_or(0)},
                {"tradeDiscountPct", ocrNumber(item, "discount_pct").value_or(0)},
                {"saleDiscountPct", ocrNumber(item, "scheme_discount_pct").value_or(0)},
                {"batchNumber", ss(ocrText(item, "batch_no"))},
                {"hsnCode", ss(ocrText(item, "hsn_code"))}};
}

json billLineMap(const OcrInvoiceItem& item)
{
    // Has to produce the same keys as the overload above, since the matching cannot tell which of
    // the two built a line.
    return json{{"medicineName", ss(item.medicineName.value_or(QString()))},
                {"quantity", item.quantity.value_or(0)},
                {"rate", item.rate.value_or(0)},
                {"freeQuantity", item.freeQty.value_or(0)},
                {"mrpPrice", item.mrp.value_or(0)},
                {"gstPercent", item.gstPct.value_or(0)},
                {"tradeDiscountPct", item.discountPct.value_or(0)},
                {"saleDiscountPct", item.schemeDiscountPct.value_or(0)},
                {"batchNumber", ss(item.batchNo.value_or(QString()))},
                {"hsnCode", ss(item.hsnCode.value_or(QString()))}};
}

std::optional<RecognisedBill> recognisedBill(const OcrExtractResponse& reply)
{
    if (!reply.invoiceData || reply.invoiceData->items.empty())
        return std::nullopt;
    RecognisedBill bill;
    bill.lines.reserve(reply.invoiceData->items.size());
    for (const OcrInvoiceItem& item : reply.invoiceData->items)
        bill.lines.push_back(billLineMap(item));
    bill.number = reply.invoiceData->invoiceNumber;
    bill.grandTotal = reply.invoiceData->grandTotal;
    bill.confidence = reply.confidence;
    return bill;
}

void setBillValue(ReconcileComparisonItem& row, const QString& key, const QVariant& value)
{
    // Each key is tied to a pointer to the row's member, so another numeric bill value needs only
    // an entry here. A value that does not convert to a number sets 0.
    static const std::pair<const char*, double ReconcileComparisonItem::*> numbers[] = {
        {"billQty", &ReconcileComparisonItem::billQty},
        {"billRate", &ReconcileComparisonItem::billRate},
        {"billFreeQty", &ReconcileComparisonItem::billFreeQty},
        {"billMrp", &ReconcileComparisonItem::billMrp},
        {"billGstPct", &ReconcileComparisonItem::billGstPct},
        {"billDiscountPct", &ReconcileComparisonItem::billDiscountPct},
        {"billSaleDiscountPct", &ReconcileComparisonItem::billSaleDiscountPct},
    };
    for (const auto& [name, field] : numbers)
        if (key == QLatin1String(name))
            row.*field = value.toDouble();
    if (key == QLatin1String("billBatchNumber"))
        row.billBatchNumber = value.toString();
    else if (key == QLatin1String("billHsnCode"))
        row.billHsnCode = value.toString();
    row.recalculateStatus();
}

json reconcileRequestBody(const BillHeader& bill, double billTotal, json items, const QDateTime& nowUtc)
{
    // An exact, case-sensitive comparison: only "Credit" spelled this way gets a due date.
    const bool credit = bill.paymentMode == QLatin1String("Credit");
    json due = nullptr;
    if (credit)
        due = ss(isoUtcText(bill.dueDate.value_or(nowUtc.addDays(30))));
    return json{{"billNumber", ss(bill.billNumber)},
                {"billTotal", billTotal},
                {"billDate", ss(isoUtcText(bill.billDate.value_or(nowUtc)))},
                {"paymentMode", ss(bill.paymentMode)},
                {"dueDate", std::move(due)},
                {"items", std::move(items)}};
}

namespace {

// The classic table, two rows long: for texts of any length.
int lcsByTable(const QString& longer, const QString& shorter)
{
    // previous[j] is the common length of the units of the longer text read so far and the first j
    // units of the shorter one. Entry 0 stands for an empty prefix and stays 0.
    const qsizetype n = shorter.size();
    std::vector<int> previous(size_t(n) + 1, 0);
    std::vector<int> current(size_t(n) + 1, 0);
    for (const QChar c : longer) {
        // Equal units extend the result for both prefixes without them; otherwise the better
        // result of leaving out one of the two units is kept.
        for (qsizetype j = 1; j <= n; ++j)
            current[size_t(j)] = c == shorter[j - 1] ? previous[size_t(j - 1)] + 1 : std::max(previous[size_t(j)], current[size_t(j - 1)]);
        // The finished row becomes previous, which is why the answer is read from there after the
        // loop.
        std::swap(previous, current);
        std::fill(current.begin(), current.end(), 0);
    }
    return previous[size_t(n)];
}

// The same length with the shorter text's positions as the bits of one word (at most 64 code units):
// V' = (V + (V & M)) | (V & ~M) for each code unit of the longer text, where M marks where the shorter
// text holds that unit; the zero bits of V count the common subsequence.
int lcsByBits(const QString& longer, const QString& shorter)
{
    const int m = int(shorter.size());
    // Shifting a 64-bit word by 64 is undefined in C++, so the full mask for 64 units is written
    // separately.
    const quint64 all = m == 64 ? ~quint64(0) : (quint64(1) << m) - 1;
    // Bit i of ascii[c] is set where the shorter text holds c at position i, which spares a scan
    // of it for each unit of the longer text.
    quint64 ascii[128] = {};
    const char16_t* p = reinterpret_cast<const char16_t*>(shorter.utf16());
    for (int i = 0; i < m; ++i)
        if (p[i] < 128)
            ascii[p[i]] |= quint64(1) << i;
    const auto maskOf = [&](char16_t c) -> quint64 {
        if (c < 128)
            return ascii[c];
        quint64 mask = 0; // other units are rare in names: looked up one by one
        for (int i = 0; i < m; ++i)
            if (p[i] == c)
                mask |= quint64(1) << i;
        return mask;
    };
    // Starts with all bits set, meaning nothing matched yet. For "ab" against "ab", v goes from 3
    // to 2 on the a and to 0 on the b, so the length is 2 - 0 = 2.
    quint64 v = all;
    for (const QChar unit : longer) {
        const quint64 match = maskOf(unit.unicode());
        // The addition can carry past the top position; the final mask drops that carry, which the
        // count of set bits would otherwise include.
        v = ((v + (v & match)) | (v & ~match)) & all;
    }
    return m - std::popcount(v);
}

} // namespace

int longestCommonSubsequence(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    // The length is the same whichever text comes first, so the shorter one is chosen to fit the
    // single word or to keep the table rows small.
    const QString& longer = a.size() >= b.size() ? a : b;
    const QString& shorter = a.size() >= b.size() ? b : a;
    return shorter.size() <= 64 ? lcsByBits(longer, shorter) : lcsByTable(longer, shorter);
}

std::vector<std::shared_ptr<ReconcileComparisonItem>> buildComparison(const std::vector<ChallanLineForMatching>& challan,
                                                                      const std::vector<json>& billLines)
{
    // Lower-cased once here, because each bill name may be compared with many challan names.
    std::vector<QString> billKeys;
    billKeys.reserve(billLines.size());
    for (const json& line : billLines)
        billKeys.push_back(readOptString(line, "medicineName").value_or(QString()).toLower());
    // taken and pairedWith change together, so a bill line serves at most one challan line; -1
    // marks a challan line without a partner.
    std::vector<bool> taken(billLines.size(), false);
    std::vector<int> pairedWith(challan.size(), -1);

    // Exact names first, so that a later bill line of the very same name is not left over because an
    // earlier one merely contains the challan's letters in order.
    for (size_t i = 0; i < challan.size(); ++i) {
        const QString key = challan[i].medicineName.toLower();
        // Two lines without a name must not count as the same medicine. The second pass skips them
        // too, since their possible score of 0 cannot beat the starting best.
        if (key.isEmpty())
            continue;
        for (size_t b = 0; b < billLines.size(); ++b)
            if (!taken[b] && billKeys[b] == key) {
                taken[b] = true;
                pairedWith[i] = int(b);
                break;
            }
    }
    // Lines choose in challan order among what is left, so an earlier line can take a bill line
    // that a later one would also have matched.
    for (size_t i = 0; i < challan.size(); ++i) {
        if (pairedWith[i] >= 0)
            continue;
        const QString key = challan[i].medicineName.toLower();
        int best = 0;
        int bestLine = -1;
        for (size_t b = 0; b < billLines.size(); ++b) {
            // A score is at most the shorter name's length: a line that cannot beat the best is not scored.
            if (taken[b] || std::min(key.size(), billKeys[b].size()) <= best)
                continue;
            const int score = longestCommonSubsequence(key, billKeys[b]);
            // Half the shorter name, rounded up: for "dolo 650" (8 units) and "dolo-650 tab" (12)
            // the threshold is 4, and the score of 7 passes.
            const int threshold = int(std::ceil(0.5 * double(std::min(key.size(), billKeys[b].size()))));
            // The strict comparison keeps the earlier bill line when two score the same.
            if (score >= threshold && score > best) {
                best = score;
                bestLine = int(b);
            }
        }
        if (bestLine >= 0) {
            taken[size_t(bestLine)] = true;
            pairedWith[i] = bestLine;
        }
    }

    std::vector<std::shared_ptr<ReconcileComparisonItem>> rows;
    rows.reserve(challan.size() + billLines.size());
    for (size_t i = 0; i < challan.size(); ++i) {
        auto row = std::make_shared<ReconcileComparisonItem>();
        row->medicineName = challan[i].medicineName;
        row->challanQty = challan[i].quantity;
        row->challanRate = challan[i].unitPrice;
        row->challanGstPct = challan[i].gstPercent;
        row->challanDiscountPct = challan[i].tradeDiscountPct;
        if (pairedWith[i] < 0) {
            // Set directly: recalculateStatus would call a challan line with quantity 0 a match,
            // as both sides would then be 0.
            row->status = ComparisonStatus::missing;
        } else {
            takeBillValues(*row, billLines[size_t(pairedWith[i])], true);
            row->recalculateStatus();
        }
        rows.push_back(std::move(row));
    }
    for (size_t b = 0; b < billLines.size(); ++b) {
        if (taken[b])
            continue;
        auto row = std::make_shared<ReconcileComparisonItem>();
        // Read from the line again, because billKeys holds the name in lower case.
        row->medicineName = readOptString(billLines[b], "medicineName").value_or(QString());
        takeBillValues(*row, billLines[b], false);
        // Set directly for the same reason: a bill line whose quantity was not recognised is 0 and
        // would come out as a match.
        row->status = ComparisonStatus::newItem;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace kelvora
