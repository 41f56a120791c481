#pragma once

// The Customers screen of a workspace tab: the tenant's customers page by page as cards, searched by name
// or phone, several selected for deletion, and from each card its history, its edit, its deletion and its
// ledger. The list is the application's one customer list; deletions go through this tab's form holder.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace kelvora {

class CustomerListModel;
class CustomerListView;
class HolderFollower;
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

    QLineEdit* searchField() const { return m_search; }
    CustomerListView* listView() const { return m_list; }
    QLabel* countLabel() const { return m_count; }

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
    void placeSelectionBar();
    void resizeEvent(QResizeEvent* event) override;

    ProviderContainer& m_scope;
    HolderFollower* m_follower = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_busy = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyHint = nullptr;
    QWidget* m_listArea = nullptr;
    CustomerListModel* m_model = nullptr;
    CustomerListView* m_list = nullptr;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectedCount = nullptr;
    QPushButton* m_bulkDelete = nullptr;
};

} // namespace kelvora
