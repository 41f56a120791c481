#include "providers/purchase_dashboard_provider.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "services/purchase_service.h"

namespace kelvora {

std::unique_ptr<PurchaseDashboardNotifier> createPurchaseDashboardNotifier(Ref& ref)
{
    return std::make_unique<PurchaseDashboardNotifier>(
        PurchaseDashboardNotifier::liveSources(ref.read(purchaseRepositoryProvider)));
}

PurchaseDashboardNotifier::Sources PurchaseDashboardNotifier::liveSources(std::function<PurchaseRepository&()> repository)
{
    Sources s;
    s.purchases = [repository](int page, QString search, QString status) {
        return repository().getPurchases(page, std::move(search), std::move(status));
    };
    s.deletePurchase = [repository](QString id, bool deleteInventory) {
        return repository().deletePurchase(std::move(id), deleteInventory);
    };
    return s;
}

PurchaseDashboardNotifier::PurchaseDashboardNotifier(Sources sources) : m_sources(std::move(sources))
{
    load(true);
}

QCoro::Task<void> PurchaseDashboardNotifier::refresh()
{
    co_await load(true);
}

QCoro::Task<void> PurchaseDashboardNotifier::loadMore()
{
    if (state().isLoading || !state().hasMore)
        co_return;
    co_await load(false);
}

void PurchaseDashboardNotifier::setFilter(const QString& filter)
{
    if (filter == state().selectedFilter)
        return;
    update([&](PurchaseDashboardState& s) { s.selectedFilter = filter; });
    load(true);
}

void PurchaseDashboardNotifier::setSearchQuery(const QString& text)
{
    update([&](PurchaseDashboardState& s) { s.searchQuery = text; });
    load(true);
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
    if (!self || !deleted)
        co_return false;
    load(true);
    co_return true;
}

QCoro::Task<void> PurchaseDashboardNotifier::load(bool fromFirstPage)
{
    if (state().isLoading)
        co_return;
    const Guarded<PurchaseDashboardNotifier> self(this);
    const int page = fromFirstPage ? 1 : state().currentPage + 1;
    const QString search = state().searchQuery;
    const QString filter = state().selectedFilter;
    update([](PurchaseDashboardState& s) { s.isLoading = true; });

    Result<std::vector<PurchaseSummary>> reply = Failure(QString());
    try {
        reply = co_await m_sources.purchases(page, search, filter);
    } catch (...) {
        // A reply that could not be read counts as a failed request.
        reply = Failure(exceptionText(std::current_exception()));
    }
    if (!self)
        co_return;

    // The filter or search changed while this request ran: its rows answer a question nobody asks any
    // more, so page 1 is fetched for what the state holds now.
    if (state().searchQuery != search || state().selectedFilter != filter) {
        update([](PurchaseDashboardState& s) { s.isLoading = false; });
        co_await load(true);
        co_return;
    }
    if (reply.isFailure()) {
        update([](PurchaseDashboardState& s) { s.isLoading = false; });
        co_return;
    }
    std::vector<PurchaseSummary>& rows = reply.data();
    update([&](PurchaseDashboardState& s) {
        const bool more = !rows.empty();
        if (fromFirstPage)
            s.purchases = std::move(rows);
        else
            s.purchases.insert(s.purchases.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        s.isLoading = false;
        s.currentPage = page;
        s.hasMore = more;
        s.totalOutstanding = 0;
        s.overdueCount = 0;
        for (const PurchaseSummary& row : s.purchases) {
            s.totalOutstanding += row.amountRemaining;
            if (row.status.toLower() == QLatin1String("overdue"))
                s.overdueCount += 1;
        }
    });
}

} // namespace kelvora
