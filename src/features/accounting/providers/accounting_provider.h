#pragma once

// The chart of accounts and the last trial balance, profit and loss statement and balance sheet loaded,
// for the whole application, with one loading flag and one error text. Screens load through it when
// they open and show its state.
//
// - A load clears the error when it starts; a failure sets it and keeps every figure loaded before.
// - isLoading stays set while any load runs.
// - Of two loads of one kind only the newest may change the state: an older reply that arrives late
//   is dropped, so the figures on screen are those of the dates asked for last.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/accounting/models/accounting_records.h"
#include "features/accounting/services/accounting_service_provider.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <array>
#include <optional>
#include <vector>

namespace kelvora {

class AccountingService;

struct AccountingState {
    std::vector<AccountDto> chartOfAccounts;
    std::optional<std::vector<TrialBalanceLineDto>> trialBalance; // none until the first load
    std::optional<ProfitLossDto> profitLoss;
    std::optional<BalanceSheetDto> balanceSheet;
    bool isLoading = false;
    std::optional<QString> error;
};

class AccountingNotifier : public StateNotifier<AccountingState> {
    Q_OBJECT
public:
    explicit AccountingNotifier(ProviderHandle<AccountingService> service) : m_service(service) {}

    QCoro::Task<void> fetchChartOfAccounts();
    QCoro::Task<void> getTrialBalance(QDateTime startDate, QDateTime endDate);
    QCoro::Task<void> getProfitLoss(QDateTime startDate, QDateTime endDate);
    QCoro::Task<void> getBalanceSheet(QDateTime asOfDate);

private:
    enum Kind { Chart, Trial, ProfitAndLoss, Sheet, KindCount };

    // Marks the start of a load of `kind`; its number among the loads of that kind.
    quint64 begin(Kind kind);
    // Applies the outcome when it is the newest of its kind, and ends the load either way.
    template <class T, class Apply>
    void finish(Kind kind, quint64 load, const Result<T>& result, Apply apply);

    ProviderHandle<AccountingService> m_service;
    std::array<quint64, KindCount> m_latest{};
    int m_running = 0;
};

// The signed-in tenant's books: sign-in and sign-out forget them.
inline const Provider<AccountingNotifier> accountingProvider{
    QStringLiteral("accounting"), [](Ref& ref) { return std::make_unique<AccountingNotifier>(ref.read(accountingServiceProvider)); },
    Lifetime::signedIn};

} // namespace kelvora
