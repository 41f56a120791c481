/*
 * Keeps the paged, filterable and sortable list of price history rows. The filters live in the
 * notifier's state; each setter changes them there and then asks for the first page, and the
 * callback given to PagedList reads them back from the state to build the query. pageOf() turns
 * the service's answer into the page form the base class expects. Sorting works apart from this,
 * reordering the rows already held without a fetch.
 */
#include "features/price_history/providers/price_history_provider.h"

#include "core/settled_result.h"
#include "core/guarded.h"

#include <algorithm>

namespace kelvora {

std::unique_ptr<PriceHistoryNotifier> createPriceHistoryNotifier(Ref& ref)
{
    auto service = ref.read(priceHistoryServiceProvider);
    // The service is looked up by calling service() at each fetch, not once when the notifier is
    // created.
    return std::make_unique<PriceHistoryNotifier>(
        [service](PriceHistoryQuery query) { return service().getGlobalPriceHistory(std::move(query)); });
}

// Returns false for the batch column and for an index outside the enumeration, so all such rows
// count as equal.
bool priceHistoryLess(int column, const MedicinePriceHistoryDto& a, const MedicinePriceHistoryDto& b)
{
    // QString's operator< compares UTF-16 code units: "Z" before "a".
    switch (PriceHistoryColumn(column)) {
    case PriceHistoryColumn::purchaseDate:
        return a.purchaseDate < b.purchaseDate;
    case PriceHistoryColumn::itemName:
        return a.itemName < b.itemName;
    case PriceHistoryColumn::supplierName:
        return a.supplierName < b.supplierName;
    case PriceHistoryColumn::purchaseNumber:
        return a.purchaseNumber < b.purchaseNumber;
    case PriceHistoryColumn::unitCost:
        return a.unitCost < b.unitCost;
    case PriceHistoryColumn::mrpPrice:
        return a.mrpPrice < b.mrpPrice;
    case PriceHistoryColumn::batch:
        break;
    }
    return false;
}

PriceHistoryNotifier::PriceHistoryNotifier(Fetch fetch)
    : PagedList(
          [this, fetch = std::move(fetch)](Ask ask) {
              PriceHistoryQuery query;
              query.page = ask.page;
              query.pageSize = ask.pageSize;
              // An empty search leaves the query's field unset instead of sending an empty text.
              if (!ask.search.isEmpty())
                  query.searchQuery = ask.search;
              // Read from the state when the page is asked for, so each later page carries the
              // filters in force at that moment.
              query.supplierId = state().supplierId;
              query.startDate = state().startDate;
              query.endDate = state().endDate;
              return pageOf(fetch, std::move(query));
          },
          {.pageSize = 20, .end = PageEnd::total, .appends = false, .failedPageStays = true})
{
}

// Both parameters are taken by value so that they live in the coroutine for as long as the fetch
// runs.
QCoro::Task<Result<PageReply<MedicinePriceHistoryDto>>> PriceHistoryNotifier::pageOf(Fetch fetch, PriceHistoryQuery query)
{
    Result<PriceHistoryPage> reply = co_await settled(fetch(std::move(query)));
    // A failure is passed on unchanged; a success keeps only the rows and the total.
    Result<PageReply<MedicinePriceHistoryDto>> read =
        reply.isFailure() ? Result<PageReply<MedicinePriceHistoryDto>>(reply.failure())
                          : Success{PageReply<MedicinePriceHistoryDto>{.items = std::move(reply.data().items),
                                                                       .total = reply.data().total}};
    co_return read;
}

// No query and an empty query mean the same: both end up as an unfiltered search.
void PriceHistoryNotifier::setSearchQuery(const std::optional<QString>& query)
{
    PagedList::setSearchQuery(query.value_or(QString()));
}

void PriceHistoryNotifier::setSupplierId(const std::optional<QString>& supplierId)
{
    // The state must change before the load starts, since the fetch callback takes the supplier
    // from there; the other way round would ask with the old filter.
    update([&](PriceHistoryState& s) { s.supplierId = supplierId; });
    loadFirstPage();
}

void PriceHistoryNotifier::setDateRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    // Both ends change in one update, so the state does not hold a new start with an old end.
    update([&](PriceHistoryState& s) {
        s.startDate = start;
        s.endDate = end;
    });
    loadFirstPage();
}

void PriceHistoryNotifier::clearFilters()
{
    // All filters are reset together and followed by a single load. The sort column and direction
    // are kept.
    update([](PriceHistoryState& s) {
        s.searchQuery.clear();
        s.supplierId.reset();
        s.startDate.reset();
        s.endDate.reset();
    });
    loadFirstPage();
}

void PriceHistoryNotifier::onSort(int columnIndex, bool ascending)
{
    // Stable, so a column that holds every pair equal (the batch) leaves the rows as they stand.
    update([&](PriceHistoryState& s) {
        s.sortColumnIndex = columnIndex;
        s.isAscending = ascending;
        std::stable_sort(s.items.begin(), s.items.end(),
                         [&](const MedicinePriceHistoryDto& a, const MedicinePriceHistoryDto& b) {
                             // Descending swaps the arguments instead of negating the result,
                             // because a negated "less" would call equal rows less than each other
                             // and break the sort's ordering rule. Costs 5, 3, 5 become 5, 5, 3,
                             // with the two fives in their earlier order.
                             return ascending ? priceHistoryLess(columnIndex, a, b) : priceHistoryLess(columnIndex, b, a);
                         });
    });
}

} // namespace kelvora
