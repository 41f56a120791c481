#include "features/accounting/providers/accounting_provider.h"

#include "core/guarded.h"

namespace kelvora {

quint64 AccountingNotifier::begin(Kind kind)
{
    ++m_running;
    const quint64 load = ++m_latest[kind];
    update([](AccountingState& s) {
        s.isLoading = true;
        s.error.reset();
    });
    return load;
}

template <class T, class Apply>
void AccountingNotifier::finish(Kind kind, quint64 load, const Result<T>& result, Apply apply)
{
    --m_running;
    const bool newest = load == m_latest[kind];
    update([&](AccountingState& s) {
        s.isLoading = m_running > 0;
        if (!newest)
            return;
        if (result.isSuccess())
            apply(s, result.data());
        else
            s.error = result.failure().message;
    });
}

QCoro::Task<void> AccountingNotifier::fetchChartOfAccounts()
{
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = begin(Chart);
    const Result<std::vector<AccountDto>> result = co_await m_service->getChartOfAccounts();
    if (self)
        finish(Chart, load, result, [](AccountingState& s, const auto& chart) { s.chartOfAccounts = chart; });
}

QCoro::Task<void> AccountingNotifier::getTrialBalance(QDateTime startDate, QDateTime endDate)
{
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = begin(Trial);
    const Result<std::vector<TrialBalanceLineDto>> result = co_await m_service->getTrialBalance(startDate, endDate);
    if (self)
        finish(Trial, load, result, [](AccountingState& s, const auto& lines) { s.trialBalance = lines; });
}

QCoro::Task<void> AccountingNotifier::getProfitLoss(QDateTime startDate, QDateTime endDate)
{
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = begin(ProfitAndLoss);
    const Result<ProfitLossDto> result = co_await m_service->getProfitLoss(startDate, endDate);
    if (self)
        finish(ProfitAndLoss, load, result, [](AccountingState& s, const auto& pl) { s.profitLoss = pl; });
}

QCoro::Task<void> AccountingNotifier::getBalanceSheet(QDateTime asOfDate)
{
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = begin(Sheet);
    const Result<BalanceSheetDto> result = co_await m_service->getBalanceSheet(asOfDate);
    if (self)
        finish(Sheet, load, result, [](AccountingState& s, const auto& sheet) { s.balanceSheet = sheet; });
}

} // namespace kelvora
