/*
 * Lays out and paints a line chart of daily revenue. trendGeometry turns the days and the widget's
 * size into points, labels and paths without touching a painter, and paintEvent recomputes that
 * layout on each repaint, then draws it from back to front. The chart shares ownership of an
 * immutable list given through setDays, and paints nothing while the list is null or empty.
 */
#include "features/dashboard/widgets/sales_trend_chart.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace kelvora::dashboard {

TrendGeometry trendGeometry(const std::vector<DailySalePoint>& days, qreal w, qreal h)
{
    TrendGeometry g;
    g.baseline = h - TrendGeometry::bottomMargin;
    if (days.empty())
        return g;
    // At the chart's height of 180 the plot is 136 high and the baseline lies at 156, so the grid
    // lines fall at 122, 88, 54 and 20.
    const qreal plot = h - TrendGeometry::topMargin - TrendGeometry::bottomMargin;
    for (int i = 1; i <= 4; ++i)
        g.gridYs.push_back(TrendGeometry::topMargin + (1.0 - i / 4.0) * plot);

    // Starting at 1 keeps the division below valid when no day has revenue; the points then all
    // lie on the baseline.
    double top = 1.0;
    for (const DailySalePoint& day : days)
        top = std::max(top, day.revenue);
    const qreal slot = w / qreal(days.size());
    for (size_t i = 0; i < days.size(); ++i) {
        const double share = std::clamp(days[i].revenue / top, 0.0, 1.0);
        // Points sit in the middle of their slots: seven days across 700 pixels give x = 50, 150
        // and so on to 650. The clamp above keeps a negative revenue on the baseline. Points and
        // both label lists grow together, as paintEvent uses one index for all three.
        g.points.emplace_back(qreal(i) * slot + slot / 2, g.baseline - share * plot);
        g.dayLabels.push_back(days[i].date.left(3));
        g.valueLabels.push_back(days[i].revenue > 0 ? std::optional(trendValueText(days[i].revenue)) : std::nullopt);
    }

    g.line.moveTo(g.points.front());
    for (size_t i = 1; i < g.points.size(); ++i) {
        const QPointF& from = g.points[i - 1];
        const QPointF& to = g.points[i];
        const qreal mid = (from.x() + to.x()) / 2;
        // Both control points share the middle x and keep the y of their own end, so the curve is
        // level at each day and never rises above or dips below the two values it joins.
        g.line.cubicTo(QPointF(mid, from.y()), QPointF(mid, to.y()), to);
    }
    g.area.moveTo(g.points.front().x(), g.baseline);
    g.area.lineTo(g.points.front());
    // The current position is already the line's first point, so the curve continues from there
    // without a visible join.
    g.area.connectPath(g.line);
    g.area.lineTo(g.points.back().x(), g.baseline);
    g.area.closeSubpath();
    return g;
}

QString trendValueText(double revenue)
{
    // With a point as decimal sign, 1250 becomes "1,250.00" and then "1,250", 1250.5 ends as
    // "1,250.5", and 1250.75 keeps both decimals. The decimal sign comes from the same locale as
    // the number, so the test also works with a comma.
    QString text = QLocale().toString(revenue, 'f', 2);
    const QString point = QLocale().decimalPoint();
    if (text.endsWith(point + QStringLiteral("00")))
        text.chop(2 + point.size());
    else if (text.contains(point) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

SalesTrendChart::SalesTrendChart(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(180);
}

void SalesTrendChart::setDays(std::shared_ptr<const std::vector<DailySalePoint>> days)
{
    // Compares the pointers, not the contents: a new list with equal figures still repaints.
    if (days == m_days)
        return;
    m_days = std::move(days);
    update();
}

namespace {

void dashedLine(QPainter& p, qreal y, qreal width)
{
    // Dashes of 4 pixels with gaps of 4; the last is cut at the width, so a width of 10 gives 0 to
    // 4 and 8 to 10.
    for (qreal x = 0; x < width; x += 8)
        p.drawLine(QPointF(x, y), QPointF(std::min(x + 4, width), y));
}

// Text centred on x with its top at y.
void centredText(QPainter& p, const QString& text, qreal x, qreal top)
{
    const QFontMetricsF metrics(p.font());
    const qreal w = metrics.horizontalAdvance(text);
    // drawText places the baseline of the text, so the ascent is added to turn the wanted top into
    // one.
    p.drawText(QPointF(x - w / 2, top + metrics.ascent()), text);
}

} // namespace

void SalesTrendChart::paintEvent(QPaintEvent*)
{
    if (!m_days || m_days->empty())
        return;
    const TrendGeometry g = trendGeometry(*m_days, width(), height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary;

    QColor grid = AppColors::hint;
    grid.setAlphaF(0.5);
    p.setPen(QPen(grid, 1));
    for (qreal y : g.gridYs)
        dashedLine(p, y, width());

    // The fade spans the whole plot, not the height of the curve, so a low day gets only the paler
    // part of the colour.
    QLinearGradient fade(0, TrendGeometry::topMargin, 0, g.baseline);
    QColor strong = accent, clear = accent;
    strong.setAlphaF(0.3);
    clear.setAlphaF(0.0);
    fade.setColorAt(0, strong);
    fade.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.fillPath(g.area, fade);

    QColor glow = accent;
    glow.setAlphaF(0.2);
    p.strokePath(g.line, QPen(glow, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(g.line, QPen(accent, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    const QFont dayFont = interFont(11, QFont::Medium);
    const QFont valueFont = interFont(10, QFont::Bold);
    for (size_t i = 0; i < g.points.size(); ++i) {
        const QPointF& at = g.points[i];
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The white disc covers the line beneath, which leaves the ring drawn next with a clean
        // centre.
        p.drawEllipse(at, 5, 5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 2.5));
        p.drawEllipse(at, 5, 5);
        p.setFont(dayFont);
        p.setPen(AppColors::textGrey);
        centredText(p, g.dayLabels[i], at.x(), g.baseline + 10);
        if (g.valueLabels[i]) {
            p.setFont(valueFont);
            p.setPen(AppColors::textSecondary);
            // The highest possible point is at y = 20, so its label starts at 4, inside the top
            // margin.
            centredText(p, *g.valueLabels[i], at.x(), at.y() - 16);
        }
    }
}

} // namespace kelvora::dashboard
