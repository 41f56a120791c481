#pragma once

// The Inventory screen of a workspace tab: the application's one inventory list (inventoryProvider) with
// its quick filters, schedule, counters, pager and selection, shown as medicine cards. From here the
// medicine form, the stock adjustments, the bulk tools, the alerts drawer, the filter dialog and a
// medicine's price history are opened. The screen holds only the search field and its pause; the list
// keeps its filters, page and selection while the user is elsewhere.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace kelvora {

class BusyMark;
class HolderFollower;
class InventoryAlertsDrawer;
class LoadStateStack;
class MedicineListModel;
class MedicineListView;
class ProviderContainer;
class Timer;
struct InventoryState;
struct MedicineListItemDto;
enum class MedicineCardPart;

class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay{400};
    // Ids sent in one bulk delete request.
    static constexpr int deleteChunk = 200;

    InventoryScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    MedicineListView* listView() const { return m_list; }
    InventoryAlertsDrawer* alertsDrawer() const { return m_drawer; }

    // The flows behind a card's buttons and the header's, for the keyboard and the tests as for the mouse.
    void openMedicineForm(const QString& medicineId);
    void openPriceHistory(const MedicineListItemDto& medicine);
    QCoro::Task<void> confirmDelete(MedicineListItemDto medicine);
    QCoro::Task<void> confirmBulkDelete();
    QCoro::Task<void> setAllowBilling(QString medicineId, bool allow);
    void hardRefresh();
    void openAlerts();
    void openFilters();

private:
    void render(const InventoryState& state);
    void onPart(int row, MedicineCardPart part);
    void onLongPress(int row);
    // A page over the window; the list is refreshed when it closes.
    void openPage(QWidget* screen, const QString& title);
    void placeOverlays();
    void resizeEvent(QResizeEvent* event) override;

    ProviderContainer& m_scope;
    HolderFollower* m_follower = nullptr;
    // The list holder rendered last: one made anew (a medicine saved discards the list) is given the
    // search the field shows.
    QPointer<QObject> m_renderedHolder;
    bool m_renderedAny = false;
    Timer* m_searchTimer = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_refresh = nullptr;
    BusyMark* m_refreshBusy = nullptr;
    QToolButton* m_alerts = nullptr;
    QLabel* m_alertsBadge = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_filters = nullptr;
    QList<QPushButton*> m_chips;
    QComboBox* m_schedule = nullptr;
    QList<QLabel*> m_statCounts;
    LoadStateStack* m_body = nullptr;
    QStackedLayout* m_listStates = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_listArea = nullptr;
    MedicineListModel* m_model = nullptr;
    MedicineListView* m_list = nullptr;
    QComboBox* m_pageSize = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_pageText = nullptr;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectedCount = nullptr;
    QPushButton* m_bulkDelete = nullptr;
    InventoryAlertsDrawer* m_drawer = nullptr;
};

} // namespace kelvora
