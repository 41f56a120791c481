/*
 * Fetches the accounting books from the service and puts them into the notifier's state. Each load
 * takes a number from beginLoad, waits for the service, then hands that number and the result to
 * finishLoad, with a small function that writes the data into its own field of the state.
 */
#include "features/accounting/providers/accounting_provider.h"

#include "core/guarded.h"

namespace kelvora {

QCoro::Task<void> AccountingNotifier::fetchChartOfAccounts()
{
    // Made before the wait and tested after it, because the notifier may be gone when the
    // coroutine resumes.
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = beginLoad(Chart);
    const Result<std::vector<AccountDto>> result = co_await m_service->getChartOfAccounts();
    if (self)
        finishLoad(Chart, load, result, [](AccountingState& s, const auto& chart) { s.chartOfAccounts = chart; });
}

// The dates are taken by value, so the coroutine keeps its own copies while it is suspended.
QCoro::Task<void> AccountingNotifier::getTrialBalance(QDateTime startDate, QDateTime endDate)
{
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = beginLoad(Trial);
    const Result<std::vector<TrialBalanceLineDto>> result = co_await m_service->getTrialBalance(startDate, endDate);
    if (self)
        finishLoad(Trial, load, result, [](AccountingState& s, const auto& lines) { s.trialBalance = lines; });
}

QCoro::Task<void> AccountingNotifier::getProfitLoss(QDateTime startDate, QDateTime endDate)
{
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = beginLoad(ProfitAndLoss);
    const Result<ProfitLossDto> result = co_await m_service->getProfitLoss(startDate, endDate);
    if (self)
        finishLoad(ProfitAndLoss, load, result, [](AccountingState& s, const auto& pl) { s.profitLoss = pl; });
}

QCoro::Task<void> AccountingNotifier::getBalanceSheet(QDateTime asOfDate)
{
    const Guarded<AccountingNotifier> self(this);
    const quint64 load = beginLoad(Sheet);
    const Result<BalanceSheetDto> result = co_await m_service->getBalanceSheet(asOfDate);
    if (self)
        finishLoad(Sheet, load, result, [](AccountingState& s, const auto& sheet) { s.balanceSheet = sheet; });
}

} // namespace kelvora
