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

PurchaseDashboardNotifier::PurchaseDashboardNotifier(Sources sources)
    : m_sources(std::move(sources)),
      m_pages(
          [this](PagedList<PurchaseSummary>::Ask ask) {
              return pageOf(m_sources, ask.page, state().searchQuery, state().selectedFilter);
          },
          {.end = PageEnd::anyRows, .oneAtATime = true})
{
    connect(&m_pages, &StateNotifierBase::changed, this, &PurchaseDashboardNotifier::showPages);
    showPages();
}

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

void PurchaseDashboardNotifier::showPages()
{
    const PagedListState<PurchaseSummary>& pages = m_pages.state();
    update([&](PurchaseDashboardState& s) {
        s.purchases = pages.items;
        s.isLoading = pages.isLoading;
        s.currentPage = pages.currentPage;
        s.hasMore = pages.hasMore;
        s.totalOutstanding = 0;
        s.overdueCount = 0;
        for (const PurchaseSummary& row : s.purchases) {
            s.totalOutstanding += row.amountRemaining;
            if (row.status.toLower() == QLatin1String("overdue"))
                s.overdueCount += 1;
        }
    });
}

QCoro::Task<void> PurchaseDashboardNotifier::refresh()
{
    return m_pages.loadFirstPage();
}

QCoro::Task<void> PurchaseDashboardNotifier::loadMore()
{
    return m_pages.loadNextPage();
}

void PurchaseDashboardNotifier::setFilter(const QString& filter)
{
    if (filter == state().selectedFilter)
        return;
    update([&](PurchaseDashboardState& s) { s.selectedFilter = filter; });
    m_pages.loadFirstPage();
}

void PurchaseDashboardNotifier::setSearchQuery(const QString& text)
{
    update([&](PurchaseDashboardState& s) { s.searchQuery = text; });
    m_pages.loadFirstPage();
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
    m_pages.loadFirstPage();
    co_return true;
}

} // namespace kelvora
