/*
 * Shows API usage for a period: a total, counts by group, a bar for each operation, and a trend
 * and a quota made of fixed sample figures. The tab asks the GstComplianceNotifier to load, and
 * state returns through the follower to show(), which chooses between an empty page and a data
 * page. build() fills the data page and skips the work when the figures are the ones already
 * displayed. The trend chart is a separate widget that paints the columns prepared by
 * setFigures().
 */
#include "features/gst_compliance/screens/usage_tab.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "features/gst_compliance/logic/gst_compliance_rules.h"
#include "features/gst_compliance/providers/gst_compliance_provider.h"
#include "features/gst_compliance/screens/gst_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/sample_figures_mark.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

using gst::plainLabel;

// ---- trend ----

UsageTrendChart::UsageTrendChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("usageTrend"));
    // At 140 pixels the bars stand on a base line at 120. The tallest bar that setFigures() makes
    // is 16 high and starts at 104, which leaves room for its figure from 84 downwards.
    setMinimumHeight(140);
}

void UsageTrendChart::setFigures(const QDate& today)
{
    m_columns.clear();
    // Normalised to the first of the month, because whole dates are compared below. A month from
    // trendMonths() counts as current when it is given as its first day.
    const QDate current(today.year(), today.month(), 1);
    for (const QDate& month : gst::trendMonths(today)) {
        const bool isCurrent = month == current;
        // Fixed example values: 0.15 for this month, 0 for the others; a bar is value x 80 + 4 high.
        const double value = isCurrent ? 0.15 : 0.0;
        // The label is the value times 100, so 0.15 reads "15" with a bar of 0.15 x 80 + 4 = 16
        // pixels. A value of 0 reads "0" and still gets a bar of 4 pixels, so each month leaves a
        // visible mark.
        m_columns.push_back({QLocale().toString(month, QStringLiteral("MMM")), QString::number(qRound(value * 100)),
                             int(value * 80 + 4), isCurrent});
    }
    // Schedules a repaint; the new columns are drawn when paintEvent() next runs.
    update();
}

void UsageTrendChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(m_columns.size());
    // Nothing to draw before setFigures() has run, and the slot width below would divide by zero.
    if (n == 0)
        return;
    // Whole pixels for each column, with the remainder left blank at the right: 500 pixels over 6
    // columns give slots of 83 and 2 spare pixels.
    const int slot = width() / n;
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(12);
    for (int i = 0; i < n; ++i) {
        const Column& c = m_columns[size_t(i)];
        const QColor tone = c.current ? AppColors::indigo500 : AppColors::hint;
        const int x = i * slot;
        // The bars end 20 pixels above the bottom edge, which keeps a strip free for the month
        // names.
        const int base = height() - 20;
        font.setWeight(c.current ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        p.setPen(c.current ? AppColors::indigo500 : AppColors::textGrey);
        p.drawText(QRect(x, base + 2, slot, 18), Qt::AlignCenter, c.month);
        // A bar takes half its slot but at most 28 pixels, and is centred: a slot of 83 gives a
        // bar of 28 starting 27 pixels in, while a slot of 40 gives a bar of 20.
        const int barWidth = std::min(28, slot / 2);
        const QRect bar(x + (slot - barWidth) / 2, base - c.barHeight, barWidth, c.barHeight);
        if (c.barHeight > 0) {
            // Without a pen the bar has no outline. Text is drawn with the pen, so it has to be
            // set again before the figure is written.
            p.setPen(Qt::NoPen);
            p.setBrush(tone);
            p.drawRoundedRect(bar, 4, 4);
        }
        p.setPen(c.current ? AppColors::indigo500 : AppColors::textGrey);
        p.drawText(QRect(x, bar.top() - 20, slot, 18), Qt::AlignCenter, c.figure);
    }
}

// ---- tab ----

UsageTab::UsageTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("usageTab"));
    QWidget* page = nullptr;
    auto* column = gst::scrollingColumn(this, QStringLiteral("usagePage"), &page);

    m_busy = new BusyMark(page, 24);
    m_busy->setObjectName(QStringLiteral("usageBusy"));
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    // Holds two pages that show() selects by index: 0 for the empty page and 1 for the data. The
    // order of the addWidget() calls below must agree with that.
    m_pages = new QStackedWidget(page);

    auto* empty = new QWidget(m_pages);
    empty->setObjectName(QStringLiteral("usageEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* chart = new QLabel(empty);
    chart->setPixmap(shellIconPixmap(QStringLiteral("analytics"), AppColors::hint, 56));
    chart->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(chart);
    // Two centred lines, a heading and a hint, that differ in text and style alone.
    for (const auto& [text, style] :
         {std::pair{QStringLiteral("No usage data available"), QStringLiteral("font-size: 16px; font-weight: 600; color: " CSS_TEXT_SECONDARY ";")},
          std::pair{QStringLiteral("API usage data will appear here once you start using GST APIs."),
                    QStringLiteral("font-size: 13px; color: " CSS_TEXT_GREY ";")}}) {
        auto* label = plainLabel(text, empty, style);
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    // This button belongs to the empty page, which is built once. The one on the data page is
    // replaced with each rebuild, so both exist and lead to refresh().
    auto* emptyRefresh = new QPushButton(QStringLiteral("Refresh"), empty);
    emptyRefresh->setObjectName(QStringLiteral("usageEmptyRefresh"));
    emptyRefresh->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px;"
                                          " padding: 8px 18px; font-weight: 600; }")
                                + AppTheme::disabledButtonRules());
    connect(emptyRefresh, &QPushButton::clicked, this, &UsageTab::refresh);
    emptyColumn->addWidget(emptyRefresh, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);

    // Left empty here; build() fills its column once usage data arrives.
    m_data = new QWidget(m_pages);
    m_dataColumn = new QVBoxLayout(m_data);
    m_dataColumn->setContentsMargins(0, 0, 0, 0);
    m_dataColumn->setSpacing(14);
    m_pages->addWidget(empty);
    m_pages->addWidget(m_data);
    column->addWidget(m_pages);
    column->addStretch(1);

    // Following starts after the widgets exist, because show() uses the progress mark and the
    // pages. It also sets m_follower, which refresh() needs by the time the timer below fires.
    m_follower = HolderFollower::follow(
        container, gstComplianceProvider, [this](const GstComplianceState& s) { show(s); }, this);
    // Asked for once the tab has been built, not while it is.
    Clock::singleShot(std::chrono::milliseconds(0), this, [this] { refresh(); });
}

void UsageTab::refresh()
{
    // Shared by the first load and both refresh buttons. Nothing is returned: the outcome reaches
    // the tab as a new state in show(). Without a holder the request is dropped.
    if (auto* h = static_cast<GstComplianceNotifier*>(m_follower->holder()))
        h->loadUsage();
}

void UsageTab::show(const GstComplianceState& s)
{
    // Three outcomes follow. No data during a load shows the progress mark alone, no data
    // otherwise shows the empty page, and existing data stays on screen even while it is being
    // reloaded.
    m_busy->setVisible(s.isLoading);
    if (!s.usageData) {
        m_pages->setVisible(!s.isLoading);
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setVisible(true);
    m_pages->setCurrentIndex(1);
    build(*s.usageData);
}

void UsageTab::build(const ApiUsageResponse& usage)
{
    // The key lists the period, the total and each operation with its count, so a total of 5 made
    // of a=3 and b=2 gives the period followed by "|5|a=3|b=2". States that change none of these,
    // such as a switch of the loading flag, keep the widgets as they are.
    QString key = usage.period + QLatin1Char('|') + QString::number(usage.totalCalls);
    for (const auto& [name, calls] : usage.usage)
        key += QLatin1Char('|') + name + QLatin1Char('=') + QString::number(calls);
    if (key == m_built)
        return;
    m_built = key;
    // Empties the column before it is refilled: takeAt() passes on the layout item, and the widget
    // is removed separately. The refresh button in these cards can be the one whose click led
    // here, so deleteLater() keeps it alive until its signal has been handled.
    while (QLayoutItem* item = m_dataColumn->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QWidget* host = m_data;

    // Header: the total of the period.
    auto* header = new QFrame(host);
    header->setObjectName(QStringLiteral("usageHeader"));
    // The rule is bound to the object name because QLabel derives from QFrame; otherwise each
    // label inside the header would paint the gradient and the rounded corners itself.
    header->setStyleSheet(QStringLiteral("QFrame#usageHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                         " stop:0 " CSS_INDIGO_500 ", stop:1 " CSS_VIOLET_500 "); border-radius: 14px; }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    auto* mark = new QLabel(header);
    mark->setPixmap(shellIconPixmap(QStringLiteral("analytics"), Qt::white, 32));
    auto* figures = new QVBoxLayout();
    auto* total = plainLabel(QString::number(usage.totalCalls), header,
                             QStringLiteral("color: white; font-size: 30px; font-weight: 700;"));
    total->setObjectName(QStringLiteral("usageTotal"));
    figures->addWidget(total);
    figures->addWidget(plainLabel(QStringLiteral("Total API Calls — ") + usage.period, header,
                                  QStringLiteral("color: " CSS_INDIGO_100 "; font-size: 13px;")));
    auto* chip = plainLabel(QStringLiteral("vs last month"), header,
                            QStringLiteral("background: rgba(255,255,255,0.2); color: white; border-radius: 10px;"
                                           " padding: 4px 10px; font-size: 12px;"));
    headerRow->addWidget(mark);
    headerRow->addLayout(figures, 1);
    headerRow->addWidget(chip, 0, Qt::AlignTop);
    m_dataColumn->addWidget(header);

    auto* groups = new QHBoxLayout();
    groups->setSpacing(12);
    // Icons are paired with the groups by position, not by key. usageGroups() must therefore
    // return no more than four groups, and changing their order means changing this list too.
    static const char* const icons[] = {"receipt", "shipping", "book", "settings"};
    int i = 0;
    for (const gst::UsageGroup& g : gst::usageGroups()) {
        // The group's key serves both as the suffix of the object name and as the argument by
        // which usageCount() works out the figure. Equal stretch keeps the counters the same
        // width.
        groups->addWidget(gst::counter(host, QStringLiteral("usageGroup") + QString::fromLatin1(g.key),
                                       QString::fromLatin1(icons[i++]),
                                       QString::number(gst::usageCount(usage.usage, QString::fromLatin1(g.key))),
                                       QString::fromLatin1(g.label), g.colour),
                          1);
    }
    // The row is wrapped in a widget so that the clearing loop above can remove it. As a bare
    // layout its item would have no widget, and the counters would stay behind after a rebuild.
    // setLayout() also makes the holder their parent.
    auto* groupsHolder = new QWidget(host);
    groupsHolder->setLayout(groups);
    groups->setContentsMargins(0, 0, 0, 0);
    m_dataColumn->addWidget(groupsHolder);

    // Both pointers are reused: each call to card() redirects them to the new card, so its content
    // and its title buttons must be added before the next call.
    QVBoxLayout* body = nullptr;
    QHBoxLayout* titleRow = nullptr;
    m_dataColumn->addWidget(gst::card(host, QStringLiteral("usageBreakdown"), QStringLiteral("analytics"),
                                      QStringLiteral("Usage Breakdown"), &body, &titleRow));
    auto* again = new QPushButton(host);
    again->setObjectName(QStringLiteral("usageRefresh"));
    again->setToolTip(QStringLiteral("Refresh"));
    again->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::textGrey, 18));
    again->setFlat(true);
    again->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(again);
    connect(again, &QPushButton::clicked, this, &UsageTab::refresh);
    // With no operations the loop below adds nothing, so this line stands in for the rows.
    if (usage.usage.empty())
        body->addWidget(plainLabel(QStringLiteral("No API calls recorded this month."), host,
                                   QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 13px;")));
    for (const auto& [name, calls] : usage.usage) {
        // One colour for the dot, the count and the bar ties the three parts of an operation
        // together.
        const QColor colour = gst::operationColour(name);
        auto* row = new QHBoxLayout();
        auto* dot = new QLabel(host);
        dot->setFixedSize(10, 10);
        // A radius of half the fixed size of 10 turns the square label into a round dot.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(colour.name()));
        auto* label = plainLabel(gst::operationName(name), host, QStringLiteral("font-size: 13px; color: " CSS_TEXT ";"));
        label->setObjectName(QStringLiteral("usageOperation"));
        auto* count = plainLabel(QString::number(calls), host,
                                 QStringLiteral("font-size: 13px; font-weight: 700; color: %1;").arg(colour.name()));
        row->addWidget(dot);
        row->addWidget(label, 1);
        row->addWidget(count);
        body->addLayout(row);
        auto* bar = new QProgressBar(host);
        bar->setObjectName(QStringLiteral("usageBar"));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        // The bar counts in thousandths of the total, which gives finer steps than percent.
        bar->setRange(0, 1000);
        // Multiplying before dividing keeps the share in whole numbers: 3 of 8 calls give 3000 / 8
        // = 375, whereas 3 / 8 would already be 0. A total below 1 gives an empty bar instead of a
        // division by zero, and the cap holds an operation that counts more than the total at a
        // full bar.
        bar->setValue(usage.totalCalls < 1 ? 0 : int(std::min<qint64>(1000, calls * 1000 / usage.totalCalls)));
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: " CSS_GREY_BAR "; border: none; border-radius: 3px; }"
                                          "QProgressBar::chunk { background: %1; border-radius: 3px; }").arg(colour.name()));
        body->addWidget(bar);
    }

    // The trend and the quota are fixed examples, not the tenant's use: each is marked so.
    m_dataColumn->addWidget(gst::card(host, QStringLiteral("usageTrendCard"), QStringLiteral("timeline"),
                                      QStringLiteral("Monthly Trend"), &body, &titleRow));
    titleRow->addWidget(sampleFiguresMark(host));
    auto* trend = new UsageTrendChart(host);
    // The months are taken from the clock when the cards are built, so they move on with the next
    // rebuild and not by themselves.
    trend->setFigures(Clock::today());
    body->addWidget(trend);

    m_dataColumn->addWidget(gst::card(host, QStringLiteral("usageQuota"), QStringLiteral("savings"),
                                      QStringLiteral("API Quota"), &body, &titleRow));
    titleRow->addWidget(sampleFiguresMark(host));
    auto* quotaRow = new QHBoxLayout();
    auto* quotaColumn = new QVBoxLayout();
    quotaColumn->addWidget(plainLabel(QStringLiteral("Monthly Usage"), host, QStringLiteral("font-size: 13px; color: " CSS_TEXT_SECONDARY ";")));
    auto* quotaBar = new QProgressBar(host);
    quotaBar->setObjectName(QStringLiteral("usageQuotaBar"));
    quotaBar->setTextVisible(false);
    quotaBar->setFixedHeight(8);
    // The limit of 1000 and the use of 0 are written out separately in the bar, in the text under
    // it and in the "Remaining" counter. They have to be changed together to stay consistent.
    quotaBar->setRange(0, 1000);
    quotaBar->setValue(0);
    quotaBar->setStyleSheet(QStringLiteral("QProgressBar { background: " CSS_GREY_BAR "; border: none; border-radius: 4px; }"
                                           "QProgressBar::chunk { background: " CSS_INDIGO_500 "; border-radius: 4px; }"));
    quotaColumn->addWidget(quotaBar);
    auto* used = plainLabel(QStringLiteral("0 / 1000 calls used"), host,
                            QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    used->setObjectName(QStringLiteral("usageQuotaUsed"));
    quotaColumn->addWidget(used);
    // The column with the bar takes the spare width, while the counter beside it keeps its natural
    // size.
    quotaRow->addLayout(quotaColumn, 1);
    auto* remaining = gst::counter(host, QStringLiteral("usageRemaining"), QStringLiteral("checkCircle"),
                                   QStringLiteral("1000"),
                                   QStringLiteral("Remaining"), AppColors::success);
    quotaRow->addWidget(remaining);
    body->addLayout(quotaRow);
}

} // namespace kelvora
