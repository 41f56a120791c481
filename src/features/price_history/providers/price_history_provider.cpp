#include "features/price_history/providers/price_history_provider.h"

#include "core/settled_result.h"
#include "core/guarded.h"

#include <algorithm>

namespace kelvora {

std::unique_ptr<PriceHistoryNotifier> createPriceHistoryNotifier(Ref& ref)
{
    auto service = ref.read(priceHistoryServiceProvider);
    return std::make_unique<PriceHistoryNotifier>(
        [service](PriceHistoryQuery query) { return service().getGlobalPriceHistory(std::move(query)); });
}

int PriceHistoryState::pageCount() const
{
    if (total <= 0 || pageSize <= 0)
        return 1;
    return std::max(1, int((qint64(total) + pageSize - 1) / pageSize));
}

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

PriceHistoryNotifier::PriceHistoryNotifier(Fetch fetch) : m_fetch(std::move(fetch))
{
    loadFirstPage();
}

QCoro::Task<void> PriceHistoryNotifier::loadFirstPage()
{
    update([](PriceHistoryState& s) {
        s.isLoading = true;
        s.error.reset();
        s.page = 1;
    });
    co_await fetch();
}

QCoro::Task<void> PriceHistoryNotifier::nextPage()
{
    if (state().isLoading || !state().hasNextPage())
        co_return;
    update([](PriceHistoryState& s) {
        s.isLoading = true;
        s.error.reset();
        s.page += 1;
    });
    co_await fetch();
}

QCoro::Task<void> PriceHistoryNotifier::previousPage()
{
    if (state().isLoading || state().page <= 1)
        co_return;
    update([](PriceHistoryState& s) {
        s.isLoading = true;
        s.error.reset();
        s.page -= 1;
    });
    co_await fetch();
}

QCoro::Task<void> PriceHistoryNotifier::setPageSize(int size)
{
    if (size == state().pageSize || size <= 0)
        co_return;
    update([size](PriceHistoryState& s) {
        s.pageSize = size;
        s.page = 1;
        s.isLoading = true;
        s.error.reset();
    });
    co_await fetch();
}

void PriceHistoryNotifier::setSearchQuery(const std::optional<QString>& query)
{
    update([&](PriceHistoryState& s) {
        if (query && !query->isEmpty())
            s.searchQuery = *query;
        else
            s.searchQuery.reset();
    });
    loadFirstPage();
}

void PriceHistoryNotifier::setSupplierId(const std::optional<QString>& supplierId)
{
    update([&](PriceHistoryState& s) { s.supplierId = supplierId; });
    loadFirstPage();
}

void PriceHistoryNotifier::setDateRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    update([&](PriceHistoryState& s) {
        s.startDate = start;
        s.endDate = end;
    });
    loadFirstPage();
}

void PriceHistoryNotifier::clearFilters()
{
    update([](PriceHistoryState& s) {
        s.searchQuery.reset();
        s.supplierId.reset();
        s.startDate.reset();
        s.endDate.reset();
    });
    loadFirstPage();
}

void PriceHistoryNotifier::onSort(int columnIndex, bool ascending)
{
    update([&](PriceHistoryState& s) {
        s.sortColumnIndex = columnIndex;
        s.isAscending = ascending;
        // Stable, so a column that holds every pair equal (the batch) leaves the rows as they stand.
        std::stable_sort(s.items.begin(), s.items.end(),
                         [&](const MedicinePriceHistoryDto& a, const MedicinePriceHistoryDto& b) {
                             return ascending ? priceHistoryLess(columnIndex, a, b)
                                              : priceHistoryLess(columnIndex, b, a);
                         });
    });
}

QCoro::Task<void> PriceHistoryNotifier::fetch()
{
    const quint64 generation = m_generation.next();
    const Guarded<PriceHistoryNotifier> self(this);
    PriceHistoryQuery query;
    query.page = state().page;
    query.pageSize = state().pageSize;
    query.searchQuery = state().searchQuery;
    query.supplierId = state().supplierId;
    query.startDate = state().startDate;
    query.endDate = state().endDate;
    Result<PriceHistoryPage> reply = co_await settled(m_fetch(std::move(query)));
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](PriceHistoryState& s) {
            s.isLoading = false;
            s.error = message;
        });
        co_return;
    }
    PriceHistoryPage& page = reply.data();
    update([&](PriceHistoryState& s) {
        s.isLoading = false;
        s.items = std::move(page.items);
        s.total = page.total;
    });
}

} // namespace kelvora
