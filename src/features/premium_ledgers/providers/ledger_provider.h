#pragma once

// The ledgers loaded last, one of each kind (customer, supplier, category or manufacturer), with one
// loading flag and one error text shared by the ledger pages, kept as LoadsByKind keeps them: the rows
// shown are those of the period asked for last. Each load asks the service of the client signed in at
// that moment.

#include "core/container/loads_by_kind.h"
#include "core/container/provider_container.h"
#include "features/premium_ledgers/services/ledger_service.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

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

class LedgerNotifier : public LoadsByKind<LedgerState> {
    Q_OBJECT
public:
    explicit LedgerNotifier(ProviderHandle<LedgerService> service) : m_service(service) {}

    QCoro::Task<void> fetchCustomerLedger(QString id, LedgerPeriod period);
    QCoro::Task<void> fetchSupplierLedger(QString id, LedgerPeriod period);
    QCoro::Task<void> fetchSupplierManualInventory(QString id);
    QCoro::Task<void> fetchCategoryLedger(QString id, LedgerPeriod period);
    QCoro::Task<void> fetchManufacturerLedger(QString id, LedgerPeriod period);

private:
    enum Kind { Customer, Supplier, MasterData };

    ProviderHandle<LedgerService> m_service;
};

// The signed-in tenant's ledgers: sign-in and sign-out forget them.
inline const Provider<LedgerNotifier> ledgerProvider{
    QStringLiteral("ledger"), [](Ref& ref) { return std::make_unique<LedgerNotifier>(ref.read(ledgerServiceProvider)); },
    Lifetime::signedIn};

} // namespace kelvora
