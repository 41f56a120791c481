#pragma once

// The chart of accounts and the last trial balance, profit and loss statement and balance sheet loaded,
// with one loading flag and one error text. Screens load through it when they open and show its state:
// the chart through the application's holder, the statements through their tab's (below).
//
// The loads are kept as LoadsByKind keeps them: a failure keeps every figure loaded before, and the
// figures on screen are those of the dates asked for last.

#include "core/container/loads_by_kind.h"
#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/accounting/models/accounting_records.h"
#include "features/accounting/services/accounting_service_provider.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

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

class AccountingNotifier : public LoadsByKind<AccountingState> {
    Q_OBJECT
public:
    explicit AccountingNotifier(ProviderHandle<AccountingService> service) : m_service(service) {}

    QCoro::Task<void> fetchChartOfAccounts();
    QCoro::Task<void> getTrialBalance(QDateTime startDate, QDateTime endDate);
    QCoro::Task<void> getProfitLoss(QDateTime startDate, QDateTime endDate);
    QCoro::Task<void> getBalanceSheet(QDateTime asOfDate);

private:
    enum Kind { Chart, Trial, ProfitAndLoss, Sheet };

    ProviderHandle<AccountingService> m_service;
};

// The signed-in tenant's chart of accounts, one for the application (every screen that picks an account
// sees the same chart): sign-in and sign-out forget it.
inline const Provider<AccountingNotifier> accountingProvider{
    QStringLiteral("accounting"), [](Ref& ref) { return std::make_unique<AccountingNotifier>(ref.read(accountingServiceProvider)); },
    Lifetime::signedIn};

// The statements (trial balance, profit and loss, balance sheet), one holder per workspace tab: each
// tab's statement screens ask for their own periods, so the figures a tab shows are those of the period
// it shows, never another tab's.
inline const Provider<AccountingNotifier> accountingReportsProvider{
    QStringLiteral("accountingReports"),
    [](Ref& ref) { return std::make_unique<AccountingNotifier>(ref.read(accountingServiceProvider)); },
    Lifetime::signedIn | Lifetime::perTab};

} // namespace kelvora
