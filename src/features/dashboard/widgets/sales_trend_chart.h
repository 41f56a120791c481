#pragma once

// The home screen's seven-day line: one point per day in equal slots across the width, a smooth curve
// through them over a fading area, four dashed grid lines, the day's short name under each point and its
// revenue above it. Where everything goes is worked out by trendGeometry, apart from the painting.

#include "models/dashboard_stats.h"

#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace kelvora::dashboard {

struct TrendGeometry {
    static constexpr qreal topMargin = 20;
    static constexpr qreal bottomMargin = 24;

    qreal baseline = 0;              // y of the plot's bottom
    std::vector<qreal> gridYs;       // the four dashed lines, from the lowest up to the top of the plot
    std::vector<QPointF> points;
    std::vector<QString> dayLabels;  // the first three characters of each day's label
    // The revenue written above its point, none for a day without sales.
    std::vector<std::optional<QString>> valueLabels;
    QPainterPath line;               // through every point; nothing to stroke for one point
    QPainterPath area;               // under the line, closed on the baseline
};

// The layout of `days` in a w x h area; empty when there are no days.
TrendGeometry trendGeometry(const std::vector<DailySalePoint>& days, qreal w, qreal h);

// The revenue as the value labels write it: digits grouped, up to two decimals, no currency sign.
QString trendValueText(double revenue);

class SalesTrendChart : public QWidget {
public:
    explicit SalesTrendChart(QWidget* parent = nullptr);

    // Repaints only for another list: the same list handed again changes nothing.
    void setDays(std::shared_ptr<const std::vector<DailySalePoint>> days);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const std::vector<DailySalePoint>> m_days;
};

} // namespace kelvora::dashboard
