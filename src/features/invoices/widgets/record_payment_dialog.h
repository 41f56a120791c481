#pragma once

// "Record Payment" against an unpaid server invoice: the remaining balance, the amount (the balance to
// begin with; an emptied field means the balance again) and the mode ("Cash", "UPI" or "Card").
// "Save Payment" takes any number as typed (zero, negative or above the balance included); text that is no
// number keeps the dialog open with "Please enter a valid amount".

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class RecordPaymentDialog : public QDialog {
    Q_OBJECT
public:
    RecordPaymentDialog(double balance, QWidget* parent);

    // The amount as typed: the balance when empty, none when the text is not a number.
    std::optional<double> amount() const;
    QString mode() const;

    QLabel* balanceLabel() const { return m_balance; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* modeChoice() const { return m_mode; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The shortest decimal text of a value that still reads as a real number (150 -> "150.0").
    static QString amountText(double value);

private:
    void save();

    double m_balanceValue;
    QLabel* m_balance = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_mode = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace kelvora
