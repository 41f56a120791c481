#pragma once

// "Chart of Accounts": the chart held by the books' holder, grouped by account type in sections that
// open and close. An empty chart offers "Seed Default Chart of Accounts". "New Account" or Alt+A opens
// the account creation dialog (after the chart has been seeded). Delete on an account's row (the press,
// not its repeats) says that system accounts cannot be deactivated, and that deactivating any other is
// not available yet: nothing is sent and nothing changes.

#include "features/accounting/models/accounting_records.h"

#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;
struct AccountingState;

struct AccountGroup {
    QString type;
    std::vector<AccountDto> accounts; // in chart order
    bool fixed = true;                // one of the five types, open at first; other types start closed
};

// "Asset", "Liability", "Equity", "Income" and "Expense", each also when empty, then a group per other
// type in the order first met; each account in the group named exactly by its type.
std::vector<AccountGroup> groupAccounts(const std::vector<AccountDto>& chart);

class ChartOfAccountsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChartOfAccountsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    LoadStateStack* body() const { return m_body; }
    bool showsSeedView() const;
    QPushButton* seedButton() const { return m_seed; }
    QPushButton* newAccountButton() const { return m_newAccount; }
    // The section of one type: its header (a toggle) and its table; null when there is none.
    QToolButton* groupHeader(const QString& type) const;
    TextTableView* groupTable(const QString& type) const;

    void createNewAccount();
    void seed();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section {
        QToolButton* header = nullptr;
        TextTableView* table = nullptr;
        TextTableModel* model = nullptr;
        std::vector<AccountDto> accounts;
    };

    void showState(const AccountingState& state);
    void showGroups(const std::vector<AccountDto>& chart);
    void deactivate(const AccountDto& account);

    ProviderContainer& m_container;
    QPushButton* m_newAccount = nullptr;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_seed = nullptr;
    QWidget* m_groupsPage = nullptr;
    QVBoxLayout* m_groupsColumn = nullptr;
    std::vector<Section> m_sections;
    std::map<QString, bool> m_open;
    std::vector<AccountDto> m_shown;
    bool m_hasShown = false;
    bool m_opened = false;
};

} // namespace kelvora
