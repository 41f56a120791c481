#pragma once

// The Suppliers screen of a workspace tab: the tenant's suppliers page by page as cards, searched on the
// server by name, phone or GST number, several selected for deletion, and from each card its ledger, its
// edit, its activation and its deletion. The list is the application's one supplier list; changes go
// through this tab's form holder, whose messages the screen shows as toasts.

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace kelvora {

class HolderFollower;
class PartyListFrame;
class ProviderContainer;
class SupplierListModel;
class SupplierListView;
struct SupplierResponse;
template <class Item>
struct PagedSelectionState;
enum class SupplierCardPart;

class SupplierScreen : public QWidget {
    Q_OBJECT
public:
    // A next page is asked for once the end of the list is this close.
    static constexpr int nextPageDistance = 200;

    SupplierScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    QLineEdit* searchField() const;
    SupplierListView* listView() const { return m_list; }
    QLabel* countLabel() const;

    // The flows behind a card's menu, for the keyboard and the tests as for the mouse.
    void showAddEditDialog(const SupplierResponse* supplier);
    void openLedger(const SupplierResponse& supplier);
    QCoro::Task<void> toggleActive(SupplierResponse supplier);
    QCoro::Task<void> confirmDelete(SupplierResponse supplier);
    QCoro::Task<void> confirmBulkDelete();

private:
    void render(const PagedSelectionState<SupplierResponse>& state);
    void onPart(int row, SupplierCardPart part);
    void onLongPress(int row);
    void showMenu(int row);
    void showFormMessages();

    ProviderContainer& m_scope;
    HolderFollower* m_follower = nullptr;
    PartyListFrame* m_frame = nullptr;
    SupplierListModel* m_model = nullptr;
    SupplierListView* m_list = nullptr;
};

} // namespace kelvora
