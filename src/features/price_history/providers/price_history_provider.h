#pragma once

// The state of the purchase price dashboard: one page of purchase lines asked of the server with its
// filters (medicine name, supplier, dates), and a sort of the rows on screen. Kept while the user stays
// signed in, so that the dashboard opens again on the same page, filters and sort.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "providers/paged_list.h"
#include "services/price_history_service.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

// The rows are the page shown; searchQuery is the medicine name asked for, empty for none.
struct PriceHistoryState : PagedListState<MedicinePriceHistoryDto> {
    std::optional<int> sortColumnIndex;
    bool isAscending = true;
    std::optional<QString> supplierId;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
};

// The dashboard's sortable columns, by index.
enum class PriceHistoryColumn { purchaseDate, itemName, supplierName, purchaseNumber, batch, unitCost, mrpPrice };

// Whether `a` comes before `b` when sorted by `column` ascending. Texts go by character codes (capitals
// before small letters); the batch column and unknown columns hold every pair equal.
bool priceHistoryLess(int column, const MedicinePriceHistoryDto& a, const MedicinePriceHistoryDto& b);

// A reply to a load that a later one superseded changes nothing, and the page asked for is the page
// shown, also when it fails. loadNextPage and loadPreviousPage do nothing while a load is under way or at
// the last (first) page; setPageSize does nothing for the current size, else loads page 1 of the new one.
class PriceHistoryNotifier : public PagedList<MedicinePriceHistoryDto, PriceHistoryState> {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<PriceHistoryPage>>(PriceHistoryQuery)>;

    // Starts loading page 1 at once.
    explicit PriceHistoryNotifier(Fetch fetch);

    // Each changes its filter and starts loading page 1 without waiting for it. An empty or absent text
    // clears the filter; any other text is kept as typed.
    void setSearchQuery(const std::optional<QString>& query);
    void setSupplierId(const std::optional<QString>& supplierId);
    void setDateRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);

    // Removes the medicine, supplier and date filters and loads page 1 once.
    void clearFilters();

    // Sorts the rows of the current page; the server is not asked. The next load shows its rows in the
    // server's order while the column and direction stay.
    void onSort(int columnIndex, bool ascending);

private:
    static QCoro::Task<Result<PageReply<MedicinePriceHistoryDto>>> pageOf(Fetch fetch, PriceHistoryQuery query);
};

std::unique_ptr<PriceHistoryNotifier> createPriceHistoryNotifier(Ref& ref);

// Discarded at sign-in and sign-out, so that the next user starts from page 1 without the last one's data.
inline const Provider<PriceHistoryNotifier> priceHistoryProvider{
    QStringLiteral("priceHistory"), createPriceHistoryNotifier, Lifetime::signedIn};

} // namespace kelvora
