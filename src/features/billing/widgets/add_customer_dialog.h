#pragma once

// "Add New Customer": name, phone number and an optional address, saved on the server; the customer
// the server returns becomes the bill's customer. How the outcome is told (toast or snack bar) is the
// opener's, through `report`.

#include "core/json_readers.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kelvora {

class BillingNotifier;
class BillingService;

class AddCustomerDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Missing, Created, Failed };
    // Missing: "Name and Phone are required."; Created: "Customer created!"; Failed: the server's message.
    using Report = std::function<void(Outcome outcome, const QString& message)>;

    AddCustomerDialog(BillingService& service, BillingNotifier& billing, Report report, QWidget* parent = nullptr);

    // Opens a dialog that deletes itself when closed.
    static AddCustomerDialog* launch(BillingService& service, BillingNotifier& billing, Report report, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* addressField() const { return m_address; }
    QPushButton* saveButton() const { return m_save; }

private:
    void save();

    BillingService& m_service;
    BillingNotifier& m_billing;
    Report m_report;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
};

} // namespace kelvora
