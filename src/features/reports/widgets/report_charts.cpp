/*
 * Draws the two bar charts of the reports page, daily sales and monthly profit and loss. Both
 * split their width into equal slots, one per point, and use the same division to find the column
 * under the pointer for its tooltip. The daily chart animates: new data stores the heights now on
 * screen as starting points, a timer-driven progress value runs from 0 to 1, and painting blends
 * start and target by it. The monthly chart has no such state and shows new data at its next
 * repaint.
 */
#include "features/reports/widgets/report_charts.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/reports/screens/reports_figures.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kelvora::reports {

namespace {

const QColor kIndigo = AppColors::indigo500;
const QColor kAmber = AppColors::warning;
const QColor kGreen = AppColors::success;
const QColor kRed = AppColors::error;

constexpr int kChartHeight = 220;
constexpr int kColumnGap = 3;

// Elides by the painter's current font, so the font must be set before the call.
void centred(QPainter& p, const QRectF& box, const QString& text)
{
    p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, int(box.width())));
}

// A rectangle with its top corners rounded.
QPainterPath topRounded(const QRectF& r, qreal radius)
{
    QPainterPath path;
    // The radius is capped at half the shorter side, so the curves never cross: a bar 20 wide and
    // 4 high asked for 3 gets 2.
    const qreal k = std::min(radius, std::min(r.width(), r.height()) / 2);
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + k);
    // The rectangle's corner is the control point, which bends the line from the side into the top
    // edge.
    path.quadTo(r.topLeft(), QPointF(r.left() + k, r.top()));
    path.lineTo(r.right() - k, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + k));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

// The animation is built before setDays is called, because setDays stops and starts it. Each tick
// stores the progress and asks for a repaint.
TrendBars::TrendBars(std::vector<DailySalePoint> days, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kChartHeight);
    setMouseTracking(true);
    m_grow = new QVariantAnimation(this);
    m_grow->setDuration(400);
    m_grow->setEasingCurve(QEasingCurve::OutCubic);
    m_grow->setStartValue(0.0);
    m_grow->setEndValue(1.0);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_grown = v.toDouble();
        update();
    });
    setDays(std::move(days));
}

// Works in a fixed order: barHeights and shownHeight read m_days, m_highest, m_from and m_grown,
// so the heights on screen must be taken before any of these is replaced.
void TrendBars::setDays(std::vector<DailySalePoint> days)
{
    // Each column starts from the height it shows now; a new column grows from nothing.
    const std::vector<double> targets = barHeights();
    // Columns are matched by position, not by date. Going from five days to seven, the last two
    // start at 0.
    std::vector<double> from(days.size(), 0.0);
    for (size_t i = 0; i < from.size() && i < targets.size(); ++i)
        from[i] = shownHeight(i, targets[i]);
    m_from = std::move(from);
    m_days = std::move(days);
    m_highest = 0;
    for (const DailySalePoint& d : m_days)
        m_highest = std::max(m_highest, d.revenue);
    // Progress returns to 0 together with the new starting heights; keeping the old progress would
    // make the columns jump. A load arriving halfway through a growth from 0 to 100 carries on
    // from the height shown then.
    m_grow->stop();
    m_grown = 0;
    m_grow->start();
    update();
}

// Linear blend between start and target: from 40 to 100 at a progress of 0.25 gives 55. A column
// with no stored start grows from 0.
double TrendBars::shownHeight(size_t index, double target) const
{
    const double from = index < m_from.size() ? m_from[index] : 0.0;
    return from + (target - from) * m_grown;
}

// The final heights, without the animation, computed anew from the current days and their highest
// revenue.
std::vector<double> TrendBars::barHeights() const
{
    std::vector<double> out;
    for (const DailySalePoint& d : m_days)
        out.push_back(trendBarHeight(d.revenue, m_highest));
    return out;
}

// The index must be valid, as at() throws otherwise. The short date stands in when there is no
// full one, and revenue is rounded to whole rupees: 1234.6 reads ₹1235.
QString TrendBars::tooltipOf(size_t index) const
{
    const DailySalePoint& d = m_days.at(index);
    return (d.fullDate.isEmpty() ? d.date : d.fullDate) + QStringLiteral("\n₹") + QString::number(std::llround(d.revenue)) +
           QLatin1Char('\n') + QString::number(d.invoiceCount) + QStringLiteral(" invoices");
}

int TrendBars::columnAt(const QPoint& at) const
{
    // Also keeps the division below from a zero width.
    if (m_days.empty() || width() <= 0)
        return -1;
    // In a 700-wide chart of seven days, x = 250 falls in column 2. An x equal to the width would
    // give 7, which is out of range and becomes -1.
    const int column = int(at.x() * qreal(m_days.size()) / width());
    return column >= 0 && column < int(m_days.size()) ? column : -1;
}

bool TrendBars::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int column = columnAt(help->pos());
        if (column >= 0)
            QToolTip::showText(help->globalPos(), tooltipOf(size_t(column)), this);
        else
            QToolTip::hideText();
        // The event counts as handled even with no column under the pointer, so it isn't passed on
        // to the parent.
        return true;
    }
    return QWidget::event(event);
}

void TrendBars::paintEvent(QPaintEvent*)
{
    if (m_days.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal slot = qreal(width()) / qreal(m_days.size());
    const QFont valueFont = interFont(10, QFont::DemiBold);
    const QFont dayFont = interFont(11, QFont::DemiBold);
    const QFont countFont = interFont(10, QFont::Normal);
    // The labels take 38, so in the 220-high chart the bars stand on a baseline at 182.
    const qreal labelsHeight = 8 + 16 + 14; // gap, day, count
    const qreal base = height() - labelsHeight;
    const std::vector<double> heights = barHeights();
    for (size_t i = 0; i < m_days.size(); ++i) {
        const DailySalePoint& d = m_days[i];
        const qreal left = qreal(i) * slot + kColumnGap;
        // A gap on both sides turns a slot of 100 into a bar of 94; the minimum of 1 keeps bars
        // visible when the slots get very narrow.
        const qreal w = std::max<qreal>(1, slot - 2 * kColumnGap);
        const qreal h = shownHeight(i, heights[i]);
        const QRectF bar(left, base - h, w, h);
        if (d.revenue > 0) {
            // The gradient runs along the bar's current height, so it stretches with the bar as it
            // grows.
            QLinearGradient fill(bar.bottomLeft(), bar.topLeft());
            fill.setColorAt(0, kIndigo);
            fill.setColorAt(1, kIndigo.lighter(140));
            p.setBrush(fill);
        } else {
            p.setBrush(AppColors::border);
        }
        p.setPen(Qt::NoPen);
        // The radii are limited to half the bar's sides, so low bars during the growth keep a
        // proper shape.
        p.drawRoundedRect(bar, std::min<qreal>(5, w / 2), std::min<qreal>(5, h / 2));

        p.setFont(valueFont);
        p.setPen(d.revenue > 0 ? kIndigo : AppColors::hint);
        // Placed relative to the bar's top, the amount rises with the animation. It may use the
        // whole slot, gaps included, before it is cut.
        centred(p, QRectF(left - kColumnGap, bar.top() - 4 - 14, slot, 14), d.revenue > 0 ? formatRupeesWhole(d.revenue) : QStringLiteral("—"));
        p.setFont(dayFont);
        p.setPen(AppColors::text);
        centred(p, QRectF(left - kColumnGap, base + 8, slot, 16), d.date);
        p.setFont(countFont);
        p.setPen(d.invoiceCount < 1 ? AppColors::hint : AppColors::textSecondary);
        centred(p, QRectF(left - kColumnGap, base + 24, slot, 14), QString::number(d.invoiceCount) + QStringLiteral(" inv"));
    }
}

MonthlyBars::MonthlyBars(std::vector<MonthlyPnlPoint> months, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kChartHeight);
    setMouseTracking(true);
    setMonths(std::move(months));
}

void MonthlyBars::setMonths(std::vector<MonthlyPnlPoint> months)
{
    m_months = std::move(months);
    m_scale = 0;
    // One scale serves the three figures, so their bars can be compared across months. Profit
    // enters by its size because a loss is drawn upwards as well: revenue 100, COGS 130 and profit
    // -30 give a scale of 130.
    for (const MonthlyPnlPoint& m : m_months)
        m_scale = std::max({m_scale, m.revenue, m.cogs, std::abs(m.profit)});
    update();
}

QString MonthlyBars::tooltipOf(size_t index) const
{
    const MonthlyPnlPoint& m = m_months.at(index);
    // The profit is passed with its sign here, while the bar shows a loss by colour alone.
    return m.month + QStringLiteral("\nRevenue: ") + formatRupeesWhole(m.revenue) + QStringLiteral("\nCOGS: ") +
           formatRupeesWhole(m.cogs) + QStringLiteral("\nProfit: ") + formatRupeesWhole(m.profit);
}

bool MonthlyBars::event(QEvent* event)
{
    // With no months or no width the event goes to QWidget, which also avoids dividing by zero.
    if (event->type() == QEvent::ToolTip && !m_months.empty() && width() > 0) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int column = int(help->pos().x() * qreal(m_months.size()) / width());
        if (column >= 0 && column < int(m_months.size()))
            QToolTip::showText(help->globalPos(), tooltipOf(size_t(column)), this);
        return true;
    }
    return QWidget::event(event);
}

void MonthlyBars::paintEvent(QPaintEvent*)
{
    if (m_months.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal slot = qreal(width()) / qreal(m_months.size());
    const qreal labelHeight = 8 + 16;
    // One label line here, so the baseline is at 220 - 24 = 196.
    const qreal base = height() - labelHeight;
    p.setFont(interFont(11, QFont::DemiBold));
    for (size_t i = 0; i < m_months.size(); ++i) {
        const MonthlyPnlPoint& m = m_months[i];
        const qreal left = qreal(i) * slot + kColumnGap;
        const qreal groupWidth = std::max<qreal>(3, slot - 2 * kColumnGap);
        // Two gaps of 2 separate the three bars: a slot of 100 gives a group of 94 and bars of 30,
        // at offsets 0, 32 and 64.
        const qreal barWidth = (groupWidth - 4) / 3;
        // A profit of exactly zero counts as green.
        const std::pair<double, QColor> bars[] = {
            {m.revenue, kIndigo}, {m.cogs, kAmber}, {std::abs(m.profit), m.profit >= 0 ? kGreen : kRed}};
        for (int b = 0; b < 3; ++b) {
            // The share is of the whole space above the baseline: 0.5 gives a bar 98 high.
            const qreal h = monthlyBarShare(bars[b].first, m_scale) * base;
            p.setPen(Qt::NoPen);
            p.setBrush(bars[b].second);
            // Only the top corners are rounded, so the bars stand flat on the baseline.
            p.drawPath(topRounded(QRectF(left + b * (barWidth + 2), base - h, barWidth, h), 3));
        }
        p.setPen(AppColors::textSecondary);
        // The axis has room for three letters, "Apr" for "April"; the tooltip gives the month in
        // full.
        centred(p, QRectF(left - kColumnGap, base + 8, slot, 16), m.month.left(3));
    }
}

} // namespace kelvora::reports
