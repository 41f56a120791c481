#pragma once

// The three statements of the books, each shown from the books' holder (which loads them) and asked for
// again when its dates change:
// - "Trial Balance": every account's debit and credit balance for a range of days, both totals and
//   whether they balance;
// - "Profit & Loss": income, expenses and the net profit or loss for a range, with the accounts; a row
//   opens the account's ledger;
// - "Balance Sheet": assets, liabilities and equity as of one day, with the retained earnings and
//   whether assets equal liabilities and equity; a row opens the account's ledger. The three sections
//   stand side by side when the page is wider than 800 px, else one above the other.
// A refused or failed load shows "Error: <message>" in place of the statement, never zero figures.

#include "features/accounting/models/accounting_records.h"
#include "features/accounting/screens/statement_screen_base.h"

#include <QDateTime>
#include <QWidget>

#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kelvora {

class AccountSection;
class ProviderContainer;
class TextTableModel;
class TextTableView;
struct AccountingState;

// Two figures balance when they differ by less than 0.01 (a difference of 0.01 does not).
bool figuresBalance(double a, double b);

struct TrialBalanceTotals {
    double debit = 0;
    double credit = 0;
    bool balanced = true;
};
TrialBalanceTotals trialBalanceTotals(const std::vector<TrialBalanceLineDto>& lines);

// The net card of the profit and loss statement: "Net Profit" for 0 and more, else "Net Loss"; the
// amount without its sign.
struct NetCard {
    QString title;
    double amount = 0;
    bool profit = true;
};
NetCard netCard(double netProfitOrLoss);

// Liabilities, equity and retained earnings together (the server's totals), and whether the assets equal them.
struct SheetCheck {
    double liabilitiesAndEquity = 0;
    bool balanced = true;
};
SheetCheck balanceSheetCheck(const BalanceSheetDto& sheet);

class TrialBalanceScreen : public RangeStatementScreen {
    Q_OBJECT
public:
    explicit TrialBalanceScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* exportButton() const { return m_export; }
    QLabel* status() const { return m_status; }
    TextTableModel* model() const { return m_model; }

private:
    void fetchData() override;
    void showState(const AccountingState& state) override;

    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
};

class ProfitLossScreen : public RangeStatementScreen {
    Q_OBJECT
public:
    explicit ProfitLossScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* incomeAmount() const { return m_income; }
    QLabel* expensesAmount() const { return m_expenses; }
    QLabel* netTitle() const { return m_netTitle; }
    QLabel* netAmount() const { return m_net; }
    AccountSection* incomeSection() const { return m_incomeSection; }
    AccountSection* expenseSection() const { return m_expenseSection; }

private:
    void fetchData() override;
    void showState(const AccountingState& state) override;

    QLabel* m_income = nullptr;
    QLabel* m_expenses = nullptr;
    QLabel* m_netTitle = nullptr;
    QLabel* m_net = nullptr;
    AccountSection* m_incomeSection = nullptr;
    AccountSection* m_expenseSection = nullptr;
};

class BalanceSheetScreen : public StatementScreen {
    Q_OBJECT
public:
    explicit BalanceSheetScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* assetsTotal() const { return m_assets; }
    QLabel* status() const { return m_status; }
    QLabel* liabilitiesTotal() const { return m_liabilities; }
    AccountSection* equitySection() const { return m_equitySection; }
    AccountSection* assetSection() const { return m_assetSection; }
    // The width the sections share, and whether they stand side by side in it.
    int pageWidth() const;
    bool sideBySide() const;

    void selectDate();
    void setAsOf(QDate day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fetchData() override;
    void showState(const AccountingState& state) override;

    QWidget* m_page = nullptr;
    QLabel* m_assets = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_liabilities = nullptr;
    QBoxLayout* m_sections = nullptr;
    AccountSection* m_assetSection = nullptr;
    AccountSection* m_liabilitySection = nullptr;
    AccountSection* m_equitySection = nullptr;
    QDateTime m_asOf;
};

} // namespace kelvora
