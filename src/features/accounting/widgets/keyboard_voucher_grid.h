#pragma once

// The debit and credit lines of a voucher, typed without the mouse. Each row has its side ("Dr"/"Cr";
// Space, D or C on the side button switches it), an account picker and an amount; the footer keeps the
// totals and the difference, green when the voucher balances and red otherwise.
//
// Keys: Ctrl+A or Ctrl+Enter anywhere in the grid ask the owner to save (once per press, even in a text
// field); Enter in an amount field moves to the next row's account, or on the last row adds a row of
// the other side (Ctrl+Enter there does both: the save, then the Enter); Alt+D in a row deletes it
// while more than two rows are left.
//
// Amounts are read to the paisa: totals, the difference and the balance test are counted in paise, so
// 0.1 + 0.2 against 0.3 balances. An amount beyond maxAmount counts as 0 in the totals and cannot be
// posted. The grid never posts: the owner reads linesToPost(), which refuses a row with an amount too
// large, an amount but no account, or a negative amount, naming the row.

#include "features/accounting/models/accounting_records.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvora {

class AccountAutocomplete;
class ProviderContainer;

// One line of the grid; its views are bound to it, not to its position.
struct VoucherGridRow {
    QString entryType; // "Dr" or "Cr"
    std::optional<AccountDto> account;
    QWidget* view = nullptr;
    QPushButton* side = nullptr;
    AccountAutocomplete* picker = nullptr;
    QLineEdit* amountField = nullptr;
    QToolButton* remove = nullptr;

    // The amount typed, in paise; text that is no number (an empty field too) is 0.
    qint64 amountPaise() const;
};

class KeyboardVoucherGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int focusDelayMs = 50;
    // The largest amount a row holds, in rupees: paise of sums of such amounts stay exact.
    static constexpr double maxAmount = 1e13;

    KeyboardVoucherGrid(ProviderContainer& container, std::vector<AccountDto> accounts, std::function<void()> onSave,
                        QWidget* parent = nullptr);
    ~KeyboardVoucherGrid() override;

    void setAccounts(std::vector<AccountDto> accounts);

    int rowCount() const { return int(m_rows.size()); }
    const VoucherGridRow& row(int index) const { return *m_rows[index]; }

    qint64 totalDebitPaise() const;
    qint64 totalCreditPaise() const;
    double totalDebits() const { return double(totalDebitPaise()) / 100.0; }
    double totalCredits() const { return double(totalCreditPaise()) / 100.0; }
    // |debits - credits|.
    double difference() const;
    // Debits equal credits, and they are above zero.
    bool isBalanced() const;

    struct Lines {
        std::vector<CreateJournalLineRequest> lines; // rows with an account and an amount above 0, in order
        QString problem;                             // why the voucher cannot go; empty when it can
    };
    Lines linesToPost() const;
    // "Row <n> has an amount too large" for the first row whose amount is beyond maxAmount; empty when
    // there is none.
    QString amountsProblem() const;

    void addRow();
    void deleteRow(int index);
    void toggleSide(int index);

    QLabel* debitsLabel() const { return m_debits; }
    QLabel* creditsLabel() const { return m_credits; }
    QLabel* differenceLabel() const { return m_difference; }
    QFrame* footer() const { return m_footer; }

    // Text that reads as an amount: a decimal number with blanks around it allowed; anything else is 0.
    static qint64 readPaise(const QString& text);
    // Text that reads as a number beyond maxAmount either way.
    static bool beyondMaxAmount(const QString& text);

private:
    void appendRow(const QString& side);
    int rowOf(const QWidget* widget) const;
    bool takeKey(const QKeyEvent& key, QWidget* target, bool act);
    void enterInAmount(int index);
    void focusPicker(int index);
    void refreshTotals();

    ProviderContainer& m_container;
    std::vector<AccountDto> m_accounts;
    std::function<void()> m_onSave;
    std::vector<std::unique_ptr<VoucherGridRow>> m_rows;
    QVBoxLayout* m_rowsLayout = nullptr;
    QFrame* m_footer = nullptr;
    QLabel* m_debits = nullptr;
    QLabel* m_credits = nullptr;
    QLabel* m_difference = nullptr;
};

} // namespace kelvora
