/*
 * Turns lists of figures into bar rectangles, grid labels and wedge angles, and paints two chart
 * widgets from them. Each widget keeps the figures given to its constructor and works out its
 * geometry again on every paint, so a change of width needs no stored layout refreshed. Bars, slot
 * centres and month names are matched by index.
 */
#include "features/accounting/widgets/overview_charts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvora {

QString chartValueText(double value)
{
    // The test is on the unrounded value and the quotient loses its decimals: 1250 gives "1k",
    // while 999 stays "999".
    if (value >= 1000)
        return QString::number(value / 1000, 'f', 0) + QLatin1Char('k');
    return QString::number(value, 'f', 0);
}

CashflowGeometry cashflowGeometry(const std::vector<double>& revenues, const std::vector<double>& expenses,
                                  QSizeF size)
{
    CashflowGeometry g;
    // Starting from 0 keeps negative figures from setting the scale; when nothing is above 0 the
    // maximum becomes 1, so bar heights never divide by 0.
    double top = 0;
    for (double v : revenues)
        top = std::max(top, v);
    for (double v : expenses)
        top = std::max(top, v);
    g.maximum = top > 0 ? top : 1;
    const double plot = size.height() - 30;
    g.baseline = plot;
    // For a plot of 220 and a maximum of 200000 the lines fall at 220, 165, 110, 55 and 0,
    // labelled "0", "50k", "100k", "150k" and "200k".
    for (int k = 0; k <= 4; ++k) {
        g.gridY.push_back(plot - (k / 4.0) * plot);
        g.gridLabels.append(chartValueText(g.maximum * k / 4.0));
    }
    const size_t n = revenues.size();
    // Without revenues the grid is still returned, and the division by n below is not reached.
    if (n == 0)
        return g;
    // With a width of 650 and six months a slot is 100 and a bar 30: the first centre is 100, its
    // revenue bar runs from 66 to 96 and its expense bar from 104 to 134.
    const double slot = (size.width() - CashflowGeometry::axisX) / double(n);
    const double width = 0.3 * slot;
    const auto bar = [&](double value, double left) {
        const double height = value / g.maximum * plot;
        return height > 0 ? QRectF(left, plot - height, width, height) : QRectF();
    };
    for (size_t k = 0; k < n; ++k) {
        const double centre = CashflowGeometry::axisX + double(k) * slot + slot / 2;
        g.slotCentres.push_back(centre);
        g.revenueBars.push_back(bar(revenues[k], centre - 4 - width));
        // A missing expense counts as 0 and still adds an empty rectangle, so both bar lists stay
        // as long as the slot centres.
        g.expenseBars.push_back(bar(k < expenses.size() ? expenses[k] : 0.0, centre + 4));
    }
    return g;
}

std::vector<Wedge> expenseWedges(const std::vector<double>& amounts)
{
    double total = 0;
    for (double a : amounts)
        total += a;
    std::vector<Wedge> out;
    if (total == 0)
        return out;
    double start = 90; // twelve o'clock
    for (double a : amounts) {
        // Amounts 1 and 3 give a wedge from 90 spanning -90, then one from 0 spanning -270.
        const double span = -a / total * 360.0;
        out.push_back({start, span});
        start += span;
    }
    return out;
}

CashflowChartPainter::CashflowChartPainter(std::vector<double> revenues, std::vector<double> expenses,
                                           QStringList months, QWidget* parent)
    : QWidget(parent), m_revenues(std::move(revenues)), m_expenses(std::move(expenses)), m_months(std::move(months))
{
    setObjectName(QStringLiteral("cashflowChart"));
    setFixedHeight(250 + topRoom);
}

void CashflowChartPainter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Room above the top grid line for its label.
    p.translate(0, topRoom);
    // The moved origin has already used up topRoom, so it comes off the height too; otherwise the
    // zero line and the month names would sit lower by that much.
    const CashflowGeometry g = cashflowGeometry(m_revenues, m_expenses, QSizeF(width(), height() - topRoom));
    const QFont caption = AppTypography::caption().font;
    p.setFont(caption);
    const QFontMetricsF metrics(caption);
    for (size_t k = 0; k < g.gridY.size(); ++k) {
        p.setPen(QPen(AppColors::border, 1));
        p.drawLine(QPointF(CashflowGeometry::axisX, g.gridY[k]), QPointF(width(), g.gridY[k]));
        p.setPen(AppColors::textGrey);
        const QString label = g.gridLabels[int(k)];
        const double right = CashflowGeometry::axisX - CashflowGeometry::labelGap;
        p.drawText(QRectF(right - metrics.horizontalAdvance(label), g.gridY[k] - metrics.height() / 2,
                          metrics.horizontalAdvance(label), metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, label);
    }
    const auto drawBar = [&](const QRectF& r, const QColor& colour) {
        if (r.isEmpty())
            return;
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        p.fillPath(path, colour);
    };
    for (size_t k = 0; k < g.slotCentres.size(); ++k) {
        drawBar(g.revenueBars[k], AppColors::success);
        drawBar(g.expenseBars[k], AppColors::error);
        if (int(k) < m_months.size()) {
            p.setPen(AppColors::textGrey);
            const QString month = m_months[int(k)];
            const double w = metrics.horizontalAdvance(month);
            p.drawText(QRectF(g.slotCentres[k] - w / 2, g.baseline + 8, w, metrics.height()), Qt::AlignCenter, month);
        }
    }
}

ExpensesPieChartPainter::ExpensesPieChartPainter(std::vector<double> amounts, std::vector<QColor> colours,
                                                 QWidget* parent)
    : QWidget(parent), m_amounts(std::move(amounts)), m_colours(std::move(colours))
{
    setObjectName(QStringLiteral("expensesChart"));
    setFixedSize(120, 120);
}

void ExpensesPieChartPainter::paintEvent(QPaintEvent*)
{
    const std::vector<Wedge> wedges = expenseWedges(m_amounts);
    if (wedges.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    for (size_t i = 0; i < wedges.size(); ++i) {
        // drawPie counts in sixteenths of a degree, so 90 degrees become 1440.
        const int start = int(std::lround(wedges[i].startAngle * 16));
        const int span = int(std::lround(wedges[i].spanAngle * 16));
        p.setPen(Qt::NoPen);
        p.setBrush(i < m_colours.size() ? m_colours[i] : AppColors::hint);
        p.drawPie(area, start, span);
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPie(area, start, span);
    }
    p.setPen(Qt::NoPen);
    // Drawn last, the white disc hides the wedges' inner tips and outlines; at a width of 120 its
    // radius is 42, which leaves a ring 18 wide.
    p.setBrush(Qt::white);
    const double r = 0.35 * width();
    p.drawEllipse(area.center(), r, r);
}

} // namespace kelvora
