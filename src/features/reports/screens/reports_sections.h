#pragma once

// The sections of the reports page, each made from the records of one load: the day and month figures
// (KPI cards, the sales trend, the payment split, the best sellers), the profit and loss, the GSTR-3B
// summary, and the export tiles.

#include "features/reports/models/report_records.h"

#include <QColor>
#include <QString>

#include <functional>

class QLayout;
class QWidget;

namespace kelvora::reports {

// The white card around every section's card: its title above the content.
QWidget* cardFrame(const QString& title, QWidget* content, QWidget* parent);
// A section's heading: its icon in the accent colour and the title.
QWidget* sectionTitle(const QString& icon, const QString& title, QWidget* parent);

QWidget* kpiCards(const DashboardStats& stats, bool narrow, QWidget* parent);
QWidget* salesTrendCard(const DashboardStats& stats, QWidget* parent);
QWidget* paymentSplitCard(const DashboardStats& stats, QWidget* parent);
QWidget* topSellersCard(const DashboardStats& stats, QWidget* parent);

// `windowWidth` sizes the summary cards.
QWidget* profitLossSection(const ProfitLossData& pnl, bool narrow, int windowWidth, QWidget* parent);
QWidget* gstSummaryCard(const Gstr3bSummary& gst, bool narrow, QWidget* parent);

struct ExportTile {
    QString title;
    QString subtitle;
    QString label;   // in the outcome message
    QString icon;
    QColor accent;
    std::function<void()> start;
};
QWidget* exportSection(const std::vector<ExportTile>& tiles, bool narrow, bool enabled, QWidget* parent);

} // namespace kelvora::reports
