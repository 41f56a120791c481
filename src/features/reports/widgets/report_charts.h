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
    explicit TrendBars(std::vector<DailySalePoint> days, QWidget* parent = nullptr);
    // The bar heights in pixels once grown (160 px for the best day).
    std::vector<double> barHeights() const;
    // The three lines shown when pointing at column `index`.
    QString tooltipOf(size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int columnAt(const QPoint& at) const;

    std::vector<DailySalePoint> m_days;
    double m_highest = 0;
    double m_grown = 0; // 0..1 while the bars grow in
    QVariantAnimation* m_grow = nullptr;
};

class MonthlyBars : public QWidget {
public:
    explicit MonthlyBars(std::vector<MonthlyPnlPoint> months, QWidget* parent = nullptr);
    QString tooltipOf(size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<MonthlyPnlPoint> m_months;
    double m_scale = 0;
};

} // namespace kelvora::reports
