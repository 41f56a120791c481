#pragma once

// The customer block of the compact counter: while no customer is chosen, the search field (its
// results float over the page under it) with the add-customer button; once one is chosen, a card with
// the name, the detail line, the prescription button and the close button. Choosing a customer gives
// no credit warning here.

#include "core/json_readers.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class BusyMark;

class BillingNotifier;
class BillingService;
class CustomerSearchController;
class DatabaseService;
class FloatingResultsList;

class MobileCustomerBlock : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        BillingNotifier& billing;
        BillingService& service;
        DatabaseService& database;
        std::function<QString(QWidget* parent)> pickImageFile; // empty: the platform's file chooser
    };

    // page: the page over which the results float.
    MobileCustomerBlock(Deps deps, QWidget* page);
    ~MobileCustomerBlock() override;

    QLineEdit* field() const { return m_field; }
    // Follows the billing state (chosen customer, prescriptions).
    void showState();
    // Places the floating results again (the page changed size).
    void showResults();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAddCustomerPopup();
    QCoro::Task<void> uploadPrescription();

    Deps m_deps;
    QWidget* m_page;
    std::unique_ptr<CustomerSearchController> m_customers;
    QWidget* m_searchBlock = nullptr;
    QLineEdit* m_field = nullptr;
    BusyMark* m_busy = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_details = nullptr;
    QPushButton* m_prescription = nullptr;
    FloatingResultsList* m_results = nullptr;
};

} // namespace kelvora
