#pragma once

// "Reports & Analytics": the day's and month's figures, the profit and loss and the GSTR-3B summary of
// a chosen period, and eight report downloads. The period and the figures live in the reports holder,
// so leaving and coming back shows them at once; the page below 800 pixels lays itself out narrow.

#include "features/reports/providers/reports_provider.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

namespace reports {

struct ExportTile;

class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    ReportsScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~ReportsScreen() override;

    bool isNarrow() const { return m_narrow; }
    LoadStateStack* body() const { return m_body; }
    // The eight export tiles, in their order.
    std::vector<ExportTile> exportTiles();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState(const ReportsState& state);
    void buildHeader();
    void buildPage(const ReportsState& state);
    void startDownload(std::function<QCoro::Task<Result<QString>>()> downloader, QString label);

    ProviderContainer& m_scope;
    QWidget* m_header = nullptr;
    LoadStateStack* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_narrow = false;
    bool m_built = false;
    // What the page shows now, to tell when it must be made again.
    const void* m_shownStats = nullptr;
    const void* m_shownPnl = nullptr;
    const void* m_shownGst = nullptr;
    bool m_shownDownloading = false;
    int m_shownWidthClass = -1;
    std::optional<QString> m_lastNotice;
};

} // namespace reports

} // namespace kelvora
