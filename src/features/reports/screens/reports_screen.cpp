#include "features/reports/screens/reports_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/reports/screens/reports_figures.h"
#include "features/reports/screens/reports_sections.h"
#include "features/reports/services/reports_service.h"
#include "widgets/date_range_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::reports {

namespace {

const QColor kIndigo(0x63, 0x66, 0xF1);
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kViolet(0x8B, 0x5C, 0xF6);
const QColor kCyan(0x06, 0xB6, 0xD4);
const QColor kBlue(0x3B, 0x82, 0xF6);
const QColor kPink(0xEC, 0x48, 0x99);
const QColor kSky(0x0E, 0xA5, 0xE9);

} // namespace

ReportsScreen::ReportsScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("reportsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_body = new LoadStateStack(QStringLiteral("reports"), this);
    m_body->setRetry([this] { m_scope.read(reportsProvider).loadAll(); });
    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("reportsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea#reportsScroll > QWidget > QWidget { background: %1; }")
                                .arg(AppColors::pageBackground.name()));
    m_body->setContent(m_scroll);
    column->addWidget(m_body, 1);
    m_narrow = width() < kNarrowBelow;
    // An outcome told before this screen opened is not told again.
    m_lastNotice = m_scope.read(reportsProvider).state().downloadMessage;
    HolderFollower::follow(m_scope, reportsProvider, [this](const ReportsState& s) { showState(s); }, this);
}

ReportsScreen::~ReportsScreen() = default;

void ReportsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowBelow;
    const int widthClass = window()->width();
    if (narrow != m_narrow || (m_built && widthClass != m_shownWidthClass)) {
        m_narrow = narrow;
        m_shownStats = nullptr; // made again for the new width
        showState(m_scope.read(reportsProvider).state());
    }
}

void ReportsScreen::showState(const ReportsState& state)
{
    buildHeader();
    // A new download outcome is told once.
    if (state.downloadMessage != m_lastNotice) {
        m_lastNotice = state.downloadMessage;
        if (state.downloadMessage) {
            SnackBarOptions look;
            look.background = state.downloadMessage->startsWith(QLatin1String("Failed")) ? SnackColors::red : SnackColors::green;
            AppNotification::snackBar(this, *state.downloadMessage, look);
        }
    }
    if (state.isLoading && !state.stats) {
        m_body->showLoading();
        return;
    }
    if (state.errorMessage && !state.stats) {
        m_body->showError(*state.errorMessage);
        return;
    }
    const int widthClass = window()->width();
    if (!m_built || state.stats.get() != m_shownStats || state.profitLoss.get() != m_shownPnl ||
        state.gstSummary.get() != m_shownGst || state.isDownloading != m_shownDownloading || widthClass != m_shownWidthClass)
        buildPage(state);
    m_body->showContent();
}

void ReportsScreen::buildHeader()
{
    const ReportsState& state = m_scope.read(reportsProvider).state();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("reportsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#reportsHeader { background: %1; } QLabel { color: white; background: transparent; }")
                              .arg(AppColors::primary.name()));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(10);

    auto* icon = new QLabel(header);
    icon->setPixmap(shellIconPixmap(QStringLiteral("analytics"), Qt::white, m_narrow ? 24 : 30));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Reports & Analytics"), header);
    title->setFont(interFont(m_narrow ? 17 : 21, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("Business insights & performance"), header);
    subtitle->setFont(interFont(m_narrow ? 11 : 13, QFont::Normal));
    // The titles give way to the controls when the row is tight.
    for (QLabel* label : {title, subtitle})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title);
    titles->addWidget(subtitle);

    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("reportsRefresh"));
    refresh->setAutoRaise(true);
    refresh->setEnabled(!state.isLoading);
    if (!m_narrow)
        refresh->setToolTip(QStringLiteral("Refresh"));
    if (state.isLoading) {
        auto* spin = new BusyMark(refresh, 20, Qt::white);
        refresh->setFixedSize(32, 32);
        spin->setGeometry(6, 6, 20, 20);
    } else {
        refresh->setIcon(shellIcon(QStringLiteral("refresh"), Qt::white, 20));
        refresh->setIconSize(QSize(20, 20));
    }
    connect(refresh, &QToolButton::clicked, this, [this] { m_scope.read(reportsProvider).loadAll(); });

    // The quick periods of today, the one of the state's period shown chosen.
    auto* chips = new QHBoxLayout();
    chips->setSpacing(6);
    for (const QuickPreset& preset : quickPresets(Clock::today())) {
        auto* chip = new QPushButton(preset.label, header);
        chip->setObjectName(QStringLiteral("preset_") + preset.label);
        const bool chosen = state.fromDate == preset.start && state.toDate == preset.end;
        chip->setCheckable(true);
        chip->setChecked(chosen);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFont(interFont(12, chosen ? QFont::DemiBold : QFont::Medium));
        chip->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 14px; padding: 5px 12px; }")
                                         .arg(AppColors::primary.name())
                                   : QStringLiteral("QPushButton { background: rgba(255,255,255,0.15); color: rgba(255,255,255,0.85);"
                                                    " border: none; border-radius: 14px; padding: 5px 12px; }"));
        connect(chip, &QPushButton::clicked, this, [this, preset] {
            m_scope.read(reportsProvider).setDateRange(preset.start, preset.end);
        });
        chips->addWidget(chip);
    }

    auto* range = new QPushButton(header);
    range->setObjectName(QStringLiteral("reportsRange"));
    range->setCursor(Qt::PointingHandCursor);
    range->setIcon(shellIcon(QStringLiteral("calendar"), Qt::white, 16));
    range->setText(periodText(state.fromDate, state.toDate) + QStringLiteral("  ▾"));
    range->setFont(interFont(13, QFont::DemiBold));
    range->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,0.18); color: white; border: 1px solid rgba(255,255,255,0.35);"
                                        " border-radius: 8px; padding: 6px 12px; }"));
    connect(range, &QPushButton::clicked, this, [this] {
        const ReportsState& s = m_scope.read(reportsProvider).state();
        const DaySpan bounds{QDate(2020, 1, 1), Clock::today()};
        const DaySpan initial{s.fromDate.date(), s.toDate.date()};
        DateRangeDialog::launch(bounds, initial, [this](QDate first, QDate last) {
            m_scope.read(reportsProvider).setDateRange(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)));
        }, this);
    });

    if (m_narrow) {
        auto* top = new QHBoxLayout();
        top->addWidget(icon);
        top->addLayout(titles, 1);
        top->addWidget(refresh);
        column->addLayout(top);
        auto* strip = new QScrollArea(header);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* chipHolder = new QWidget();
        chips->setContentsMargins(0, 0, 0, 0);
        chipHolder->setLayout(chips);
        strip->setWidget(chipHolder);
        strip->setFixedHeight(chipHolder->sizeHint().height() + 2);
        column->addWidget(strip);
        column->addWidget(range);
    } else {
        auto* top = new QHBoxLayout();
        top->setSpacing(12);
        top->addWidget(icon);
        top->addLayout(titles, 1);
        top->addLayout(chips);
        top->addWidget(range);
        top->addWidget(refresh);
        column->addLayout(top);
    }
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (m_header) {
        delete layout->replaceWidget(m_header, header);
        m_header->deleteLater();
    } else {
        layout->insertWidget(0, header);
    }
    m_header = header;
}

std::vector<ExportTile> ReportsScreen::exportTiles()
{
    ReportsService& service = m_scope.read(reportsServiceProvider);
    const ReportsState s = m_scope.read(reportsProvider).state();
    const QDateTime from = s.fromDate, to = s.toDate;
    ReportsService* api = &service;
    const auto tile = [this](QString title, QString subtitle, QString label, QString icon, QColor accent,
                             std::function<QCoro::Task<Result<QString>>()> downloader) {
        return ExportTile{title, subtitle, label, icon, accent, [this, downloader, label] { startDownload(downloader, label); }};
    };
    return {tile(QStringLiteral("Sales Report"), QStringLiteral("Date-wise sales summary"), QStringLiteral("Sales Report"),
                 QStringLiteral("billing"), kIndigo, [api, from, to] { return api->downloadSalesExcel(from, to); }),
            tile(QStringLiteral("Inventory Valuation"), QStringLiteral("Current stock value"), QStringLiteral("Inventory Valuation"),
                 QStringLiteral("inventory"), kGreen, [api] { return api->downloadInventoryExcel(); }),
            tile(QStringLiteral("Expiry Report"), QStringLiteral("Expiring in 30 days"), QStringLiteral("Expiry Report"),
                 QStringLiteral("clock"), kAmber, [api] { return api->downloadExpiryExcel(); }),
            tile(QStringLiteral("Profit & Loss"), QStringLiteral("Revenue, COGS, profit"), QStringLiteral("P&L Report"),
                 QStringLiteral("timeline"), kViolet, [api, from, to] { return api->downloadProfitLossExcel(from, to); }),
            tile(QStringLiteral("GSTR-1"), QStringLiteral("Outward supply details"), QStringLiteral("GSTR-1"),
                 QStringLiteral("receipt"), kCyan, [api, from, to] { return api->downloadGstr1Excel(from, to); }),
            tile(QStringLiteral("GSTR-2B"), QStringLiteral("Inward supply details"), QStringLiteral("GSTR-2B"),
                 QStringLiteral("receipt"), kBlue,
                 [api, from, to] { return api->downloadReport(ApiPath("/api/reports/gstr2b/excel"), gstr2bFileName(from), from, to); }),
            tile(QStringLiteral("GSTR-3B"), QStringLiteral("Monthly summary return"), QStringLiteral("GSTR-3B"),
                 QStringLiteral("invoices"), kPink, [api, from, to] { return api->downloadGstr3bExcel(from, to); }),
            tile(QStringLiteral("GSTR-1 JSON"), QStringLiteral("GST portal sales upload"), QStringLiteral("GSTR-1 JSON"),
                 QStringLiteral("copy"), kSky,
                 [api, from, to] { return api->downloadReport(ApiPath("/api/reports/gstr1/json"), gstr1JsonFileName(from), from, to); })};
}

void ReportsScreen::startDownload(std::function<QCoro::Task<Result<QString>>()> downloader, QString label)
{
    m_scope.read(reportsProvider).downloadReport(std::move(downloader), std::move(label));
}

void ReportsScreen::buildPage(const ReportsState& state)
{
    m_built = true;
    m_shownStats = state.stats.get();
    m_shownPnl = state.profitLoss.get();
    m_shownGst = state.gstSummary.get();
    m_shownDownloading = state.isDownloading;
    m_shownWidthClass = window()->width();
    const int scrolled = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("reportsPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(m_narrow ? 12 : 20, 16, m_narrow ? 12 : 20, 16);
    column->setSpacing(16);
    if (state.stats) {
        column->addWidget(kpiCards(*state.stats, m_narrow, page));
        auto* split = new QWidget(page);
        QBoxLayout* box = m_narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(split)) : new QHBoxLayout(split);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(16);
        box->addWidget(salesTrendCard(*state.stats, split), m_narrow ? 0 : 3, Qt::AlignTop);
        box->addWidget(paymentSplitCard(*state.stats, split), m_narrow ? 0 : 2, Qt::AlignTop);
        column->addWidget(split);
        if (!state.stats->topMedicines.empty())
            column->addWidget(topSellersCard(*state.stats, page));
    }
    if (state.profitLoss) {
        column->addWidget(sectionTitle(QStringLiteral("timeline"), QStringLiteral("Profit & Loss"), page));
        column->addWidget(profitLossSection(*state.profitLoss, m_narrow, window()->width(), page));
    }
    if (state.gstSummary) {
        column->addWidget(sectionTitle(QStringLiteral("receipt"), QStringLiteral("GST Summary (GSTR-3B)"), page));
        column->addWidget(gstSummaryCard(*state.gstSummary, m_narrow, page));
    }
    column->addWidget(exportSection(exportTiles(), m_narrow, !state.isDownloading, page));
    column->addStretch(1);
    m_scroll->setWidget(page);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace kelvora::reports
