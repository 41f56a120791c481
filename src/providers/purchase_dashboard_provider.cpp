/*
 * Supplies the paged list base with purchase rows and starts again at page 1 after a filter change
 * or a deletion. The base asks for a page through the callback given in the constructor, which
 * adds the filter held in the state at that moment. Replies and exceptions alike come back to the
 * base as a Result.
 */
#include "providers/purchase_dashboard_provider.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "services/purchase_service.h"

#include <algorithm>

namespace kelvora {

std::unique_ptr<PurchaseDashboardNotifier> createPurchaseDashboardNotifier(Ref& ref)
{
    return std::make_unique<PurchaseDashboardNotifier>(
        PurchaseDashboardNotifier::liveSources(ref.read(purchaseRepositoryProvider)));
}

PurchaseDashboardNotifier::Sources PurchaseDashboardNotifier::liveSources(std::function<PurchaseRepository&()> repository)
{
    Sources s;
    // The repository is asked for on each request, not once when the sources are made.
    s.purchases = [repository](int page, QString search, QString status) {
        return repository().getPurchases(page, std::move(search), std::move(status));
    };
    s.deletePurchase = [repository](QString id, bool deleteInventory) {
        return repository().deletePurchase(std::move(id), deleteInventory);
    };
    return s;
}

double PurchaseDashboardState::totalOutstanding() const
{
    double outstanding = 0;
    for (const PurchaseSummary& row : items)
        outstanding += row.amountRemaining;
    return outstanding;
}

int PurchaseDashboardState::overdueCount() const
{
    // "Overdue" and "OVERDUE" both count, while a status with an extra space does not.
    return int(std::count_if(items.begin(), items.end(),
                             [](const PurchaseSummary& row) { return row.status.toLower() == QLatin1String("overdue"); }));
}

// The base is initialised before m_sources, so the callback has its own copy of the sources before
// they are moved into the member.
PurchaseDashboardNotifier::PurchaseDashboardNotifier(Sources sources)
    : PagedList([this, sources](Ask ask) { return pageOf(sources, ask.page, ask.search, state().selectedFilter); },
                {.end = PageEnd::anyRows, .oneAtATime = true}),
      m_sources(std::move(sources))
{
}

// Static and given its arguments by value, so a request waiting for its reply holds what it needs
// without touching the notifier.
QCoro::Task<Result<PageReply<PurchaseSummary>>> PurchaseDashboardNotifier::pageOf(Sources sources, int page,
                                                                                 QString search, QString status)
{
    Result<PageReply<PurchaseSummary>> read = Failure(QString());
    try {
        Result<std::vector<PurchaseSummary>> reply = co_await sources.purchases(page, search, status);
        if (reply.isSuccess())
            read = Success{PageReply<PurchaseSummary>{.items = std::move(reply.data())}};
        else
            read = reply.failure();
    } catch (...) {
        // A reply that could not be read counts as a failed request.
        read = Failure(exceptionText(std::current_exception()));
    }
    co_return read;
}

void PurchaseDashboardNotifier::setFilter(const QString& filter)
{
    if (filter == state().selectedFilter)
        return;
    // Stored before the load, because the page callback reads the filter from the state.
    update([&](PurchaseDashboardState& s) { s.selectedFilter = filter; });
    loadFirstPage();
}

QCoro::Task<bool> PurchaseDashboardNotifier::deletePurchase(QString id, bool deleteInventory)
{
    const Guarded<PurchaseDashboardNotifier> self(this);
    bool deleted = false;
    try {
        const Result<bool> reply = co_await m_sources.deletePurchase(std::move(id), deleteInventory);
        deleted = reply.isSuccess();
    } catch (...) {
    }
    // The notifier may be gone after the await, so the guard is tested before any member is used.
    // False therefore does not prove that the purchase still exists.
    if (!self || !deleted)
        co_return false;
    loadFirstPage();
    co_return true;
}

} // namespace kelvora
