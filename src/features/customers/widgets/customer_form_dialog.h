#pragma once

// The dialog in which a customer is added or edited: the party form with the wholesale switch, "Cancel"
// and a save button ("Add" or "Update"). A save that works closes the dialog and reloads the customer
// list from its first page; one that fails shows the reason and keeps everything typed.

#include "models/customer.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

class QPushButton;
class QScrollArea;

namespace kelvora {

struct AddCustomerRequest;
class CustomerFormNotifier;
class PartyForm;
class ProviderContainer;

class CustomerFormDialog : public QDialog {
    Q_OBJECT
public:
    // `scope`: the container of the workspace tab the dialog is opened from (its own form holder).
    CustomerFormDialog(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent);
    ~CustomerFormDialog() override;

    // Opens the dialog (deleted when it closes) and returns at once.
    static CustomerFormDialog* open(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent);

    PartyForm& form() const { return *m_form; }
    QPushButton* saveButton() const { return m_save; }
    bool isEditing() const { return m_customerId.has_value(); }

    // The request the fields make now (texts trimmed, credit terms as numbers).
    AddCustomerRequest request() const;

private:
    QCoro::Task<void> save();
    void fill(const Customer& customer);
    void showBusy(bool busy);

    QPointer<ProviderContainer> m_scope;
    QPointer<CustomerFormNotifier> m_holder; // this tab's, while the tab lives
    std::optional<QString> m_customerId;
    PartyForm* m_form = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kelvora
