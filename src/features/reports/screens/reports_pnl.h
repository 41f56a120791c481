#pragma once

// The reports page's profit and loss (six summary cards, the monthly chart beside the categories, the
// most and least profitable medicines) and its GSTR-3B summary. Made once for a layout; new records are
// set in place, and a part with nothing to show is hidden.

#include "features/reports/models/report_records.h"

#include <QWidget>

class QLabel;

namespace kelvora {

class TileGrid;

namespace reports {

class CategoryList;
class FigureCard;
class MedicinePnlTable;
class MonthlyBars;
class RateTable;

class ProfitLossSection : public QWidget {
public:
    ProfitLossSection(bool narrow, QWidget* parent = nullptr);
    void setProfitLoss(const ProfitLossData& pnl);
    // The summary cards are sized from the window's width.
    void setWindowWidth(int windowWidth);

private:
    bool m_narrow;
    TileGrid* m_cardGrid = nullptr;
    FigureCard* m_cards[6] = {};
    QWidget* m_chartRow = nullptr;
    QWidget* m_monthlyCard = nullptr;
    MonthlyBars* m_monthly = nullptr;
    QWidget* m_categoryCard = nullptr;
    CategoryList* m_categories = nullptr;
    QWidget* m_tableRow = nullptr;
    QWidget* m_topCard = nullptr;
    MedicinePnlTable* m_top = nullptr;
    QWidget* m_leastCard = nullptr;
    MedicinePnlTable* m_least = nullptr;
};

class GstSummaryCard : public QWidget {
public:
    GstSummaryCard(bool narrow, QWidget* parent = nullptr);
    void setSummary(const Gstr3bSummary& gst);

private:
    QLabel* m_values[9] = {};
    QLabel* m_net = nullptr;
    QWidget* m_rateRule = nullptr;
    QWidget* m_rateHeading = nullptr;
    RateTable* m_rates = nullptr;
};

} // namespace reports

} // namespace kelvora
