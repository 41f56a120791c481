/*
 * Loads the ledgers into the shared state, with one pattern for all of them: take a load number
 * from beginLoad, await the service, then give number and result to finishLoad along with a setter
 * for the state member to fill. The kind passed to both calls decides which loads compete with
 * each other.
 */
#include "features/premium_ledgers/providers/ledger_provider.h"

#include "core/guarded.h"

namespace kelvora {

QCoro::Task<void> LedgerNotifier::fetchCustomerLedger(QString id, LedgerPeriod period)
{
    // The notifier can be destroyed while the reply is under way, at sign-out for instance. self
    // tells so after the await, before a member is touched.
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = beginLoad(Customer);
    const Result<CustomerLedgerResponse> result = co_await m_service->customer(id, period);
    if (self)
        finishLoad(Customer, load, result, [](LedgerState& s, const auto& ledger) { s.customerLedger = ledger; });
}

QCoro::Task<void> LedgerNotifier::fetchSupplierLedger(QString id, LedgerPeriod period)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = beginLoad(Supplier);
    const Result<SupplierLedgerResponse> result = co_await m_service->supplier(id, period);
    if (self)
        finishLoad(Supplier, load, result, [](LedgerState& s, const auto& ledger) { s.supplierLedger = ledger; });
}

// Shares the Supplier kind and supplierLedger with the purchases ledger, so the two views replace
// each other's rows instead of being kept side by side.
QCoro::Task<void> LedgerNotifier::fetchSupplierManualInventory(QString id)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = beginLoad(Supplier);
    const Result<SupplierLedgerResponse> result = co_await m_service->supplierManualInventory(id);
    if (self)
        finishLoad(Supplier, load, result, [](LedgerState& s, const auto& ledger) { s.supplierLedger = ledger; });
}

QCoro::Task<void> LedgerNotifier::fetchCategoryLedger(QString id, LedgerPeriod period)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = beginLoad(MasterData);
    const Result<MasterDataLedgerResponse> result = co_await m_service->category(id, period);
    if (self)
        finishLoad(MasterData, load, result, [](LedgerState& s, const auto& ledger) { s.masterDataLedger = ledger; });
}

// Shares its kind and state member with the category ledger.
QCoro::Task<void> LedgerNotifier::fetchManufacturerLedger(QString id, LedgerPeriod period)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = beginLoad(MasterData);
    const Result<MasterDataLedgerResponse> result = co_await m_service->manufacturer(id, period);
    if (self)
        finishLoad(MasterData, load, result, [](LedgerState& s, const auto& ledger) { s.masterDataLedger = ledger; });
}

} // namespace kelvora
