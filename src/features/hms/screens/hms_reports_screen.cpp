/*
 * Shows a hub of five reports as a stack of two pages: a directory headed by four key figures, and
 * a frame that holds one opened report. A static table describes the reports, and its index links
 * the directory entries, openReport() and the choice of report screen. A report screen is created
 * when opened and discarded on leaving. The key figures load in a coroutine at construction and on
 * Refresh; m_loading and m_stats decide what showStats() writes, and a ticket lets only the latest
 * of overlapping loads deliver its result.
 */
#include "features/hms/screens/hms_reports_screen.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/screens/reports/bed_occupancy_report_screen.h"
#include "features/hms/screens/reports/census_report_screen.h"
#include "features/hms/screens/reports/daily_mis_screen.h"
#include "features/hms/screens/reports/doctor_performance_report_screen.h"
#include "features/hms/screens/reports/revenue_report_screen.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/tile_grid.h"
#include "widgets/icons/shell_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QColor kDarkTeal = AppColors::teal800;

// The labels let the mouse through, so a press on an entry's text lands on the entry's button.
// With elide, the minimum width of 1 lets a layout squeeze the label below the width of its text;
// 0 wouldn't do, as Qt layouts take it as unset and fall back to the size hint.
QLabel* label(const QString& text, const TextStyle& style, QWidget* parent, bool elide = false)
{
    auto* l = new QLabel(text, parent);
    style.applyTo(l);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (elide)
        l->setMinimumWidth(1);
    return l;
}

// Style sheets read a whole-number alpha on a scale of 0 to 255, so the 28 passed for chips is
// about 11 percent and the 14 for a hovered entry about 5.5 percent.
QString rgba(const QColor& c, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel* chip(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* l = label(text, AppTypography::bold().withSize(10).withColor(colour), parent);
    l->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 6px;").arg(rgba(colour, 28)));
    return l;
}

} // namespace

// An entry's position is its identity: buildEntry() puts it in the object name and the switch in
// openReport() picks the screen by it, so the two must be reordered together. The table is built
// on the first call and lives to the end of the program, which keeps references to its entries
// valid.
const std::array<HmsReportsScreen::Entry, 5>& HmsReportsScreen::reports()
{
    static const std::array<Entry, 5> table{{
        {QStringLiteral("Patient Census & Inpatient Tracker"), QStringLiteral("CLINICAL OPERATIONS"),
         QStringLiteral("Active inpatient census, admissions & discharges velocity, and ward-by-ward bed availability matrix."),
         QStringLiteral("Ward Occupancy %"), QStringLiteral("people"), AppColors::primary},
        {QStringLiteral("Revenue & Financial Analytics"), QStringLiteral("FINANCIAL AUDIT"),
         QStringLiteral("Cash, UPI, Card and Insurance billing totals, departmental revenue breakdown, and daily cash flow in ₹."),
         QStringLiteral("Rupee Collection Run-Rate"), QStringLiteral("payments"), AppColors::success},
        {QStringLiteral("Bed Occupancy & ALOS Matrix"), QStringLiteral("CAPACITY UTILIZATION"),
         QStringLiteral("Ward occupancy rates, Average Length of Stay (ALOS), and long-stay inpatient monitoring."),
         QStringLiteral("Length of Stay & Turnover"), QStringLiteral("bed"), AppColors::warning},
        {QStringLiteral("Daily Management Information System (MIS)"), QStringLiteral("EXECUTIVE SUMMARY"),
         QStringLiteral("Unified 24-hour executive daybook covering OPD visits, admissions, surgeries, payments, and diagnostics."),
         QStringLiteral("Consolidated Day Book"), QStringLiteral("dashboard"), AppColors::secondary},
        {QStringLiteral("Doctor & Clinical Performance"), QStringLiteral("CLINICIAN AUDIT"),
         QStringLiteral("Patient consultation volume, specialty throughput, doctor utilization, and attributable billing revenue."),
         QStringLiteral("Attributable Revenue & Footfall"), QStringLiteral("medical"), kDarkTeal},
    }};
    return table;
}

// Builds both pages before any figure is asked for, since loading writes to the cards that
// buildDirectory() creates. The directory is added first and gets index 0, the report frame index
// 1; openReport() switches by these numbers.
HmsReportsScreen::HmsReportsScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("hmsReportsScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages);
    m_pages->addWidget(buildDirectory());

    m_frame = new QWidget(m_pages);
    m_frame->setObjectName(QStringLiteral("reportFrame"));
    auto* frameColumn = new QVBoxLayout(m_frame);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    frameColumn->setSpacing(0);
    auto* bar = new QFrame(m_frame);
    setBackgroundColour(bar, AppColors::white);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 16, 10);
    barRow->setSpacing(12);
    auto* back = new QPushButton(shellIcon(QStringLiteral("back"), AppColors::primary, 16), QStringLiteral("Back to Reports Hub"), bar);
    back->setObjectName(QStringLiteral("reportsBack"));
    barRow->addWidget(back);
    auto* divider = new QFrame(bar);
    divider->setFrameShape(QFrame::VLine);
    setTextColour(divider, AppColors::border);
    barRow->addWidget(divider);
    m_frameIcon = new QLabel(bar);
    m_frameIcon->setFixedSize(36, 36);
    m_frameIcon->setAlignment(Qt::AlignCenter);
    barRow->addWidget(m_frameIcon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_breadcrumb = new QLabel(bar);
    m_breadcrumb->setTextFormat(Qt::RichText);
    m_breadcrumb->setObjectName(QStringLiteral("reportBreadcrumb"));
    AppTypography::caption().applyTo(m_breadcrumb);
    m_frameTitle = new QLabel(bar);
    m_frameTitle->setObjectName(QStringLiteral("reportTitle"));
    AppTypography::subtitle().applyTo(m_frameTitle);
    titles->addWidget(m_breadcrumb);
    titles->addWidget(m_frameTitle);
    barRow->addLayout(titles, 1);
    auto* print = new QPushButton(shellIcon(QStringLiteral("print"), AppColors::primary, 16), QStringLiteral("Print Overview"), bar);
    print->setObjectName(QStringLiteral("reportsPrint"));
    barRow->addWidget(print);
    frameColumn->addWidget(bar);
    m_pages->addWidget(m_frame);

    connect(back, &QPushButton::clicked, this, [this] { openReport(std::nullopt); });
    connect(print, &QPushButton::clicked, this, [this] { printOverview(); });
    showStats();
    // The task isn't awaited, as a constructor can't suspend; the coroutine goes on by itself and
    // fills the cards when the reply arrives.
    loadQuickStats();
}

HmsReportsScreen::~HmsReportsScreen() { endGuards(this); }

void HmsReportsScreen::resizeEvent(QResizeEvent* event)
{
    // The title on two lines beside the live mark where the screen is narrow (the smallest window): on one
    // line it made the directory wider than the screen.
    constexpr int oneLineTitle = 760;
    // At 759 pixels the title may wrap, at 760 it goes back to one line. The label exists by now
    // because buildDirectory() runs in the constructor, before the first resize event is
    // delivered.
    m_directoryTitle->setWordWrap(width() < oneLineTitle);
    QWidget::resizeEvent(event);
}

QWidget* HmsReportsScreen::buildDirectory()
{
    auto* scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("reportsDirectory"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    setBackgroundColour(content, AppColors::pageBackground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(16);

    QFrame* header = hmsCard(content, QStringLiteral("reportsHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 16, 14);
    headerRow->setSpacing(14);
    auto* icon = new QLabel(header);
    icon->setPixmap(shellIconPixmap(QStringLiteral("analytics"), AppColors::primary, 30));
    headerRow->addWidget(icon);
    auto* headerText = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    m_directoryTitle = label(QStringLiteral("Hospital Intelligence & Management Reports"), AppTypography::h2(), header);
    titleRow->addWidget(m_directoryTitle);
    titleRow->addWidget(chip(QStringLiteral("Executive Suite"), AppColors::primary, header), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    headerText->addLayout(titleRow);
    // The date is written once, when the page is built; Refresh reloads the figures and leaves
    // this line alone. The C locale gives English day and month names whatever the system's
    // language.
    auto* line = label(QStringLiteral("Real-time clinical census, revenue collection, ward occupancy rates, and clinician "
                                      "performance matrices. • ")
                           + QLocale::c().toString(Clock::today(), QStringLiteral("dddd, MMMM d, yyyy")),
                       AppTypography::caption(), header, true);
    line->setObjectName(QStringLiteral("reportsToday"));
    line->setWordWrap(true);
    headerText->addWidget(line);
    headerRow->addLayout(headerText, 1);
    auto* live = new QVBoxLayout;
    live->addWidget(label(QStringLiteral("● LIVE TELEMETRY"), AppTypography::bold().withSize(11).withColor(AppColors::success), header));
    live->addWidget(label(QStringLiteral("Real-time sync"), AppTypography::caption(), header));
    headerRow->addLayout(live);
    column->addWidget(header);

    auto* pulse = new FigureRow(840, 12, content);
    pulse->setObjectName(QStringLiteral("reportsPulse"));
    struct Pulse {
        const char* title;
        const char* caption;
        const char* icon;
        QColor accent;
        const char* name;
    };
    // showStats() fills the cards by position: inpatients, admissions, discharges, occupancy.
    // Moving a row here without moving it there puts a figure under the wrong title.
    const Pulse cards[4] = {{"Active Inpatients", "Current IPD census", "bed", AppColors::primary, "pulseInpatients"},
                            {"Admissions Today", "New check-ins", "arrowDown", AppColors::success, "pulseAdmissions"},
                            {"Discharges Today", "Completed stays", "arrowUp", AppColors::warning, "pulseDischarges"},
                            {"Ward Occupancy", "Capacity utilization", "analytics", AppColors::secondary, "pulseOccupancy"}};
    for (int i = 0; i < 4; ++i) {
        m_pulse[size_t(i)] = new KpiCard(QString::fromLatin1(cards[i].title), cards[i].accent, QString::fromLatin1(cards[i].icon),
                                         QString::fromLatin1(cards[i].name), pulse);
        // The cards only display here: without focus they stay out of the Tab order, and the arrow
        // cursor doesn't suggest a click.
        m_pulse[size_t(i)]->setFocusPolicy(Qt::NoFocus);
        m_pulse[size_t(i)]->setCursor(Qt::ArrowCursor);
        m_pulse[size_t(i)]->setSubCaption(QString::fromLatin1(cards[i].caption));
        pulse->add(m_pulse[size_t(i)]);
    }
    column->addWidget(pulse);

    auto* directoryBar = new QHBoxLayout;
    auto* barText = new QVBoxLayout;
    barText->addWidget(label(QStringLiteral("ANALYTICAL DIRECTORY"), AppTypography::bold().withSize(13), content));
    barText->addWidget(label(QStringLiteral("Select any analytical module to drill down into operational records"),
                             AppTypography::caption(), content));
    directoryBar->addLayout(barText, 1);
    // The icon name is stored as a property instead of being made into an icon at once, because
    // the colour depends on which view is current; setGridView() reads the name back on each
    // switch.
    const auto toggle = [&](const QString& tip, const QString& iconName, const QString& name) {
        auto* b = new QToolButton(content);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setProperty("iconName", iconName);
        b->setAutoRaise(true);
        directoryBar->addWidget(b);
        return b;
    };
    m_gridButton = toggle(QStringLiteral("Compact Cards Grid"), QStringLiteral("dashboard"), QStringLiteral("reportsGridView"));
    m_listButton = toggle(QStringLiteral("Dense Directory List"), QStringLiteral("menu"), QStringLiteral("reportsListView"));
    auto* refresh = new QPushButton(shellIcon(QStringLiteral("refresh"), AppColors::primary, 16), QStringLiteral("Refresh"), content);
    refresh->setObjectName(QStringLiteral("reportsRefresh"));
    directoryBar->addWidget(refresh);
    column->addLayout(directoryBar);
    connect(m_gridButton, &QToolButton::clicked, this, [this] { setGridView(true); });
    connect(m_listButton, &QToolButton::clicked, this, [this] { setGridView(false); });
    connect(refresh, &QPushButton::clicked, this, [this] { loadQuickStats(); });

    m_tiles = new TileGrid(360, 172, 12, content);
    m_tiles->setObjectName(QStringLiteral("reportsTiles"));
    m_list = new QWidget(content);
    m_list->setObjectName(QStringLiteral("reportsList"));
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // A report gets two entries with the same index, a tile and a row. Both sets stay alive and
    // the view switch only shows one or the other, so changing views rebuilds nothing.
    for (int i = 0; i < int(reports().size()); ++i) {
        m_tiles->add(buildEntry(i, true, m_tiles));
        rows->addWidget(buildEntry(i, false, m_list));
    }
    column->addWidget(m_tiles);
    column->addWidget(m_list);
    column->addStretch(1);
    // Has to follow the creation of both buttons and both views, all of which it touches.
    setGridView(true);
    scroll->setWidget(content);
    return scroll;
}

// Makes one clickable entry: a button without text of its own, with labels laid out inside it. The
// tile flag decides the sizes, the layout and whether texts wrap. The index must lie within the
// table, as operator[] doesn't check it.
QWidget* HmsReportsScreen::buildEntry(int index, bool tile, QWidget* parent)
{
    const Entry& e = reports()[size_t(index)];
    auto* entry = new QPushButton(parent);
    entry->setObjectName(QStringLiteral("%1%2").arg(tile ? QStringLiteral("reportTile") : QStringLiteral("reportRow")).arg(index));
    entry->setCursor(Qt::PointingHandCursor);
    // The button's own text is empty, so this gives a screen reader the title to announce.
    entry->setAccessibleName(e.title);
    entry->setAutoDefault(true); // Enter opens it, as Space does
    // No padding of its own: the filled buttons' padding would take the room from the entry's layout.
    entry->setStyleSheet(QStringLiteral("QPushButton#%1 { background: white; border: 1px solid %2; border-radius: 12px; text-align: left;"
                                        " padding: 0; min-height: 0; }"
                                        "QPushButton#%1:hover, QPushButton#%1:focus { background: %3; border-color: %4; }")
                             .arg(entry->objectName(), AppColors::border.name(), rgba(e.colour, 14), e.colour.name()));
    auto* iconLabel = label(QString(), AppTypography::body(), entry);
    iconLabel->setPixmap(shellIconPixmap(e.icon, e.colour, tile ? 26 : 22));
    // The last argument lets these three labels shrink: a tile wraps them, while a row keeps each
    // on one line and cuts what doesn't fit.
    auto* title = label(e.title, AppTypography::medium().withSize(tile ? 15 : 14), entry, true);
    auto* description = label(e.description, AppTypography::caption(), entry, true);
    auto* badge = label(e.badge, AppTypography::caption().withColor(AppColors::textSecondary), entry, true);
    auto* launch = label(QStringLiteral("Launch →"), AppTypography::semiBold().withSize(12).withColor(e.colour), entry);
    if (tile) {
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->addWidget(chip(e.category, e.colour, entry));
        top->addStretch(1);
        top->addWidget(iconLabel);
        column->addLayout(top);
        title->setWordWrap(true);
        column->addWidget(title);
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        column->addWidget(description, 1);
        badge->setWordWrap(true);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(badge, 1);
        bottom->addWidget(launch);
        column->addLayout(bottom);
    } else {
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        row->addWidget(iconLabel);
        auto* middle = new QVBoxLayout;
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(title, 1);
        titleRow->addWidget(chip(e.category, e.colour, entry));
        middle->addLayout(titleRow);
        middle->addWidget(description);
        row->addLayout(middle, 1);
        row->addWidget(badge);
        row->addWidget(launch);
        entry->setMinimumHeight(60);
    }
    // QPushButton works out its size hint from its own text and icon, not from a layout placed in
    // it, so the height is tied to the layout here, once that layout is filled.
    heightFollowsLayout(entry);
    connect(entry, &QPushButton::clicked, this, [this, index] { openReport(index); });
    return entry;
}

// The buttons aren't checkable, so the current view shows only in their look and both are restyled
// on each switch. An empty style sheet takes the frame off the one that is no longer current.
void HmsReportsScreen::setGridView(bool grid)
{
    m_grid = grid;
    m_tiles->setVisible(grid);
    m_list->setVisible(!grid);
    for (QToolButton* b : {m_gridButton, m_listButton}) {
        // True when button and view agree. With grid false, the grid button gives true == false,
        // so not current, and the list button false == false, so current.
        const bool current = (b == m_gridButton) == grid;
        b->setIcon(shellIcon(b->property("iconName").toString(), current ? AppColors::primary : AppColors::textGrey, 18));
        b->setStyleSheet(current ? QStringLiteral("QToolButton { background: white; border: 1px solid %1; border-radius: 6px; }")
                                       .arg(AppColors::border.name())
                                 : QString());
    }
}

// An empty index returns to the directory. The old report is taken down first in either case, so
// opening the same report again starts with a new screen.
void HmsReportsScreen::openReport(std::optional<int> index)
{
    // deleteLater() frees the screen only once control is back in the event loop, so hide() is
    // what clears its space at once; without it the old and new reports could share the frame for
    // a moment. Clearing the pointer keeps the next call from touching the old screen again.
    if (m_report) {
        m_report->hide();
        m_report->deleteLater();
        m_report = nullptr;
    }
    m_selected = index;
    if (!index) {
        m_pages->setCurrentIndex(0);
        return;
    }
    const Entry& e = reports()[size_t(*index)];
    m_frameIcon->setPixmap(shellIconPixmap(e.icon, e.colour, 20));
    m_frameIcon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(rgba(e.colour, 28)));
    // The label renders markup, so toHtmlEscaped() is needed to keep a category containing & or <
    // as plain text.
    m_breadcrumb->setText(QStringLiteral("HMS Reports &amp; Analytics / <b><span style=\"color:%1\">%2</span></b>")
                              .arg(e.colour.name(), e.category.toHtmlEscaped()));
    m_frameTitle->setText(e.title);
    // The cases follow the order of reports(), and default stands for index 4. A sixth table entry
    // without its own case would open the doctor performance screen under the new title.
    switch (*index) {
    case 0: m_report = new CensusReportScreen(m_scope, m_frame); break;
    case 1: m_report = new RevenueReportScreen(m_scope, m_frame); break;
    case 2: m_report = new BedOccupancyReportScreen(m_scope, m_frame); break;
    case 3: m_report = new DailyMisScreen(m_scope, m_frame); break;
    default: m_report = new DoctorPerformanceReportScreen(m_scope, m_frame); break;
    }
    m_frame->layout()->addWidget(m_report);
    m_pages->setCurrentIndex(1);
}

// Several loads can be under way at once. If Refresh is pressed while a first load waits, the
// first reply finds its ticket outdated and leaves without touching m_loading, so the dots stay
// until the second reply comes.
QCoro::Task<void> HmsReportsScreen::loadQuickStats()
{
    const quint64 ticket = m_loads.next();
    const hms::StillShown<HmsReportsScreen> self(this);
    m_loading = true;
    showStats();
    QCoro::Task<Result<json>> call = m_scope.read(hmsServiceProvider).getCensusReport();
    Result<json> reply = co_await settled(std::move(call));
    // The screen may be gone after co_await, so self is tested first, and m_loads, a member, is
    // read only if the screen still stands. Swapping the two tests could read a destroyed object.
    if (!self || !m_loads.isCurrent(ticket))
        co_return;
    m_loading = false;
    // A failed reply leaves m_stats alone, so showStats() brings back the figures held before;
    // until a load succeeds these are the starting values of m_stats.
    if (reply.isSuccess()) {
        try {
            m_stats = hms::report::quickStats(reply.data());
        } catch (const std::exception&) {
            // A reply of the wrong kinds: the figures of the last good load stay.
        }
    }
    showStats();
}

void HmsReportsScreen::printOverview()
{
    AppNotification::show(this, QStringLiteral("Report layout ready for printing/export."), AppNotificationType::Info,
                          {.title = QStringLiteral("Print Overview")});
}

// Writes either dots or figures to all four cards, not a mix. It depends only on m_loading and
// m_stats, so callers set those first and then call it.
void HmsReportsScreen::showStats()
{
    if (m_loading) {
        for (KpiCard* card : m_pulse)
            card->setValue(QStringLiteral("..."));
        return;
    }
    m_pulse[0]->setValue(QString::number(m_stats.totalInpatients));
    m_pulse[1]->setValue(QString::number(m_stats.admissionsToday));
    m_pulse[2]->setValue(QString::number(m_stats.dischargesToday));
    m_pulse[3]->setValue(occupancyText(m_stats.wardOccupancy));
}

} // namespace kelvora
