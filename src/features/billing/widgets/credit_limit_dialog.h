#pragma once

// "Credit Limit Exceeded": shown when a credit customer is chosen at or over the limit, and when
// checkout refuses a credit sale. "Remove Customer" takes the customer off the bill; "Understood"
// keeps it. A tap outside does not close it.

#include <QDialog>

#include <functional>

namespace kelvora {

class CreditLimitDialog : public QDialog {
    Q_OBJECT
public:
    CreditLimitDialog(const QString& name, double creditLimit, double outstanding,
                      std::function<void()> removeCustomer, QWidget* parent = nullptr);

    // Opens a dialog that deletes itself when closed.
    static CreditLimitDialog* launch(const QString& name, double creditLimit, double outstanding,
                                     std::function<void()> removeCustomer, QWidget* parent);
};

} // namespace kelvora
