#pragma once

// The customer area of the desktop counter, under its header: with no customer, the search field (F2)
// with its results, highlighted by the arrow keys and chosen by Enter or a click, and the button that adds
// a customer on the spot; with a customer, a card with the name and details, the prescription button
// and the remove button. Choosing a credit customer near or over the limit warns. The bill's customer
// and prescriptions live in the billing state; only the search lives here.

#include "core/json_readers.h"
#include "core/widgets/app_notification.h"
#include "models/customer.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kelvora {

class BillingNotifier;
class BillingService;
class CustomerSearchController;
class DatabaseService;
struct CustomerCreditCheck;

class BillingCustomerArea : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> focusMedicineSearch;              // after a customer is chosen
        std::function<void(const QString& name, double limit, double outstanding)> showCreditLimitDialog;
        std::function<QString()> pickImage;                     // a file path, or empty when nothing was chosen
    };

    BillingCustomerArea(BillingNotifier& billing, BillingService& service, DatabaseService& database, Hooks hooks,
                        QWidget* parent = nullptr);
    ~BillingCustomerArea() override;

    QLineEdit* searchField() const { return m_field; }
    CustomerSearchController& controller() const { return *m_controller; }

    void selectCustomer(const Customer& customer);
    void showAddCustomerPopup();
    QCoro::Task<void> uploadPrescription();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBill();
    void showResults();
    void creditCheck(const CustomerCreditCheck& check);
    void toast(const QString& message, AppNotificationType type, std::optional<QString> title,
               std::chrono::milliseconds duration = std::chrono::milliseconds(4000));

    BillingNotifier& m_billing;
    BillingService& m_service;
    Hooks m_hooks;
    std::unique_ptr<CustomerSearchController> m_controller;

    QWidget* m_searchBlock = nullptr; // the "customer_search" tap region: field and results
    QLineEdit* m_field = nullptr;
    QProgressBar* m_searching = nullptr;
    QListWidget* m_results = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_details = nullptr;
    QPushButton* m_prescription = nullptr;
};

} // namespace kelvora
