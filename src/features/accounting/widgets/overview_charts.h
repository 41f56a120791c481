#pragma once

// The books overview's two charts: revenue and expense bars by month, and a ring of expense shares.
// Where everything lies is worked out by pure functions of the figures and the drawing area, so that
// the painting only draws what they give.

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace kelvora {

struct CashflowGeometry {
    static constexpr double axisX = 50;  // the value axis
    static constexpr double labelGap = 8; // between a grid label's right edge and the axis
    double maximum = 1;                   // the greatest value, 1 when all are 0
    double baseline = 0;                  // y of the zero line (the plot's height)
    std::vector<double> gridY;            // five lines, zero first
    QStringList gridLabels;               // "0", "50k", ...
    std::vector<QRectF> revenueBars;      // empty rectangles where a bar is not above 0
    std::vector<QRectF> expenseBars;
    std::vector<double> slotCentres;
};

// The chart of `revenues` and `expenses` (read index by index, as many slots as revenues) in an area of
// `size`, y growing downwards.
CashflowGeometry cashflowGeometry(const std::vector<double>& revenues, const std::vector<double>& expenses,
                                  QSizeF size);

// A grid value as the chart writes it: no decimals, "k" for thousands from 1000 (150000 -> "150k").
QString chartValueText(double value);

struct Wedge {
    double startAngle = 0; // degrees, counter-clockwise from three o'clock (as QPainter::drawPie takes them)
    double spanAngle = 0;  // negative: clockwise
};

// One wedge per amount, the first starting at twelve o'clock and each going clockwise by its share;
// none when the amounts add up to 0.
std::vector<Wedge> expenseWedges(const std::vector<double>& amounts);

class CashflowChartPainter : public QWidget {
public:
    static constexpr int topRoom = 8;
    CashflowChartPainter(std::vector<double> revenues, std::vector<double> expenses, QStringList months,
                         QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_revenues;
    std::vector<double> m_expenses;
    QStringList m_months;
};

class ExpensesPieChartPainter : public QWidget {
public:
    ExpensesPieChartPainter(std::vector<double> amounts, std::vector<QColor> colours, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_amounts;
    std::vector<QColor> m_colours;
};

} // namespace kelvora
