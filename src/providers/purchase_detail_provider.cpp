/*
 * Fetches one purchase by id and publishes the loading flag, the value and the error as one state.
 * The constructor starts the first fetch through refresh, and watchPurchaseDetail calls refresh
 * again on a kept instance that failed. Overlapping fetches are told apart by number.
 */
#include "providers/purchase_detail_provider.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "services/purchase_service.h"

namespace kelvora {

std::unique_ptr<PurchaseDetailNotifier> createPurchaseDetailNotifier(Ref& ref, const QString& id)
{
    ProviderHandle<PurchaseRepository> repository = ref.read(purchaseRepositoryProvider);
    return std::make_unique<PurchaseDetailNotifier>(
        id, [repository](QString purchaseId) { return repository->getPurchaseById(std::move(purchaseId)); });
}

PurchaseDetailNotifier& watchPurchaseDetail(ProviderContainer& container, const QString& id)
{
    const Provider<PurchaseDetailNotifier>& provider = purchaseDetailProvider(id);
    // Asked before the read, which creates a missing instance; a new one is already fetching and
    // needs no retry.
    const bool kept = container.exists(provider);
    PurchaseDetailNotifier& detail = container.read(provider);
    if (kept && detail.hasFailed())
        detail.refresh();
    return detail;
}

PurchaseDetailNotifier::PurchaseDetailNotifier(QString id, Fetch fetch) : m_id(std::move(id)), m_fetch(std::move(fetch))
{
    refresh();
}

QCoro::Task<void> PurchaseDetailNotifier::refresh()
{
    const Guarded<PurchaseDetailNotifier> self(this);
    const quint64 fetch = m_fetches.next();
    if (!state().isLoading)
        update([](PurchaseDetailState& s) { s.isLoading = true; });
    Result<PurchaseDetailResponse> reply = Failure(QString());
    try {
        reply = co_await m_fetch(m_id);
    } catch (...) {
        reply = Failure(exceptionText(std::current_exception()));
    }
    // If fetch 2 starts before fetch 1 answers, the reply of fetch 1 is dropped and isLoading
    // stays set until fetch 2 ends.
    if (!self || !m_fetches.isCurrent(fetch))
        co_return;
    update([&](PurchaseDetailState& s) {
        s.isLoading = false;
        if (reply.isSuccess()) {
            s.value = std::move(reply.data());
            s.error.reset();
        } else {
            // The value is left alone, so a purchase read earlier stays available beside the
            // error.
            s.error = QStringLiteral("Exception: ") + reply.failure().message;
        }
    });
}

} // namespace kelvora
