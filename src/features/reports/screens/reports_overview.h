#pragma once

// The top of the reports page, from the day's and month's figures: four KPI cards, the sales trend
// beside the payment split, and the best sellers. Made once for a layout; new figures are set in place.

#include "features/reports/models/report_records.h"

#include <QWidget>

namespace kelvora::reports {

class FigureCard;
class PaymentSplit;
class TopSellerList;
class TrendBars;

class OverviewSection : public QWidget {
public:
    OverviewSection(bool narrow, QWidget* parent = nullptr);
    void setStats(const DashboardStats& stats);

private:
    FigureCard* m_kpis[4] = {};
    QWidget* m_noTrend = nullptr;
    TrendBars* m_trend = nullptr;
    PaymentSplit* m_payments = nullptr;
    QWidget* m_topCard = nullptr;
    TopSellerList* m_top = nullptr;
};

} // namespace kelvora::reports
