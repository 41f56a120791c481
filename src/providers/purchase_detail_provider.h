#pragma once

// One stored purchase in full, for the purchase overview: fetched the first time it is asked for and
// kept for the rest of the run (until invalidated); a fetch that failed is tried again the next time a
// screen takes it.

#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "models/purchase.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kelvora {

class PurchaseRepository;

struct PurchaseDetailState {
    bool isLoading = true;
    std::optional<PurchaseDetailResponse> value; // the last purchase read; kept while a new fetch runs
    std::optional<QString> error;                // "Exception: " and the failure's message
};

class PurchaseDetailNotifier : public StateNotifier<PurchaseDetailState> {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<PurchaseDetailResponse>>(QString)>;

    // Starts fetching at once.
    PurchaseDetailNotifier(QString id, Fetch fetch);

    const QString& id() const { return m_id; }
    // Fetches again, showing the value held until the new one arrives.
    QCoro::Task<void> refresh();
    // Whether the last fetch failed and none runs.
    bool hasFailed() const { return !state().isLoading && state().error.has_value(); }

private:
    QString m_id;
    Fetch m_fetch;
    RequestGeneration m_fetches; // the newest fetch is the one that sets the state
};

std::unique_ptr<PurchaseDetailNotifier> createPurchaseDetailNotifier(Ref& ref, const QString& id);

// The signed-in user's purchases: sign-in and sign-out forget them.
inline const ProviderFamily<PurchaseDetailNotifier, QString> purchaseDetailProvider{
    QStringLiteral("purchaseDetail"), createPurchaseDetailNotifier, Lifetime::signedIn};

// How a screen takes the detail of a purchase: the kept one, fetched again when the last fetch failed.
PurchaseDetailNotifier& watchPurchaseDetail(ProviderContainer& container, const QString& id);

} // namespace kelvora
