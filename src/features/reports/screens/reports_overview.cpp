/*
 * Lays out the top of the reports page once and then refreshes it from dashboard figures. The
 * constructor builds the widgets for either the narrow or the wide arrangement and keeps pointers
 * to the parts that change. setStats writes new figures into those same widgets and shows or hides
 * parts by whether their lists are empty, so it can run again for each new record without
 * rebuilding anything.
 */
#include "features/reports/screens/reports_overview.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/reports/screens/reports_parts.h"
#include "features/reports/widgets/report_cards.h"
#include "features/reports/widgets/report_charts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelvora::reports {

OverviewSection::OverviewSection(bool narrow, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* kpis = new QWidget(this);
    kpis->setObjectName(QStringLiteral("reportsKpis"));
    auto* grid = new QGridLayout(kpis);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // Each row pairs an icon name with a title. The rows are read as Latin-1 below, so text
    // outside it, such as an emoji, can't go in this table. The order is also the index setStats
    // uses for m_kpis.
    const char* cards[4][2] = {{"payments", "Today's Revenue"}, {"calendar", "Month Revenue"},
                               {"basket", "Avg. Order Value"},  {"savings", "Credit Due"}};
    for (int i = 0; i < 4; ++i) {
        m_kpis[i] = new FigureCard(QLatin1String(cards[i][0]), QLatin1String(cards[i][1]), false, kpis);
        // Narrow gives two columns and two rows, wide a single row: card 2 lands at row 1, column
        // 0 when narrow and at row 0, column 2 when wide.
        grid->addWidget(m_kpis[i], narrow ? i / 2 : 0, narrow ? i % 2 : i);
    }
    column->addWidget(kpis);

    auto* trendContent = new QWidget();
    auto* trendStack = new QVBoxLayout(trendContent);
    trendStack->setContentsMargins(0, 0, 0, 0);
    // The empty message and the chart share one card, and setStats shows exactly one of them.
    m_noTrend = emptyArea(QStringLiteral("timeline"), QStringLiteral("No sales data for this period"), trendContent);
    m_trend = new TrendBars({}, trendContent);
    m_trend->setObjectName(QStringLiteral("reportsTrend"));
    trendStack->addWidget(m_noTrend);
    trendStack->addWidget(m_trend);
    m_payments = new PaymentSplit();
    m_payments->setObjectName(QStringLiteral("paymentSplit"));
    auto* split = new QWidget(this);
    QBoxLayout* box = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(split)) : new QHBoxLayout(split);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    box->addWidget(cardFrame(QStringLiteral("Sales Trend (7 Days)"), trendContent, split), narrow ? 0 : 3, Qt::AlignTop);
    box->addWidget(cardFrame(QStringLiteral("Payment Methods"), m_payments, split), narrow ? 0 : 2, Qt::AlignTop);
    column->addWidget(split);

    m_top = new TopSellerList();
    m_topCard = cardFrame(QStringLiteral("🔥 Top Selling Medicines"), m_top, this);
    column->addWidget(m_topCard);
}

void OverviewSection::setStats(const DashboardStats& s)
{
    const auto rupees = [](double amount) { return formatRupeesWhole(amount); };
    const QString dash = QStringLiteral("—");
    // No revenue yet today reads as a dash, while the invoice count is still shown: 3 invoices
    // worth 0 give "—" above "3 invoices".
    m_kpis[0]->setFigure(s.todayRevenue > 0 ? rupees(s.todayRevenue) : dash,
                         QString::number(s.todayInvoiceCount) + QStringLiteral(" invoices"), AppColors::indigo500);
    m_kpis[1]->setFigure(rupees(s.monthRevenue), QString::number(s.monthInvoiceCount) + QStringLiteral(" invoices"), AppColors::success);
    m_kpis[2]->setFigure(s.todayAverageOrderValue > 0 ? rupees(s.todayAverageOrderValue) : dash,
                         s.todayInvoiceCount < 1 ? QStringLiteral("no invoices today") : QStringLiteral("per invoice"), AppColors::warning);
    // The amount sets the figure and its colour, the invoice count sets the caption, and the two
    // are judged separately.
    m_kpis[3]->setFigure(s.totalCreditDue > 0 ? rupees(s.totalCreditDue) : QStringLiteral("₹0"),
                         s.creditInvoiceCount < 1 ? QStringLiteral("all settled ✓")
                                                  : QString::number(s.creditInvoiceCount) + QStringLiteral(" pending"),
                         s.totalCreditDue > 0 ? AppColors::error : AppColors::success);
    m_noTrend->setVisible(s.salesTrend.empty());
    m_trend->setVisible(!s.salesTrend.empty());
    m_trend->setDays(s.salesTrend);
    m_payments->setCounts(s.cashCount, s.upiCount, s.cardCount);
    // Unlike the trend, an empty best-seller list has no message of its own, so its whole card
    // goes.
    m_topCard->setVisible(!s.topMedicines.empty());
    m_top->setItems(s.topMedicines);
}

} // namespace kelvora::reports
