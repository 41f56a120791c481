/*
 * Turns a query into request parameters, awaits the GET and maps the JSON reply to a page or a
 * failure. Two nested handlers keep the failures apart: a reply that arrived but cannot be read
 * keeps its status, while an ApiError is worded by transportFailure, which sets none.
 */
#include "services/price_history_service.h"

#include "core/date_text.h"

#include <exception>

namespace kelvora {

const Provider<PriceHistoryService> priceHistoryServiceProvider{
    QStringLiteral("priceHistoryService"),
    [](Ref& ref) { return std::make_unique<PriceHistoryService>(ref.watch(httpClientProvider)); }};

namespace {

const QString kFetchFailed = QStringLiteral("Failed to fetch global price history");
const QString kNetworkError = QStringLiteral("Network error fetching global price history");

ApiQuery queryOf(const PriceHistoryQuery& q)
{
    ApiQuery query;
    query.add(QStringLiteral("page"), QString::number(q.page));
    query.add(QStringLiteral("pageSize"), QString::number(q.pageSize));
    // An unset or empty filter is left out of the request altogether, while the page and its size
    // are always sent.
    if (q.searchQuery && !q.searchQuery->isEmpty())
        query.add(QStringLiteral("searchQuery"), *q.searchQuery);
    if (q.supplierId && !q.supplierId->isEmpty())
        query.add(QStringLiteral("supplierId"), *q.supplierId);
    if (q.startDate)
        query.add(QStringLiteral("startDate"), isoLocal(*q.startDate));
    if (q.endDate)
        query.add(QStringLiteral("endDate"), isoLocal(*q.endDate));
    return query;
}

PriceHistoryPage pageOf(const json& body)
{
    PriceHistoryPage page;
    for (const json& line : requiredList(body, "items"))
        page.items.push_back(MedicinePriceHistoryDto::fromJson(line));
    const std::optional<qint64> total = strictOptInt(body, "total");
    // The fallback counts this page's lines: 20 items without `total` give 20, even if more pages
    // exist. A `total` of 0 is kept, since value_or replaces just an absent value.
    page.total = int(total.value_or(qint64(page.items.size())));
    return page;
}

Failure transportFailure(const ApiError& e)
{
    // The server's own message goes first, even when it is an empty text; a missing or null one
    // falls through to the transport's text.
    if (e.response() && e.response()->data.is_object()) {
        const json* message = jsonField(e.response()->data, "message");
        if (message && !message->is_null())
            return Failure(jsonText(*message));
    }
    return Failure(e.message().isEmpty() ? kNetworkError : e.message());
}

} // namespace

QCoro::Task<Result<PriceHistoryPage>> PriceHistoryService::getGlobalPriceHistory(PriceHistoryQuery query)
{
    const ApiQuery params = queryOf(query);
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/v1/price-history"), params);
        if (r.statusCode != 200)
            co_return Failure(kFetchFailed, r.statusCode);
        // pageOf throws on a malformed body, so it has its own handler here, where the status is
        // still at hand.
        try {
            PriceHistoryPage page = pageOf(r.data);
            co_return Success{std::move(page)};
        } catch (const std::exception&) {
            co_return Failure(kFetchFailed, r.statusCode);
        }
    } catch (const ApiError& e) {
        co_return transportFailure(e);
    }
}

} // namespace kelvora
