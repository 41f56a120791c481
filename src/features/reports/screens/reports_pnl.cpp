/*
 * Builds the profit and loss section and the GST summary card, then fills them from their records.
 * Each constructor creates the labels, charts and tables for one arrangement, narrow or wide, and
 * keeps pointers to what changes. setProfitLoss and setSummary write into those widgets by
 * position, so the order in which cards and value labels are created must match the order in which
 * they are filled. Both setters also decide visibility from whether the record's lists are empty,
 * so they can be called repeatedly as records change.
 */
#include "features/reports/screens/reports_pnl.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/reports/screens/reports_figures.h"
#include "features/reports/screens/reports_parts.h"
#include "features/reports/widgets/report_cards.h"
#include "features/reports/widgets/report_charts.h"
#include "features/reports/widgets/report_lists.h"
#include "widgets/tile_grid.h"
#include "core/theme/css_colors.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace kelvora::reports {

namespace {

QString rupees(double amount) { return formatRupeesWhole(amount); }

// Wide: side by side sharing the width `a` to `b`; narrow: one above the other.
QWidget* pairRow(QWidget* first, QWidget* second, int a, int b, bool narrow, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    // The cast gives both branches of the conditional the common type QBoxLayout*; two different
    // layout classes would not compile here. The same form is used for the GST blocks.
    QBoxLayout* box = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(holder)) : new QHBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    first->setParent(holder);
    second->setParent(holder);
    // Wide, a and b are stretch factors: with 3 and 2, a row of 1016 px loses 16 to the spacing
    // and splits into 600 and 400, as long as the cards' minimum widths allow it. Top alignment
    // keeps each card at its own height instead of stretching the shorter one.
    box->addWidget(first, narrow ? 0 : a, Qt::AlignTop);
    box->addWidget(second, narrow ? 0 : b, Qt::AlignTop);
    // A hidden card keeps its share of the row, so the other stays where it was.
    for (QWidget* card : {first, second}) {
        QSizePolicy policy = card->sizePolicy();
        // Stacked cards give up their space when hidden, since a kept one would leave a gap in the
        // column. When both cards are hidden, setProfitLoss hides the whole row, so no reserved
        // space is left in the wide arrangement either.
        policy.setRetainSizeWhenHidden(!narrow);
        card->setSizePolicy(policy);
    }
    return holder;
}

constexpr int kCardHeight = 106;

} // namespace

ProfitLossSection::ProfitLossSection(bool narrow, QWidget* parent) : QWidget(parent), m_narrow(narrow)
{
    setObjectName(QStringLiteral("profitLossSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Icon name and title of each card, in the order setProfitLoss fills m_cards. Moving a row
    // here means moving its setFigure call as well.
    const char* cards[6][2] = {{"payments", "Total Revenue"}, {"inventory", "COGS"},    {"timeline", "Gross Profit"},
                               {"bank", "Net Profit"},        {"receipt", "GST Collected"}, {"category", "Discounts Given"}};
    // The width given here is only a starting value; setWindowWidth replaces it with one worked
    // out from the real window.
    m_cardGrid = new TileGrid(int(pnlCardWidth(1340, narrow)), kCardHeight, 12, this);
    m_cardGrid->setObjectName(QStringLiteral("pnlCards"));
    for (int i = 0; i < 6; ++i) {
        m_cards[i] = new FigureCard(QLatin1String(cards[i][0]), QLatin1String(cards[i][1]), true, m_cardGrid);
        m_cardGrid->add(m_cards[i]);
    }
    column->addWidget(m_cardGrid);

    auto* monthlyContent = new QWidget();
    auto* monthlyColumn = new QVBoxLayout(monthlyContent);
    monthlyColumn->setContentsMargins(0, 0, 0, 0);
    auto* legend = new QHBoxLayout();
    legend->setSpacing(14);
    // The dots for revenue, COGS and profit take the same colours as the figures setProfitLoss
    // puts on the matching cards.
    for (const auto& [name, colour] : {std::pair{"Revenue", AppColors::indigo500}, std::pair{"COGS", AppColors::warning}, std::pair{"Profit", AppColors::success}}) {
        auto* dot = new QWidget(monthlyContent);
        dot->setFixedSize(10, 10);
        setBackgroundColour(dot, colour);
        legend->addWidget(dot);
        legend->addWidget(textLabel(QLatin1String(name), 12, QFont::Normal, AppColors::textGrey, monthlyContent));
    }
    legend->addStretch(1);
    monthlyColumn->addLayout(legend);
    m_monthly = new MonthlyBars({}, monthlyContent);
    monthlyColumn->addWidget(m_monthly);
    m_monthlyCard = cardFrame(QStringLiteral("Monthly Revenue vs COGS vs Profit"), monthlyContent, this);
    m_categories = new CategoryList();
    m_categories->setObjectName(QStringLiteral("categoryList"));
    m_categoryCard = cardFrame(QStringLiteral("Revenue by Category"), m_categories, this);
    // The pointers to the two cards and to the row are all kept, because setProfitLoss hides them
    // independently of each other.
    m_chartRow = pairRow(m_monthlyCard, m_categoryCard, 3, 2, narrow, this);
    column->addWidget(m_chartRow);

    m_top = new MedicinePnlTable();
    m_topCard = cardFrame(QStringLiteral("🏆 Top Profitable"), m_top, this);
    m_least = new MedicinePnlTable();
    m_leastCard = cardFrame(QStringLiteral("⚠️ Least Profitable"), m_least, this);
    m_tableRow = pairRow(m_topCard, m_leastCard, 1, 1, narrow, this);
    column->addWidget(m_tableRow);
}

void ProfitLossSection::setWindowWidth(int windowWidth)
{
    // The cards never get a maximum width under 120 px, however small the window: a computed width
    // of 90 becomes 120. int() drops the fraction before the comparison.
    m_cardGrid->setMaxWidth(std::max(120, int(pnlCardWidth(windowWidth, m_narrow))));
}

void ProfitLossSection::setProfitLoss(const ProfitLossData& pnl)
{
    m_cards[0]->setFigure(rupees(pnl.totalRevenue), QString::number(pnl.totalInvoices) + QStringLiteral(" invoices"), AppColors::indigo500);
    m_cards[1]->setFigure(rupees(pnl.totalCogs), QStringLiteral("cost of goods"), AppColors::warning);
    m_cards[2]->setFigure(rupees(pnl.grossProfit), marginText(pnl.grossProfitMargin), AppColors::success);
    // Net profit is the one card here whose colour follows its value: a loss turns it to the error
    // colour, and exactly zero still counts as success.
    m_cards[3]->setFigure(rupees(pnl.netProfit), marginText(pnl.netProfitMargin), pnl.netProfit >= 0 ? AppColors::success : AppColors::error);
    m_cards[4]->setFigure(rupees(pnl.totalGstCollected), QStringLiteral("output tax"), AppColors::cyan500);
    m_cards[5]->setFigure(rupees(pnl.totalDiscount), QStringLiteral("total savings"), AppColors::violet500);

    m_monthly->setMonths(pnl.monthlyBreakdown);
    m_categories->setCategories(pnl.categoryBreakdown);
    // The charts get their data even when it is empty, which replaces the previous period's
    // records; only then is the visibility set.
    m_monthlyCard->setVisible(!pnl.monthlyBreakdown.empty());
    m_categoryCard->setVisible(!pnl.categoryBreakdown.empty());
    // The row stays as long as either card has something to show. With months but no categories,
    // only the category card is hidden, and the row keeps the monthly chart.
    m_chartRow->setVisible(!pnl.monthlyBreakdown.empty() || !pnl.categoryBreakdown.empty());

    m_top->setRows(pnl.topProfitable);
    m_least->setRows(pnl.leastProfitable);
    m_topCard->setVisible(!pnl.topProfitable.empty());
    m_leastCard->setVisible(!pnl.leastProfitable.empty());
    m_tableRow->setVisible(!pnl.topProfitable.empty() || !pnl.leastProfitable.empty());
}

GstSummaryCard::GstSummaryCard(bool narrow, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Running index into m_values, shared by the block calls below. The output block takes slots 0
    // to 4 and the input block 5 to 8, so the order of the calls is part of the layout.
    int next = 0;
    // Makes one titled column with a label and an empty figure per row, and returns the box with
    // its inner layout so the caller can append more. A bold row marks a total.
    const auto block = [&](const QString& heading, const QColor& colour, std::initializer_list<std::pair<const char*, bool>> rows) {
        auto* box = new QWidget(content);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(6);
        inner->addWidget(textLabel(heading, 13, QFont::Bold, colour, box));
        for (const auto& [label, bold] : rows) {
            auto* line = new QHBoxLayout();
            line->setSpacing(8);
            line->addWidget(textLabel(QLatin1String(label), 13, bold ? QFont::Bold : QFont::Normal,
                                      bold ? AppColors::text : AppColors::textSecondary, box), 1);
            QLabel* figure = textLabel(QString(), 13, bold ? QFont::Bold : QFont::Medium, AppColors::text, box);
            figure->setObjectName(QStringLiteral("gstValue"));
            figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // m_values has exactly nine slots and nothing checks the index, so adding a row means
            // enlarging the array and extending the texts and the loop in setSummary.
            m_values[next++] = figure;
            line->addWidget(figure);
            inner->addLayout(line);
        }
        return std::pair{box, inner};
    };
    auto [output, outputRows] = block(QStringLiteral("Output Tax Liability"), AppColors::indigo500,
                                      {{"Taxable Supplies", false}, {"CGST", false}, {"SGST", false}, {"Total Tax", true}, {"Invoices", false}});
    auto [input, inputRows] = block(QStringLiteral("Input Tax Credit (ITC)"), AppColors::success,
                                    {{"Inward Supplies", false}, {"Input CGST", false}, {"Input SGST", false}, {"ITC Claimable", true}});
    // The input block has one row fewer than the output block; the stretch takes up spare height
    // so its rows stay together at the top.
    inputRows->addStretch(1);
    // No rows are passed, so this block uses no slot of m_values; its figure is the separate
    // m_net.
    auto [net, netRows] = block(QStringLiteral("Net Tax Payable"), AppColors::warning, {});
    auto* netBox = new QFrame(net);
    netBox->setObjectName(QStringLiteral("netTaxBox"));
    netBox->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one frame because QLabel is itself a QFrame: a bare QFrame rule
    // would also give the labels inside the box the gradient and border. The CSS_ macros are
    // joined to the neighbouring text at compile time, so they must be string literals.
    netBox->setStyleSheet(QStringLiteral("QFrame#netTaxBox { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 " CSS_AMBER_50 ", stop:1 " CSS_AMBER_100 ");"
                                         " border: 1px solid " CSS_AMBER_300 "; border-radius: 10px; }"));
    auto* netInner = new QVBoxLayout(netBox);
    netInner->setContentsMargins(14, 12, 14, 12);
    m_net = textLabel(QString(), 24, QFont::Bold, AppColors::amber600, netBox);
    m_net->setObjectName(QStringLiteral("netTaxPayable"));
    netInner->addWidget(m_net);
    netInner->addWidget(textLabel(QStringLiteral("(Tax - ITC)"), 11, QFont::Normal, AppColors::textGrey, netBox));
    netRows->addWidget(netBox);
    netRows->addStretch(1);

    auto* blocks = new QWidget(content);
    QBoxLayout* box = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(blocks)) : new QHBoxLayout(blocks);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    const auto divider = [&] {
        auto* rule = new QFrame(blocks);
        rule->setFrameShape(narrow ? QFrame::HLine : QFrame::VLine);
        // A plain frame line is drawn in the palette's text colour, hence a text colour on a
        // widget without text.
        setTextColour(rule, AppColors::border);
        if (!narrow)
            rule->setFixedHeight(140);
        return rule;
    };
    box->addWidget(output, 1);
    box->addWidget(divider());
    box->addWidget(input, 1);
    box->addWidget(divider());
    box->addWidget(net, 1);
    column->addWidget(blocks);

    auto* rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    setTextColour(rule, AppColors::border);
    // Kept so that setSummary can hide the line together with the heading and the table under it.
    m_rateRule = rule;
    column->addWidget(rule);
    m_rateHeading = textLabel(QStringLiteral("Rate-wise Breakdown"), 12, QFont::Bold, AppColors::textSecondary, content);
    column->addWidget(m_rateHeading);
    m_rates = new RateTable(content);
    m_rates->setObjectName(QStringLiteral("gstRates"));
    column->addWidget(m_rates);
    outer->addWidget(cardFrame(QStringLiteral("GSTR-3B Summary"), content, this));
}

void GstSummaryCard::setSummary(const Gstr3bSummary& g)
{
    // Same order as the rows in the constructor: index 3 is Total Tax, index 4 the invoice count,
    // the only entry that isn't money, and index 5 the first input row.
    const QString texts[9] = {formatRupees(g.taxableOutwardSupplies), formatRupees(g.totalCgstLiability),
                              formatRupees(g.totalSgstLiability),     formatRupees(g.totalTaxLiability),
                              QString::number(g.totalInvoices),       formatRupees(g.taxableInwardSupplies),
                              formatRupees(g.inputCgst),              formatRupees(g.inputSgst),
                              formatRupees(g.totalItcClaimable)};
    for (int i = 0; i < 9; ++i)
        m_values[i]->setText(texts[i]);
    m_net->setText(formatRupees(g.netTaxPayable));
    // Without any rates, the line, heading and table go together, so no heading is left standing
    // over nothing.
    const bool rates = !g.outputRateBreakdown.empty();
    m_rateRule->setVisible(rates);
    m_rateHeading->setVisible(rates);
    m_rates->setVisible(rates);
    m_rates->setRates(g.outputRateBreakdown);
}

} // namespace kelvora::reports
