#pragma once

// The laboratory's working screen: the pending orders of the hospital holder counted by stage, a queue
// narrowed by stage tab and search text, and an inspector of the selected order from which the
// specimen is collected, result values are saved and verified, and the lab report opened. "New Walk-in
// Order" orders tests for a patient without an encounter. The queue loads after the screen is first
// shown, on "Refresh" and after each action; the inspector shows the order as it was when selected until
// an action selects it again.

#include "core/container/request_generation.h"
#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <map>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class QGridLayout;
class QStackedWidget;

namespace kelvora {

class EmptyView;
class KpiCard;
class LabQueueModel;
class ProviderContainer;

class LabDashboardScreen : public QWidget {
    Q_OBJECT
public:
    // The signed-in user's full name is the collector offered and the verifier sent.
    explicit LabDashboardScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~LabDashboardScreen() override;

    const std::optional<LabOrderDto>& selectedOrder() const { return m_selected; }
    LabQueueModel* queue() const { return m_queue; }
    bool isSaving() const { return m_saving; }

    void selectOrder(const LabOrderDto& order);
    void setTab(int tab);
    QCoro::Task<void> collectSample();
    QCoro::Task<void> submitResults();
    QCoro::Task<void> verifyResult(QString resultId);
    QCoro::Task<void> verifyAllResults();
    QCoro::Task<void> showNewOrderDialog();
    void openReport();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Reselect { clearWhenGone, keepWhenGone };

    void build();
    QWidget* buildInspector(QWidget* parent);
    void showState();
    void showInspector();
    void clearSelection();
    // Reloads the pending orders and shows the selected one again, unless another order was picked (or
    // the pick cleared) since `pick` (m_picks.current() when the action began).
    QCoro::Task<void> reloadAndReselect(Reselect rule, quint64 pick);

    ProviderContainer& m_scope;
    HmsNotifier& m_hms;
    HmsService& m_service;
    QString m_userName;
    bool m_firstShown = false;
    bool m_saving = false;
    std::optional<LabOrderDto> m_selected;
    // Moves at every change of the selected order: a reload reselects only while the user has picked
    // no other order (nor cleared the pick) since it started.
    RequestGeneration m_picks;
    std::map<QString, QLineEdit*> m_inputs;
    int m_tab = 0;

    KpiCard* m_cards[4] = {};
    QTabBar* m_tabBar = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_bodyStack = nullptr;
    LabQueueModel* m_queue = nullptr;
    QListView* m_queueView = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_queueHeading = nullptr;
    EmptyView* m_queueEmpty = nullptr;
    QStackedWidget* m_inspectorStack = nullptr;
    QWidget* m_inspector = nullptr;
    QVBoxLayout* m_inspectorColumn = nullptr;
    QPushButton* m_saveResults = nullptr;
};

} // namespace kelvora
