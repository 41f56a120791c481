#pragma once

// The account field of the accounting screens: typing filters the chart of accounts (code, name and
// group id, any case, anywhere), the matches open in a panel under the field, the arrow keys move the
// highlight (wrapping), Enter or a click chooses, Escape closes. Alt+A or the add button opens the
// account creation dialog and chooses the account made there. The field never shows another account
// than the one chosen: left with a retyped text, it chooses the account that text names exactly (its
// "code name", its code or its name), else it shows the chosen account again.
//
// The panel is a frameless child of the window, so the field keeps the focus while it is open; it is
// one list view over the matches, drawn by a delegate.

#include "features/accounting/models/accounting_records.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace kelvora {

class ProviderContainer;

// The accounts that match the field's text, for the panel's list.
class AccountMatchesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit AccountMatchesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setAccounts(std::vector<AccountDto> accounts);
    void append(AccountDto account);
    // The accounts whose code, name and group id joined with blanks contain `text`, any case; all for "".
    void filter(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const AccountDto& matchAt(int row) const { return m_accounts[m_matches[row]]; }
    int matchCount() const { return int(m_matches.size()); }
    // The one account whose "code name", code or name is `text` (blanks around it and case aside).
    std::optional<AccountDto> named(const QString& text) const;

private:
    std::vector<AccountDto> m_accounts;
    std::vector<QString> m_haystacks; // lower-cased "code name group", made once per account
    std::vector<int> m_matches;
};

class AccountAutocomplete : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelGap = 4;
    static constexpr int panelMaxHeight = 300;

    AccountAutocomplete(ProviderContainer& container, std::vector<AccountDto> accounts,
                        std::optional<AccountDto> initial = std::nullopt, QWidget* parent = nullptr);
    ~AccountAutocomplete() override;

    void setAccounts(std::vector<AccountDto> accounts);
    QLineEdit* field() const { return m_field; }
    QToolButton* addButton() const { return m_add; }
    // The panel while it is open, else null.
    QFrame* panel() const { return m_panel; }
    QListView* list() const { return m_list; }
    AccountMatchesModel& matches() { return m_model; }
    int highlighted() const { return m_highlight; }

    // Opens the creation dialog (what Alt+A and the add button do).
    void showCreateAccountDialog();

Q_SIGNALS:
    void selected(const kelvora::AccountDto& account);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(const QString& text);
    void openPanel();
    void closePanel();
    void placePanel();
    void setHighlight(int row);
    void choose(const AccountDto& account);
    // The field is left: a text that is not the chosen account's is settled (see above).
    void settleText();
    bool handleKey(QKeyEvent* key);

    ProviderContainer& m_container;
    AccountMatchesModel m_model;
    QLineEdit* m_field = nullptr;
    QToolButton* m_add = nullptr;
    QPointer<QFrame> m_panel;
    QListView* m_list = nullptr;
    QLabel* m_noMatch = nullptr;
    int m_highlight = -1;
    std::optional<AccountDto> m_chosen; // what the owner was last told of (or the initial account)
};

} // namespace kelvora
