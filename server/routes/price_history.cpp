// The purchase price history: GET /api/v1/price-history?page=&pageSize=&searchQuery=&supplierId=&startDate=&endDate=
// lists every line of the tenant's stored purchases, newest purchase first, as
// {"items", "total", "page", "pageSize", "totalPages"}. `searchQuery` is a part of the line's item name,
// letter case, blanks and hyphens aside ("dolo650" finds "Dolo-650 Tablet"), `supplierId` the purchase's supplier, and the dates (ISO 8601; without a zone they are
// local wall-clock times) bound the purchase date, both ends included. pageSize is 20 by default, 500 at most.

#include "core/document_store.h"
#include "core/tenant_clock.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace kelvora::server {

namespace {

const QString kPurchases = QStringLiteral("purchases");

// Gives nullopt both for empty text and for text that doesn't parse, so a caller that must tell
// the two apart has to look at the raw text as well.
std::optional<QDateTime> moment(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    // The query's bounds and the stored purchase dates both pass through here, which puts them on
    // the same clock before they are compared.
    return onTenantClock(at);
}

// A missing, null or non-numeric member becomes 0.0, so the row's number fields are present and
// numeric whatever the stored line holds.
json numberOr(const json& line, const char* key)
{
    const auto it = line.find(key);
    return it != line.end() && it->is_number() ? *it : json(0.0);
}

// Flattens one purchase line into a row, repeating the purchase's own fields on it. Medicine id,
// item name, batch and expiry are left out when the line has none, rather than sent empty.
json rowOf(const json& purchase, const json& line)
{
    json row{{"purchaseId", textOf(purchase, "id")},
             {"purchaseNumber", textOf(purchase, "purchaseNumber")},
             {"purchaseDate", textOf(purchase, "purchaseDate")},
             {"supplierId", textOf(purchase, "supplierId")},
             {"supplierName", textOf(purchase, "supplierName")}};
    QString medicineId = textField(line, "medicineId");
    // A line without its own medicine id takes the one in its stock entry, the same id by which an
    // edit of the purchase finds the medicine.
    if (medicineId.isEmpty())
        medicineId = textField(line.value("stockEntry", json::object()), "medicineId");
    if (!medicineId.isEmpty())
        row["medicineId"] = toStd(medicineId);
    if (line.contains("itemName") && line["itemName"].is_string())
        row["itemName"] = line["itemName"];
    for (const char* key : {"quantity", "freeQuantity", "unitCost", "mrpPrice", "tradeDiscountPct"})
        row[key] = numberOr(line, key);
    for (const char* key : {"batchNumber", "expiryDate"})
        if (line.contains(key) && line[key].is_string() && !line[key].get_ref<const std::string&>().empty())
            row[key] = line[key];
    return row;
}

// A name as the search compares it: case-folded, without blanks and hyphens.
QString searchKey(const QString& text)
{
    QString key = text.toCaseFolded();
    key.removeIf([](QChar c) { return c.isSpace() || c == QLatin1Char('-'); });
    return key;
}

// Filters first and cuts the page last: the store narrows by supplier and sorts, the loop tests
// dates and names, and only then is the page taken, because total counts matching lines, not
// purchases.
Response listPriceHistory(ServerContext& ctx, Request& request)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 20), 500);
    const QString typed = request.queryValue(QStringLiteral("searchQuery"));
    const QString search = searchKey(typed);
    // An empty key would switch the name filter off below and list every line, so this case is
    // answered here with no rows.
    if (!typed.isEmpty() && search.isEmpty())
        return Response::ofJson(json{{"items", json::array()}, {"total", 0}, {"page", page}, {"pageSize", pageSize},
                                     {"totalPages", 1}}); // only blanks and hyphens: no name holds nothing
    const QString supplierId = request.queryValue(QStringLiteral("supplierId"));
    const auto start = moment(request.queryValue(QStringLiteral("startDate")));
    const auto end = moment(request.queryValue(QStringLiteral("endDate")));
    // A bound that was given but didn't parse is refused; an absent one leaves that side open.
    if ((!request.queryValue(QStringLiteral("startDate")).isEmpty() && !start)
        || (!request.queryValue(QStringLiteral("endDate")).isEmpty() && !end))
        return Response::error(400, QStringLiteral("Dates must be ISO 8601"));

    ListQuery query;
    query.sortField = QStringLiteral("purchaseDate");
    query.descending = true;
    if (!supplierId.isEmpty())
        query.equals.emplace_back(QStringLiteral("supplierId"), supplierId);
    std::vector<json> rows;
    for (const json& purchase : ctx.store.list(request.tenantId(), kPurchases, query).items) {
        const auto bought = moment(textField(purchase, "purchaseDate"));
        // With a bound set, a purchase without a readable date is left out; with none it is still
        // listed. The comparisons below dereference the date and rely on this check.
        if ((start || end) && !bought)
            continue;
        if ((start && *bought < *start) || (end && *bought > *end))
            continue;
        for (const json& line : purchase.value("items", json::array())) {
            if (!search.isEmpty() && !searchKey(textField(line, "itemName")).contains(search))
                continue;
            rows.push_back(rowOf(purchase, line));
        }
    }
    const qint64 total = qint64(rows.size());
    json items = json::array();
    // Widened before multiplying so that a large page number can't overflow int. Page 3 of 20
    // starts at row 40; a page past the end gives no items but the true total.
    const qint64 first = qint64(page - 1) * pageSize;
    for (qint64 i = first; i < total && i < first + pageSize; ++i)
        items.push_back(std::move(rows[size_t(i)]));
    // The page count rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3. No rows still count
    // as one page, as in the early answer above.
    return Response::ofJson(json{{"items", std::move(items)},
                                 {"total", total},
                                 {"page", page},
                                 {"pageSize", pageSize},
                                 {"totalPages", std::max<qint64>(1, (total + pageSize - 1) / pageSize)}});
}

void registerPriceHistoryRoutes(ServerContext& ctx)
{
    // The handler keeps a reference to the context, which must outlive the route.
    ctx.router.get(QStringLiteral("/api/v1/price-history"), Access::Tenant,
                   [&ctx](Request& request) { return listPriceHistory(ctx, request); });
}

}  // namespace

KELVORA_ROUTE_FAMILY(price_history, registerPriceHistoryRoutes, nullptr)

}  // namespace kelvora::server
