#pragma once

// The one client of the server's books below /api/v1/accounting: the chart of accounts, vouchers, the
// day book, expenses, the statements and ledger, budgets, fixed assets and aging. Every operation answers
// with a Result and never lets an error escape:
// - a reply outside 2xx fails with the server's `message` (else "Request failed (<status>)"), so a
//   refusal never reads as empty figures or as a record that cannot be read;
// - a list reply that is no array gives an empty list; an object reply that is no object fails;
// - a record that cannot be read fails with the reader's text ("id is missing");
// - a transport failure (no connection, time-out, 5xx) fails with the shared client's text.
// Ids are whole path segments (ApiPath); dates go as local wall-clock text without a zone (isoLocal).

#include "core/json_readers.h"
#include "core/result.h"
#include "features/accounting/models/accounting_records.h"
#include "features/accounting/models/advanced_records.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <optional>
#include <vector>

namespace kelvora {

class ApiClient;
class ApiPath;
class ApiQuery;

class AccountingService {
public:
    explicit AccountingService(ApiClient& api) : m_api(api) {}

    // Chart of accounts.
    QCoro::Task<Result<std::vector<AccountDto>>> getChartOfAccounts();
    QCoro::Task<Result<void>> seedAccounts();
    QCoro::Task<Result<AccountDto>> createAccount(CreateAccountRequest request);

    // Vouchers and the day book.
    QCoro::Task<Result<JournalEntryDto>> createJournalEntry(CreateJournalEntryRequest request);
    QCoro::Task<Result<json>> reverseVoucher(QString id);
    // Body: fromAccountId, toAccountId, amount, narration. The reply carries "voucherNumber".
    QCoro::Task<Result<json>> recordContra(json body);
    QCoro::Task<Result<std::vector<DaybookEntryDto>>> getDaybook(QDateTime date);

    // Expenses.
    QCoro::Task<Result<std::vector<json>>> getExpenseCategories();
    QCoro::Task<Result<json>> createExpenseCategory(json body);
    QCoro::Task<Result<json>> recordExpense(json body);

    // Statements and the ledger of one account.
    // A bare list, or an object's "entries" list; anything else is an empty list.
    QCoro::Task<Result<std::vector<TrialBalanceLineDto>>> getTrialBalance(QDateTime startDate, QDateTime endDate);
    QCoro::Task<Result<ProfitLossDto>> getProfitLoss(QDateTime startDate, QDateTime endDate);
    QCoro::Task<Result<BalanceSheetDto>> getBalanceSheet(QDateTime asOfDate);
    QCoro::Task<Result<GeneralLedgerDto>> getGeneralLedger(QString accountId, std::optional<QDateTime> startDate,
                                                          std::optional<QDateTime> endDate);

    // Budgets, fixed assets and aging.
    QCoro::Task<Result<std::vector<Budget>>> getBudgets();
    QCoro::Task<Result<BudgetComparison>> getBudgetVsActuals(QString id);
    QCoro::Task<Result<std::vector<FixedAsset>>> getFixedAssets();
    // Body: newAssetBody's.
    QCoro::Task<Result<json>> createFixedAsset(json body);
    QCoro::Task<Result<json>> depreciateAsset(QString id);
    QCoro::Task<Result<AgingReport>> getAgingReceivable();
    QCoro::Task<Result<AgingReport>> getAgingPayable();

private:
    // The reply body of a 2xx answer, or the failure.
    QCoro::Task<Result<json>> call(QByteArray method, ApiPath path, ApiQuery query, std::optional<json> body);
    QCoro::Task<Result<json>> object(QByteArray method, ApiPath path, ApiQuery query, std::optional<json> body);
    QCoro::Task<Result<std::vector<json>>> objectList(ApiPath path);

    ApiClient& m_api;
};

} // namespace kelvora
