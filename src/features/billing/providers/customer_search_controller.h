#pragma once

// The customer area of the billing screen without its widgets: the search as the cashier types, the
// highlighted result and its keys, choosing a customer (wholesale switch and credit check), adding a
// customer on the spot, and attaching prescription images to the bill.

#include "core/container/state_notifier.h"
#include "core/json_readers.h"
#include "core/result.h"
#include "models/customer.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace kelvora {

class BillingNotifier;
class BillingService;
class DatabaseService;

struct CustomerSearchState {
    std::vector<Customer> results;
    int selectedIndex = -1;
    bool isSearching = false;
    bool nothingFound = false; // the last search of the text found no customer
};

// What choosing a customer asks the screen to show.
struct CustomerCreditCheck {
    enum class Kind { None, Warning, Dialog } kind = Kind::None;
    QString warningText;   // "<name> has ₹50 remaining of ₹500 limit."
    QString name;          // for the dialog
    double creditLimit = 0;
    double outstanding = 0;
};

// "Phone: … • Addr: … • Biz: … • GST: … • DL: …", present non-empty pairs only.
QString customerDetailLine(const Customer& customer);
CustomerCreditCheck creditCheckOnSelect(const Customer& customer);
// The name as the credit-limit dialog shows it: trimmed, every run of white space one blank.
QString creditDialogName(const QString& name);

class CustomerSearchController : public StateNotifier<CustomerSearchState> {
    Q_OBJECT
public:
    CustomerSearchController(BillingService& service, BillingNotifier& billing, DatabaseService& database);

    QCoro::Task<void> onCustomerSearchChanged(QString text);
    // Arrow keys (always taken) and the main Enter (taken when a result is highlighted). Selecting through
    // Enter reports its credit check to onSelected.
    bool handleKey(int key, bool isKeyDown);
    CustomerCreditCheck selectCustomer(const Customer& customer);
    void tapOutside();
    const QString& text() const { return m_text; }

    // Called with the credit check of a customer chosen by a key.
    std::function<void(const CustomerCreditCheck&)> onSelected;

    // "Save Customer": the created customer becomes the bill's, or the message to show.
    QCoro::Task<Result<Customer>> addCustomer(QString name, QString phoneNumber, QString address);
    // One image attached to the bill; false when it could not be queued.
    QCoro::Task<bool> attachPrescription(QString filePath);

private:
    void clearResults();

    BillingService& m_service;
    BillingNotifier& m_billing;
    DatabaseService& m_database;
    QString m_text;
};

} // namespace kelvora
