#pragma once

// "Reports & Analytics": the day's and month's figures, the profit and loss and the GSTR-3B summary of
// a chosen period, and eight report downloads. The period and the figures live in the reports holder,
// so leaving and coming back shows them at once; the page below 800 pixels lays itself out narrow.
//
// The page is made once for its layout (wide or narrow) and a new state changes it in place: each
// section takes the records that changed, and the parts with nothing to show are hidden.

#include "features/reports/providers/reports_provider.h"
#include "features/reports/screens/reports_export.h"

#include <QWidget>

class QScrollArea;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

namespace reports {

class GstSummaryCard;
class OverviewSection;
class ProfitLossSection;
class ReportsHeader;

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    ReportsScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~ReportsScreen() override;

    bool isNarrow() const { return m_narrow; }
    LoadStateStack* body() const { return m_body; }
    // The eight export tiles, in their order; each fetches for the period shown when it is pressed.
    std::vector<ExportTile> exportTiles();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState(const ReportsState& state);
    // Makes the header and the page for the current layout.
    void buildLayout();
    void startDownload(std::function<QCoro::Task<Result<QString>>()> downloader, QString label);

    ProviderContainer& m_scope;
    ReportsHeader* m_header = nullptr;
    LoadStateStack* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    OverviewSection* m_overview = nullptr;
    QWidget* m_pnlTitle = nullptr;
    ProfitLossSection* m_pnl = nullptr;
    QWidget* m_gstTitle = nullptr;
    GstSummaryCard* m_gst = nullptr;
    ExportSection* m_export = nullptr;
    bool m_narrow = false;
    // The records the page shows, to tell which sections a new state changes.
    const void* m_shownStats = nullptr;
    const void* m_shownPnl = nullptr;
    const void* m_shownGst = nullptr;
    std::optional<QString> m_lastNotice;
};

} // namespace reports

} // namespace kelvora
