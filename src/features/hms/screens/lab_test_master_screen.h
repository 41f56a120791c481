#pragma once

// The laboratory's catalogue: four counters, the tests (searched and filtered by category on the server)
// as a table or a grid of cards, and the panels with what each saves against its tests; tests and panels
// are added, edited and deleted here. It keeps its own lists, loaded after it is first shown and again at
// each search, category, Refresh, save or delete; of overlapping loads only the newest is shown.

#include "core/container/request_generation.h"
#include "features/hms/logic/lab_catalogue.h"
#include "features/hms/services/hms_service.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace kelvora {

class EmptyView;
class FilterChips;
class KpiCard;
class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

namespace hms {
class LabTestCardView;
}

class LabTestMasterScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString allCategories = QStringLiteral("All Categories");

    explicit LabTestMasterScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    explicit LabTestMasterScreen(HmsService& service, QWidget* parent = nullptr);
    ~LabTestMasterScreen() override;

    const std::vector<LabTestMasterDto>& tests() const { return m_tests; }
    const std::vector<LabPanelDto>& panels() const { return m_panels; }
    const QStringList& categories() const { return m_categories; }
    const std::optional<QString>& category() const { return m_category; }
    bool isLoading() const { return m_loading; }
    bool gridView() const { return m_grid; }

    QCoro::Task<void> loadData();
    void chooseCategory(const QString& chip);
    void setTab(int tab);
    void showTestDialog(std::optional<LabTestMasterDto> test = std::nullopt);
    void showPanelDialog(std::optional<LabPanelDto> panel = std::nullopt);
    QCoro::Task<void> deleteTest(LabTestMasterDto test);
    QCoro::Task<void> deletePanel(LabPanelDto panel);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The least height of the tab area (the search, the chips and the list under them).
    static constexpr int minimumListHeight = 360;

    void build();
    void redraw();
    void showChips();
    void showPanels();
    void setGrid(bool grid);

    HmsService& m_service;
    RequestGeneration m_loads;
    std::vector<LabTestMasterDto> m_tests;
    std::vector<LabPanelDto> m_panels;
    QStringList m_categories;
    std::optional<QString> m_category;
    QString m_search;
    bool m_loading = false;
    bool m_grid = false;
    bool m_firstShown = false;
    QStringList m_shownChips;

    QPushButton* m_add = nullptr;
    KpiCard* m_kpis[4] = {};
    QTabBar* m_tabs = nullptr;
    QToolButton* m_tableButton = nullptr;
    QToolButton* m_gridButton = nullptr;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_tabPages = nullptr;
    QLineEdit* m_searchField = nullptr;
    QWidget* m_chipArea = nullptr;
    QVBoxLayout* m_chipHolder = nullptr;
    FilterChips* m_chips = nullptr;
    QStackedWidget* m_testViews = nullptr;
    EmptyView* m_noTests = nullptr;
    TextTableModel* m_table = nullptr;
    TextTableView* m_tableView = nullptr;
    hms::LabTestCardView* m_cards = nullptr;
    QStackedWidget* m_panelViews = nullptr;
    QWidget* m_panelList = nullptr;
    QVBoxLayout* m_panelRows = nullptr;
};

} // namespace kelvora
