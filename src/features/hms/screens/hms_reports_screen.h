#pragma once

// The hospital's reports hub: four live census figures, a directory of the five reports (as a grid of
// tiles or a dense list) and, once a report is chosen, that report in a frame whose "Back to Reports Hub"
// returns to the directory as it was, without asking anything again. "Print Overview" says the layout is
// ready and prints nothing.

#include "core/container/request_generation.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/screens/reports/report_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace kelvora {

class KpiCard;
class ProviderContainer;
class TileGrid;

class HmsReportsScreen : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QString category;
        QString description;
        QString badge;
        QString icon;
        QColor colour;
    };
    // The five reports, in the directory's order.
    static const std::array<Entry, 5>& reports();

    explicit HmsReportsScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~HmsReportsScreen() override;

    // Opens the report at `index` in the frame; none goes back to the directory.
    void openReport(std::optional<int> index);
    std::optional<int> selectedReport() const { return m_selected; }
    ReportScreen* report() const { return m_report; }
    bool isGridView() const { return m_grid; }
    void setGridView(bool grid);
    bool isLoading() const { return m_loading; }
    QCoro::Task<void> loadQuickStats();
    // "Print Overview": a note that the layout is ready; nothing is printed, saved or exported.
    void printOverview();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildDirectory();
    QWidget* buildEntry(int index, bool tile, QWidget* parent);
    void showStats();

    ProviderContainer& m_scope;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_frame = nullptr;
    QLabel* m_directoryTitle = nullptr;
    QLabel* m_frameIcon = nullptr;
    QLabel* m_breadcrumb = nullptr;
    QLabel* m_frameTitle = nullptr;
    QPointer<ReportScreen> m_report;
    std::array<KpiCard*, 4> m_pulse{};
    TileGrid* m_tiles = nullptr;
    QWidget* m_list = nullptr;
    QToolButton* m_gridButton = nullptr;
    QToolButton* m_listButton = nullptr;
    std::optional<int> m_selected;
    bool m_grid = true;
    bool m_loading = true;
    hms::report::QuickStats m_stats;
    RequestGeneration m_loads;
};

} // namespace kelvora
