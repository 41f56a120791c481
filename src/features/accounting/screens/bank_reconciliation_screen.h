#pragma once

// Pairing lines of a bank statement with entries of the books: the statement's lines on the left, the
// suggested entries on the right, and "Match" between them once one of each is chosen. The rows are
// fixed examples ("Sample figures"); matching is not recorded yet, and "Match" says so and clears the
// choice.

#include <QWidget>

#include <vector>

class QListWidget;
class QPushButton;

namespace kelvora {

struct BankRow {
    QString date; // as the statement gives it
    QString description;
    double amount = 0; // deposits and receipts above 0, payments and fees below
};

// A row's amount as the panels write it: two decimals, no rupee sign (-15 -> "-15.00").
QString bankAmountText(double amount);

class BankReconciliationScreen : public QWidget {
    Q_OBJECT
public:
    explicit BankReconciliationScreen(QWidget* parent = nullptr);

    QListWidget* statementList() const { return m_statement; }
    QListWidget* ledgerList() const { return m_ledger; }
    QPushButton* matchButton() const { return m_match; }

private:
    QListWidget* panel(const QString& title, const std::vector<BankRow>& rows, const QString& name,
                       QWidget* parent, QWidget*& box);
    void match();
    void updateMatch();

    QListWidget* m_statement = nullptr;
    QListWidget* m_ledger = nullptr;
    QPushButton* m_match = nullptr;
};

} // namespace kelvora
