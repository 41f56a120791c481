#pragma once

// What the statement screens (trial balance, profit and loss, balance sheet, general ledger) show alike:
// a body that is a spinner, "Error: <message>" in red, "No data", or the statement; the range button's
// label; and a section card of accounts whose rows open the account's ledger.

#include "features/accounting/models/accounting_records.h"
#include "widgets/load_state_stack.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>

#include <optional>
#include <vector>

class QLabel;

namespace kelvora {

class TextTableModel;
class TextTableView;

class StatementBody : public LoadStateStack {
    Q_OBJECT
public:
    explicit StatementBody(const QString& name, QWidget* parent = nullptr);

    // The statement's page; the body takes it.
    void setStatement(QWidget* statement);
    // In this order: a spinner while loading, the error, "No data" when there is no statement, else it.
    void showFor(bool loading, const std::optional<QString>& error, bool hasStatement);
    bool showsNoData() const;
    bool showsStatement() const;

private:
    QStackedWidget* m_pages = nullptr;
};

// "01 Dec 2026 - 15 Dec 2026".
QString rangeLabel(const QDateTime& start, const QDateTime& end);

// The accounting pickers' bounds.
inline QDate firstBookDay() { return QDate(2000, 1, 1); }
inline QDate lastBookDay() { return QDate(2100, 1, 1); }

// A card of accounts: a header band in the section's colour, then one row per account (name, code, its
// amount in rupees); a click on a row or Enter on it asks for the account's ledger.
// An extra row (Retained Earnings) is bold and opens nothing.
class AccountSection : public QFrame {
    Q_OBJECT
public:
    AccountSection(const QString& title, QColor colour, QWidget* parent = nullptr);

    struct Extra {
        QString title;
        double amount = 0;
    };
    void setAccounts(const std::vector<AccountDto>& accounts, std::optional<Extra> extra = std::nullopt);

    TextTableView* table() const { return m_table; }
    TextTableModel* model() const { return m_model; }

Q_SIGNALS:
    void ledgerAsked(const QString& accountId);

private:
    void choose(int row);

    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
    std::vector<QString> m_ids;
};

} // namespace kelvora
