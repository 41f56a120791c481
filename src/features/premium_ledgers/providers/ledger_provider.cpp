#include "features/premium_ledgers/providers/ledger_provider.h"

#include "core/guarded.h"

namespace kelvora {

quint64 LedgerNotifier::begin(Kind kind)
{
    ++m_running;
    const quint64 load = ++m_latest[kind];
    update([](LedgerState& s) {
        s.isLoading = true;
        s.error.reset();
    });
    return load;
}

template <class T, class Apply>
void LedgerNotifier::finish(Kind kind, quint64 load, const Result<T>& result, Apply apply)
{
    --m_running;
    const bool newest = load == m_latest[kind];
    update([&](LedgerState& s) {
        s.isLoading = m_running > 0;
        if (!newest)
            return;
        if (result.isSuccess())
            apply(s, result.data());
        else
            s.error = result.failure().message;
    });
}

QCoro::Task<void> LedgerNotifier::fetchCustomerLedger(QString id, LedgerPeriod period)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = begin(Customer);
    const Result<CustomerLedgerResponse> result = co_await m_service->customer(id, period);
    if (self)
        finish(Customer, load, result, [](LedgerState& s, const auto& ledger) { s.customerLedger = ledger; });
}

QCoro::Task<void> LedgerNotifier::fetchSupplierLedger(QString id, LedgerPeriod period)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = begin(Supplier);
    const Result<SupplierLedgerResponse> result = co_await m_service->supplier(id, period);
    if (self)
        finish(Supplier, load, result, [](LedgerState& s, const auto& ledger) { s.supplierLedger = ledger; });
}

QCoro::Task<void> LedgerNotifier::fetchSupplierManualInventory(QString id)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = begin(Supplier);
    const Result<SupplierLedgerResponse> result = co_await m_service->supplierManualInventory(id);
    if (self)
        finish(Supplier, load, result, [](LedgerState& s, const auto& ledger) { s.supplierLedger = ledger; });
}

QCoro::Task<void> LedgerNotifier::fetchCategoryLedger(QString id, LedgerPeriod period)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = begin(MasterData);
    const Result<MasterDataLedgerResponse> result = co_await m_service->category(id, period);
    if (self)
        finish(MasterData, load, result, [](LedgerState& s, const auto& ledger) { s.masterDataLedger = ledger; });
}

QCoro::Task<void> LedgerNotifier::fetchManufacturerLedger(QString id, LedgerPeriod period)
{
    const Guarded<LedgerNotifier> self(this);
    const quint64 load = begin(MasterData);
    const Result<MasterDataLedgerResponse> result = co_await m_service->manufacturer(id, period);
    if (self)
        finish(MasterData, load, result, [](LedgerState& s, const auto& ledger) { s.masterDataLedger = ledger; });
}

} // namespace kelvora
