#pragma once

// The Customers screen of a workspace tab: the tenant's customers page by page as cards, searched by name
// or phone, several selected for deletion, and from each card its history, its edit, its deletion and its
// ledger. The list is the application's one customer list; deletions go through this tab's form holder.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace kelvora {

class CustomerListModel;
class CustomerListView;
class HolderFollower;
class PartyListFrame;
class ProviderContainer;
struct Customer;
template <class Item>
struct PagedSelectionState;
enum class CustomerCardPart;

class CustomerScreen : public QWidget {
    Q_OBJECT
public:
    // A next page is asked for once the end of the list is this close.
    static constexpr int nextPageDistance = 200;

    CustomerScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    QLineEdit* searchField() const;
    CustomerListView* listView() const { return m_list; }
    QLabel* countLabel() const;

    // The flows behind a card's menu, for the keyboard and the tests as for the mouse.
    void showCustomerHistory(const Customer& customer);
    void showCustomerForm(const Customer* customer);
    void openLedger(const Customer& customer);
    QCoro::Task<void> confirmDelete(Customer customer);
    QCoro::Task<void> confirmBulkDelete();

private:
    void render(const PagedSelectionState<Customer>& state);
    void onPart(int row, CustomerCardPart part);
    void onLongPress(int row);
    void showMenu(int row);

    ProviderContainer& m_scope;
    HolderFollower* m_follower = nullptr;
    PartyListFrame* m_frame = nullptr;
    CustomerListModel* m_model = nullptr;
    CustomerListView* m_list = nullptr;
};

} // namespace kelvora
