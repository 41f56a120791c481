#pragma once

// The dialog in which a customer is added or edited: the party form with the wholesale switch, "Cancel"
// and a save button ("Add" or "Update"). A save that works closes the dialog and reloads the customer
// list from its first page; one that fails shows the reason and keeps everything typed.

#include "models/customer.h"
#include "widgets/party_form/party_form_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

namespace kelvora {

struct AddCustomerRequest;
class CustomerFormNotifier;
class ProviderContainer;

class CustomerFormDialog : public PartyFormDialog {
    Q_OBJECT
public:
    // `scope`: the container of the workspace tab the dialog is opened from (its own form holder).
    CustomerFormDialog(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent);
    ~CustomerFormDialog() override;

    // Opens the dialog (deleted when it closes) and returns at once.
    static CustomerFormDialog* open(ProviderContainer& scope, std::optional<Customer> customer, QWidget* parent);

    // The request the fields make now (texts trimmed, credit terms as numbers).
    AddCustomerRequest request() const;

private:
    QCoro::Task<void> save() override;
    void fill(const Customer& customer);

    QPointer<ProviderContainer> m_scope;
    QPointer<CustomerFormNotifier> m_holder; // this tab's, while the tab lives
    std::optional<QString> m_customerId;
};

} // namespace kelvora
