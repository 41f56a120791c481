#pragma once

// "Expense Entry": one business expense against an expense category (amount, description, date and how
// it was paid), sent to the books' service; the server records it as a voucher and answers with its
// number. Ctrl+A anywhere saves, Alt+D opens the date picker; Enter moves from the amount to the
// description and on to the date, a picked date moves on to the payment mode. Nothing is sent while the
// amount is empty ("Required"), without a category (one without an id is none), or while a post runs; the amount goes as
// typedAmount reads it (0 for text that is no number), and the server decides. A saved expense shows
// "Expense recorded: <number>" ("EXP-XX" when the reply names none) and empties the form but for the
// category; a refusal shows "Error: <message>".

#include "core/json_readers.h"
#include "features/accounting/screens/voucher_screen_base.h"

#include <QDateTime>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

struct ExpenseForm {
    QString categoryId;
    double amount = 0;
    QString description;
    QDateTime expenseDate;
    QString paymentMode; // "Cash", "Bank", "Cheque", "UPI"
    QString chequeNo;
    QString chequeDate;  // free text, as typed
    QString transactionRef;
};

// The body of an expense: categoryId, amount, description, expenseDate, paymentMode, then chequeNo and
// chequeDate for "Cheque" only, transactionRef for "Bank" and "UPI" only.
json expenseBody(const ExpenseForm& form);

class ExpenseEntryScreen : public VoucherScreen {
    Q_OBJECT
public:
    explicit ExpenseEntryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    LoadStateStack* body() const { return m_body; }
    QComboBox* categoryBox() const { return m_category; }
    QLineEdit* amountField() const { return m_amount; }
    QLabel* amountProblem() const { return m_amountProblem; }
    QLineEdit* descriptionField() const { return m_description; }
    QPushButton* dateField() const { return m_date; }
    QComboBox* modeBox() const { return m_mode; }
    QLineEdit* chequeNumberField() const { return m_chequeNo; }
    QLineEdit* chequeDateField() const { return m_chequeDate; }
    QLineEdit* referenceField() const { return m_reference; }
    const QDateTime& expenseDate() const { return m_expenseDate; }

    void save();
    void clear();
    void selectDate();

private:
    void loadCategories();
    void showMode();
    void showDate();
    void saved() override { clear(); }

    LoadStateStack* m_body = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountProblem = nullptr;
    QLineEdit* m_description = nullptr;
    QPushButton* m_date = nullptr;
    QComboBox* m_mode = nullptr;
    QWidget* m_chequeRow = nullptr;
    QWidget* m_referenceRow = nullptr;
    QLineEdit* m_chequeNo = nullptr;
    QLineEdit* m_chequeDate = nullptr;
    QLineEdit* m_reference = nullptr;
    QDateTime m_expenseDate;
};

} // namespace kelvora
