#pragma once

// The Customers screen of a workspace tab: the tenant's customers page by page as cards, searched by name
// or phone, several selected for deletion, and from each card its history, its edit, its deletion and its
// ledger. The list is the application's one customer list; deletions go through this tab's form holder.

#include "features/customers/providers/customer_provider.h"
#include "features/customers/widgets/customer_cards.h"
#include "widgets/party_list_screen.h"

#include <QCoro/QCoroTask>

namespace kelvora {

class CustomerScreen : public PartyListScreen<CustomerListNotifier, CustomerCardDelegate> {
    Q_OBJECT
public:
    CustomerScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    // The flows behind a card's menu, for the keyboard and the tests as for the mouse.
    void showCustomerHistory(const Customer& customer);
    void showCustomerForm(const Customer* customer);
    void openLedger(const Customer& customer);
    QCoro::Task<void> confirmDelete(Customer customer);

private:
    void addParty() override { showCustomerForm(nullptr); }
    void openParty(int row) override;
    void showMenu(int row) override;
    QCoro::Task<bool> deleteParty(QString id) override;
};

} // namespace kelvora
