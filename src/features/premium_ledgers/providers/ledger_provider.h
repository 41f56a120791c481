#pragma once

// The ledgers loaded last, one of each kind (customer, supplier, category or manufacturer), with one
// loading flag and one error text shared by the ledger pages.
//
// - A load clears the error when it starts; a failure sets it and keeps every ledger loaded before.
// - isLoading stays set while any load runs.
// - Of two loads of one kind only the newest changes the state: a reply that arrives after a newer load
//   of its kind started is dropped, so the rows shown are those of the period asked for last.
// - Each load asks the service of the client signed in at that moment.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/premium_ledgers/services/ledger_service.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

namespace kelvora {

struct LedgerState {
    bool isLoading = false;
    std::optional<SupplierLedgerResponse> supplierLedger;
    std::optional<CustomerLedgerResponse> customerLedger;
    std::optional<MasterDataLedgerResponse> masterDataLedger;
    std::optional<QString> error;
};

inline const Provider<LedgerService> ledgerServiceProvider{
    QStringLiteral("ledgerService"),
    [](Ref& ref) { return std::make_unique<LedgerService>(ref.watch(httpClientProvider)); }};

class LedgerNotifier : public StateNotifier<LedgerState> {
    Q_OBJECT
public:
    explicit LedgerNotifier(ProviderHandle<LedgerService> service) : m_service(service) {}

    QCoro::Task<void> fetchCustomerLedger(QString id, LedgerPeriod period);
    QCoro::Task<void> fetchSupplierLedger(QString id, LedgerPeriod period);
    QCoro::Task<void> fetchSupplierManualInventory(QString id);
    QCoro::Task<void> fetchCategoryLedger(QString id, LedgerPeriod period);
    QCoro::Task<void> fetchManufacturerLedger(QString id, LedgerPeriod period);

private:
    enum Kind { Customer, Supplier, MasterData, KindCount };

    quint64 begin(Kind kind);
    template <class T, class Apply>
    void finish(Kind kind, quint64 load, const Result<T>& result, Apply apply);

    ProviderHandle<LedgerService> m_service;
    std::array<quint64, KindCount> m_latest{};
    int m_running = 0;
};

// The signed-in tenant's ledgers: sign-in and sign-out forget them.
inline const Provider<LedgerNotifier> ledgerProvider{
    QStringLiteral("ledger"), [](Ref& ref) { return std::make_unique<LedgerNotifier>(ref.read(ledgerServiceProvider)); },
    Lifetime::signedIn};

} // namespace kelvora
