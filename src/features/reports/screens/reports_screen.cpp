/*
 * Runs the reports page: it follows the provider's state and hands each part of it to the header
 * and sections. User actions go the other way, as calls on the provider, and their effects come
 * back through showState. buildLayout creates the header and all sections for a narrow or wide
 * window and is run again when the width crosses the limit. The m_shown pointers remember which
 * records the sections display, so unchanged ones are not filled again, and a rebuild must clear
 * them.
 */
#include "features/reports/screens/reports_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/reports/screens/reports_figures.h"
#include "features/reports/screens/reports_header.h"
#include "features/reports/screens/reports_overview.h"
#include "features/reports/screens/reports_parts.h"
#include "features/reports/screens/reports_pnl.h"
#include "features/reports/services/reports_service.h"
#include "features/reports/widgets/report_cards.h"
#include "widgets/date_range_dialog.h"
#include "widgets/load_state_stack.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelvora::reports {

// The order matters: the scroll area and the sections have to exist before the state is followed,
// since showState uses them without checking.
ReportsScreen::ReportsScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("reportsScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_body = new LoadStateStack(QStringLiteral("reports"), this);
    m_body->setRetry([this] { m_scope.read(reportsProvider).loadAll(); });
    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("reportsScroll"));
    // The page is resized to the viewport's width, so with the horizontal bar off its layouts have
    // to fit the content into that width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page never asks for more width than the window gives: what does not fit wraps or shrinks.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundColour(m_scroll->viewport(), AppColors::pageBackground);
    m_body->setContent(m_scroll);
    column->addWidget(m_body, 1);
    // The width at this point is provisional; if the first real size falls on the other side of
    // the limit, resizeEvent rebuilds the layout.
    m_narrow = width() < kNarrowBelow;
    buildLayout();
    // An outcome told before this screen opened is not told again.
    m_lastNotice = m_scope.read(reportsProvider).state().downloadMessage;
    HolderFollower::follow(m_scope, reportsProvider, [this](const ReportsState& s) { showState(s); }, this);
}

ReportsScreen::~ReportsScreen() = default;

void ReportsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowBelow;
    // Rebuilding only when the limit is crossed keeps ordinary resizing cheap. The new sections
    // start empty and hidden, so the current state is shown again at once instead of waiting for
    // the next change.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        buildLayout();
        showState(m_scope.read(reportsProvider).state());
    }
    m_pnl->setWindowWidth(window()->width());
}

void ReportsScreen::buildLayout()
{
    ReportsHeader::Actions actions;
    actions.refresh = [this] { m_scope.read(reportsProvider).loadAll(); };
    actions.choosePeriod = [this](QDateTime from, QDateTime to) { m_scope.read(reportsProvider).setDateRange(from, to); };
    actions.pickPeriod = [this] {
        // The state is read when the button is pressed, so the dialog opens on the period in use
        // then. The reference is not carried into the callback, which runs later and asks the
        // scope again.
        const ReportsState& s = m_scope.read(reportsProvider).state();
        const DaySpan bounds{QDate(2020, 1, 1), Clock::today()};
        const DaySpan initial{s.fromDate.date(), s.toDate.date()};
        DateRangeDialog::launch(bounds, initial, [this](QDate first, QDate last) {
            m_scope.read(reportsProvider).setDateRange(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)));
        }, this);
    };
    auto* header = new ReportsHeader(m_narrow, std::move(actions), this);
    // The cast holds because the constructor installs a QVBoxLayout on this widget.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (m_header) {
        // replaceWidget returns the old layout item, which the caller has to delete. The old
        // header is a separate object and goes once control is back in the event loop.
        delete layout->replaceWidget(m_header, header);
        m_header->deleteLater();
    } else {
        layout->insertWidget(0, header);
    }
    m_header = header;

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("reportsPage"));
    setBackgroundColour(page, AppColors::pageBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(m_narrow ? 12 : 20, 16, m_narrow ? 12 : 20, 16);
    column->setSpacing(16);
    m_overview = new OverviewSection(m_narrow, page);
    column->addWidget(m_overview);
    m_pnlTitle = sectionTitle(QStringLiteral("timeline"), QStringLiteral("Profit & Loss"), page);
    column->addWidget(m_pnlTitle);
    m_pnl = new ProfitLossSection(m_narrow, page);
    // A new section knows only its starting card width, so it is given the window's now rather
    // than at the next resize.
    m_pnl->setWindowWidth(window()->width());
    column->addWidget(m_pnl);
    m_gstTitle = sectionTitle(QStringLiteral("receipt"), QStringLiteral("GST Summary (GSTR-3B)"), page);
    column->addWidget(m_gstTitle);
    m_gst = new GstSummaryCard(m_narrow, page);
    column->addWidget(m_gst);
    m_export = new ExportSection(exportTiles(), m_narrow, page);
    column->addWidget(m_export);
    column->addStretch(1);
    // The sections stay hidden until showState has a record for them. The export tiles need no
    // record and are left visible.
    for (QWidget* part : std::initializer_list<QWidget*>{m_overview, m_pnlTitle, m_pnl, m_gstTitle, m_gst})
        part->hide();
    // Read before setWidget, which deletes the previous page and the sections on it. By then the
    // member pointers already refer to the new ones. On the first call there is no page and the
    // position is 0.
    const int scrolled = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll->setWidget(page); // the page of the other layout goes
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // Without this, showState would find the same record addresses as before the rebuild, take the
    // new sections as already filled and leave them hidden.
    m_shownStats = m_shownPnl = m_shownGst = nullptr;
}

void ReportsScreen::showState(const ReportsState& state)
{
    m_header->show(state);
    // A new download outcome is told once.
    if (state.downloadMessage != m_lastNotice) {
        // An emptied message is remembered too, so the same text is announced again if the state
        // was cleared in between; the same text with no clearing is not.
        m_lastNotice = state.downloadMessage;
        if (state.downloadMessage) {
            SnackBarOptions look;
            // Red or green hangs on the wording alone: a failure message has to begin with
            // "Failed" to be shown in red.
            look.background = state.downloadMessage->startsWith(QLatin1String("Failed")) ? SnackColors::red : SnackColors::green;
            AppNotification::snackBar(this, *state.downloadMessage, look);
        }
    }
    // The loading and error views replace the page only while there are no stats. A reload with
    // figures already present keeps them on screen, and so does a reload that fails. Both early
    // returns leave the m_shown pointers alone, so the next full pass still picks up what changed.
    if (state.isLoading && !state.stats) {
        m_body->showLoading();
        return;
    }
    if (state.errorMessage && !state.stats) {
        m_body->showError(*state.errorMessage);
        return;
    }
    // Only the sections whose records changed are given them; the others stay as they are drawn.
    if (state.stats.get() != m_shownStats) {
        m_shownStats = state.stats.get();
        if (state.stats)
            m_overview->setStats(*state.stats);
        m_overview->setVisible(bool(state.stats));
    }
    if (state.profitLoss.get() != m_shownPnl) {
        m_shownPnl = state.profitLoss.get();
        if (state.profitLoss)
            m_pnl->setProfitLoss(*state.profitLoss);
        m_pnlTitle->setVisible(bool(state.profitLoss));
        m_pnl->setVisible(bool(state.profitLoss));
    }
    if (state.gstSummary.get() != m_shownGst) {
        m_shownGst = state.gstSummary.get();
        if (state.gstSummary)
            m_gst->setSummary(*state.gstSummary);
        m_gstTitle->setVisible(bool(state.gstSummary));
        m_gst->setVisible(bool(state.gstSummary));
    }
    // One download at a time: the tiles are disabled together while any export runs.
    m_export->setTilesEnabled(!state.isDownloading);
    m_body->showContent();
}

// Describes the export tiles, each with a start action built from its fetch function. All fetch
// functions share one signature so that the tile helper can treat them alike; the inventory and
// expiry ones ignore the period. Called from each buildLayout, as the tiles are rebuilt with the
// page.
std::vector<ExportTile> ReportsScreen::exportTiles()
{
    using Fetch = std::function<QCoro::Task<Result<QString>>(ReportsService&, QDateTime, QDateTime)>;
    const auto tile = [this](QString title, QString subtitle, QString label, QString icon, QColor accent, Fetch fetch) {
        auto start = [this, fetch, label] {
            // The period and the service of the moment of the press.
            const ReportsState s = m_scope.read(reportsProvider).state();
            ReportsService* api = &m_scope.read(reportsServiceProvider);
            const QDateTime from = s.fromDate, to = s.toDate;
            // The dates and the fetch function are captured by value, so changing the period while
            // a download runs does not affect it. The service is held by pointer and must outlive
            // the download.
            startDownload([api, fetch, from, to] { return fetch(*api, from, to); }, label);
        };
        return ExportTile{title, subtitle, label, icon, accent, std::move(start)};
    };
    return {tile(QStringLiteral("Sales Report"), QStringLiteral("Date-wise sales summary"), QStringLiteral("Sales Report"),
                 QStringLiteral("billing"), AppColors::indigo500,
                 [](ReportsService& api, QDateTime from, QDateTime to) { return api.downloadSalesExcel(from, to); }),
            tile(QStringLiteral("Inventory Valuation"), QStringLiteral("Current stock value"), QStringLiteral("Inventory Valuation"),
                 QStringLiteral("inventory"), AppColors::success, [](ReportsService& api, QDateTime, QDateTime) { return api.downloadInventoryExcel(); }),
            tile(QStringLiteral("Expiry Report"), QStringLiteral("Expiring in 30 days"), QStringLiteral("Expiry Report"),
                 QStringLiteral("clock"), AppColors::warning, [](ReportsService& api, QDateTime, QDateTime) { return api.downloadExpiryExcel(); }),
            tile(QStringLiteral("Profit & Loss"), QStringLiteral("Revenue, COGS, profit"), QStringLiteral("P&L Report"),
                 QStringLiteral("timeline"), AppColors::violet500,
                 [](ReportsService& api, QDateTime from, QDateTime to) { return api.downloadProfitLossExcel(from, to); }),
            tile(QStringLiteral("GSTR-1"), QStringLiteral("Outward supply details"), QStringLiteral("GSTR-1"),
                 QStringLiteral("receipt"), AppColors::cyan500,
                 [](ReportsService& api, QDateTime from, QDateTime to) { return api.downloadGstr1Excel(from, to); }),
            tile(QStringLiteral("GSTR-2B"), QStringLiteral("Inward supply details"), QStringLiteral("GSTR-2B"),
                 QStringLiteral("receipt"), AppColors::blue500,
                 [](ReportsService& api, QDateTime from, QDateTime to) {
                     // This export and the GSTR-1 JSON one use the general downloadReport with a
                     // path and a file name of their own. The name is made from the start of the
                     // period only: for April to June it is given the April date.
                     return api.downloadReport(ApiPath("/api/reports/gstr2b/excel"), gstr2bFileName(from), from, to);
                 }),
            tile(QStringLiteral("GSTR-3B"), QStringLiteral("Monthly summary return"), QStringLiteral("GSTR-3B"),
                 QStringLiteral("invoices"), AppColors::pink500,
                 [](ReportsService& api, QDateTime from, QDateTime to) { return api.downloadGstr3bExcel(from, to); }),
            tile(QStringLiteral("GSTR-1 JSON"), QStringLiteral("GST portal sales upload"), QStringLiteral("GSTR-1 JSON"),
                 QStringLiteral("copy"), AppColors::sky500, [](ReportsService& api, QDateTime from, QDateTime to) {
                     return api.downloadReport(ApiPath("/api/reports/gstr1/json"), gstr1JsonFileName(from), from, to);
                 })};
}

void ReportsScreen::startDownload(std::function<QCoro::Task<Result<QString>>()> downloader, QString label)
{
    // Nothing is returned to the tile; showState reads the progress from isDownloading and the
    // outcome from downloadMessage.
    m_scope.read(reportsProvider).downloadReport(std::move(downloader), std::move(label));
}

} // namespace kelvora::reports
