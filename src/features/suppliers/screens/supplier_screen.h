#pragma once

// The Suppliers screen of a workspace tab: the tenant's suppliers page by page as cards, searched on the
// server by name, phone or GST number, several selected for deletion, and from each card its ledger, its
// edit, its activation and its deletion. The list is the application's one supplier list; changes go
// through this tab's form holder, whose messages the screen shows as toasts.

#include "features/suppliers/providers/supplier_provider.h"
#include "features/suppliers/widgets/supplier_cards.h"
#include "widgets/party_list_screen.h"

#include <QCoro/QCoroTask>

namespace kelvora {

class SupplierScreen : public PartyListScreen<SupplierListNotifier, SupplierCardDelegate> {
    Q_OBJECT
public:
    SupplierScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    // The flows behind a card's menu, for the keyboard and the tests as for the mouse.
    void showAddEditDialog(const SupplierResponse* supplier);
    void openLedger(const SupplierResponse& supplier);
    QCoro::Task<void> toggleActive(SupplierResponse supplier);
    QCoro::Task<void> confirmDelete(SupplierResponse supplier);

private:
    void addParty() override { showAddEditDialog(nullptr); }
    void showMenu(int row) override;
    QCoro::Task<bool> deleteParty(QString id) override;
    void showFormMessages();
};

} // namespace kelvora
