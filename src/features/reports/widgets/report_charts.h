#pragma once

// The reports screen's two bar charts, painted: the sales of each day of the trend, and revenue, cost
// of goods and profit of each month. Pointing at a column shows its figures.

#include "features/reports/models/report_records.h"

#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace kelvora::reports {

class TrendBars : public QWidget {
public:
    explicit TrendBars(std::vector<DailySalePoint> days = {}, QWidget* parent = nullptr);
    // New days; each bar moves from the height it shows to its new one over 400 ms.
    void setDays(std::vector<DailySalePoint> days);
    // The bar heights in pixels once grown (160 px for the best day).
    std::vector<double> barHeights() const;
    // The three lines shown when pointing at column `index`.
    QString tooltipOf(size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int columnAt(const QPoint& at) const;
    // The height column `index` shows now, on its way to `target`.
    double shownHeight(size_t index, double target) const;

    std::vector<DailySalePoint> m_days;
    double m_highest = 0;
    std::vector<double> m_from; // the heights shown when the days changed
    double m_grown = 0;         // 0..1 from those heights to the new ones
    QVariantAnimation* m_grow = nullptr;
};

class MonthlyBars : public QWidget {
public:
    explicit MonthlyBars(std::vector<MonthlyPnlPoint> months = {}, QWidget* parent = nullptr);
    void setMonths(std::vector<MonthlyPnlPoint> months);
    QString tooltipOf(size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<MonthlyPnlPoint> m_months;
    double m_scale = 0;
};

} // namespace kelvora::reports
