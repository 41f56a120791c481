#pragma once

// The orders customers placed from the public catalogue: the list at the left (the first shown when
// none is), the shown order at the right with its lines and total, and the actions of its status:
// Pending can be cancelled or confirmed, Confirmed completed. Orders stay the decoded JSON of the replies.

#include "core/container/request_generation.h"
#include "features/catalog/services/catalog_api.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class ProviderContainer;
class TextTableModel;
class TextTableView;

// The text and colour of an order status (0 Pending, 1 Confirmed, 2 Completed, 3 Cancelled, any other
// value or kind "Unknown").
struct OrderStatusLook {
    QString text;
    QColor colour;
};
OrderStatusLook orderStatusLook(const json& status);

class AdminOrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminOrdersScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AdminOrdersScreen() override;

    const json& orders() const { return m_orders; }
    const std::optional<json>& shown() const { return m_shown; }
    TextTableView* listView() const { return m_listView; }

    QCoro::Task<void> fetchOrders();
    QCoro::Task<void> fetchOrderDetails(QString orderId);
    QCoro::Task<void> updateStatus(QString orderId, int status);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderList();
    void renderShown();

    CatalogApi m_api;
    json m_orders = json::array();
    std::optional<json> m_shown;
    bool m_listBusy = true;
    bool m_shownBusy = false;
    RequestGeneration m_detailLoads; // the order picked last is the one whose details show

    QStackedWidget* m_listStack;
    TextTableModel* m_listModel;
    TextTableView* m_listView;
    QStackedWidget* m_shownStack;
    QBoxLayout* m_detailHeader; // the customer's name beside the status and actions, or above them when narrow
    QLabel* m_name;
    QLabel* m_contact;
    QLabel* m_chip;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    QPushButton* m_complete;
    TextTableModel* m_itemsModel;
    QLabel* m_total;
};

} // namespace kelvora
