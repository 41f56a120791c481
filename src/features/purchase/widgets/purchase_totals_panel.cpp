/*
 * Turns one purchase form state into the summary card. The constructor builds the fixed widgets
 * once; show() then writes the state's totals into them and fills the tax table from
 * gstSlabTotals(), adding row labels only when there are more rates than before. setCompact()
 * moves the same two blocks between a side by side and a stacked arrangement. The labels are found
 * again by object name, so the names given in addRow() are part of how show() works.
 */
#include "features/purchase/widgets/purchase_totals_panel.h"

#include "core/number_text.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

// Sums the lines by rate in one pass, then sorts. Counted lines at 12, 5 and 12 percent give two
// entries, 5 first, with both 12 percent lines added into the second.
std::vector<GstSlabTotal> gstSlabTotals(const PurchaseLines& lines)
{
    std::vector<GstSlabTotal> slabs;
    for (const PurchaseFormItemPtr& line : lines) {
        // Written as a negated comparison so that a quantity that is not a number is left out too.
        if (line->itemName.isEmpty() || !(line->quantity > 0))
            continue;
        // Rates are compared exactly, so 12 and 12.5 get a row each.
        auto slab = std::find_if(slabs.begin(), slabs.end(), [&](const GstSlabTotal& s) { return s.rate == line->gstPercent; });
        if (slab == slabs.end()) {
            slabs.push_back(GstSlabTotal{line->gstPercent});
            // push_back may move the vector's storage, which makes the old iterator invalid, so it
            // is taken anew.
            slab = slabs.end() - 1;
        }
        const ItemCalcResult& figures = line->calculation();
        slab->taxable += figures.taxable;
        slab->cgst += figures.cgst;
        slab->sgst += figures.sgst;
        slab->gst += figures.gst;
    }
    std::sort(slabs.begin(), slabs.end(), [](const GstSlabTotal& a, const GstSlabTotal& b) { return a.rate < b.rate; });
    return slabs;
}

double shownAmountPaid(const PurchaseFormState& state)
{
    return state.amountToSend();
}

QString entryMoney(double amount)
{
    return QStringLiteral("Rs.") + formatMoney2(amount);
}

namespace {

const QString kLabel = QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;");
const QString kAmount = QStringLiteral("color: " CSS_TEXT "; font-size: 13px;");

} // namespace

PurchaseTotalsPanel::PurchaseTotalsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchaseSummary"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#purchaseSummary { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"));
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(16, 12, 16, 16);
    auto* heading = new QLabel(QStringLiteral("Summary"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    card->addWidget(heading);
    // A plain QBoxLayout, because setCompact() changes its direction later.
    m_blocks = new QBoxLayout(QBoxLayout::LeftToRight);
    m_blocks->setSpacing(32);
    card->addLayout(m_blocks);

    m_taxBlock = new QWidget(this);
    auto* tax = new QVBoxLayout(m_taxBlock);
    tax->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("TAX SUMMARY"), m_taxBlock);
    caption->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px; font-weight: 600;"));
    tax->addWidget(caption);
    auto* slabs = new QWidget(m_taxBlock);
    m_slabGrid = new QGridLayout(slabs);
    m_slabGrid->setContentsMargins(0, 0, 0, 0);
    m_slabGrid->setHorizontalSpacing(0);
    m_slabGrid->setVerticalSpacing(0);
    const QStringList headers{QStringLiteral("Slab"), QStringLiteral("Taxable"), QStringLiteral("CGST"), QStringLiteral("SGST"),
                              QStringLiteral("Total")};
    // Shares of the table's width, 11 in all. A table 330 px wide gives Taxable 90 px and the
    // other columns 60 px each.
    const int stretch[] = {2, 3, 2, 2, 2};
    for (int c = 0; c < headers.size(); ++c) {
        auto* head = new QLabel(headers[c], slabs);
        head->setStyleSheet(QStringLiteral("background: " CSS_GREY_800 "; color: white; font-size: 11px; font-weight: 600; padding: 6px;"));
        head->setAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // the columns share the block's width
        m_slabGrid->addWidget(head, 0, c);
        m_slabGrid->setColumnStretch(c, stretch[c]);
    }
    tax->addWidget(slabs);
    m_noSlabs = new QLabel(QStringLiteral("Add items to see GST breakdown"), m_taxBlock);
    m_noSlabs->setObjectName(QStringLiteral("noGstBreakdown"));
    m_noSlabs->setStyleSheet(QStringLiteral("color: " CSS_HINT "; padding: 12px 0;"));
    tax->addWidget(m_noSlabs);
    tax->addStretch();

    m_totalsBlock = new QFrame(this);
    m_totalsBlock->setObjectName(QStringLiteral("totalsBlock"));
    m_totalsBlock->setStyleSheet(QStringLiteral("#totalsBlock { border: 1px solid " CSS_BORDER "; border-radius: 6px; }"));
    auto* totals = new QGridLayout(m_totalsBlock);
    totals->setContentsMargins(12, 8, 12, 8);
    totals->setVerticalSpacing(6);
    m_subTotal = addRow(totals, 0, QStringLiteral("subTotal"), QStringLiteral("Sub Total"), kAmount);
    m_trade = addRow(totals, 1, QStringLiteral("tradeDiscount"), QStringLiteral("Trade Discount"), QStringLiteral("color: " CSS_AMBER_600 ";"));
    m_sale = addRow(totals, 2, QStringLiteral("saleDiscount"), QStringLiteral("Sale Discount"), QStringLiteral("color: " CSS_AMBER_600 ";"));
    m_gst = addRow(totals, 3, QStringLiteral("gstTotal"), QStringLiteral("GST"), QStringLiteral("color: " CSS_SECONDARY ";"));
    auto* rule = new QFrame(m_totalsBlock);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    totals->addWidget(rule, 4, 0, 1, 2);
    m_grand = addRow(totals, 5, QStringLiteral("grandTotal"), QStringLiteral("Grand Total"),
                     QStringLiteral("font-size: 16px; font-weight: 700;"));
    m_paid = addRow(totals, 6, QStringLiteral("amountPaid"), QStringLiteral("Amount Paid"), QStringLiteral("color: " CSS_SUCCESS ";"));
    m_remaining = addRow(totals, 7, QStringLiteral("remaining"), QStringLiteral("Remaining"), QStringLiteral("font-weight: 700;"));

    m_blocks->addWidget(m_taxBlock, 3, Qt::AlignTop);
    m_blocks->addWidget(m_totalsBlock, 2, Qt::AlignTop);
}

// Adds a caption and an amount to one grid row and returns the amount for show() to fill. The
// caption is named after the amount with "Label" appended, which is how show() finds it to hide
// both together.
QLabel* PurchaseTotalsPanel::addRow(QGridLayout* grid, int row, const QString& name, const QString& label, const QString& style)
{
    auto* caption = new QLabel(label, m_totalsBlock);
    caption->setObjectName(name + QStringLiteral("Label"));
    // The weight is read from the style text: "700" anywhere in it makes the caption bold as well,
    // as for Grand Total and Remaining.
    const bool bold = style.contains(QStringLiteral("700"));
    caption->setStyleSheet(kLabel + (bold ? QStringLiteral(" font-weight: 700;") : QString()));
    auto* amount = new QLabel(m_totalsBlock);
    amount->setObjectName(name);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setStyleSheet(style);
    grid->addWidget(caption, row, 0);
    grid->addWidget(amount, row, 1);
    return amount;
}

// Rewrites the whole card from the state, keeping nothing of the state itself. This overload hides
// QWidget::show() for callers holding this type; setVisible(true) still shows the panel.
void PurchaseTotalsPanel::show(const PurchaseFormState& state)
{
    const PurchaseFormTotals t = state.totals();
    m_subTotal->setText(entryMoney(t.subTotal));
    // A discount is shown as a negative amount, and only when it is above zero; otherwise its
    // amount and caption are both hidden.
    for (auto [amount, value] : {std::pair{m_trade, t.totalTradeDiscount}, std::pair{m_sale, t.totalSaleDiscount}}) {
        amount->setText(entryMoney(-value));
        const bool shown = value > 0;
        amount->setVisible(shown);
        // The result is used unchecked, so the caption's name must keep matching the one addRow()
        // gives.
        m_totalsBlock->findChild<QLabel*>(amount->objectName() + QStringLiteral("Label"))->setVisible(shown);
    }
    m_gst->setText(entryMoney(t.totalGst));
    m_grand->setText(entryMoney(t.grandTotal));
    const double paid = shownAmountPaid(state);
    m_paid->setText(entryMoney(paid));
    // A grand total of 1180 with 500 paid leaves 680 in the error colour. Nothing left, or a
    // negative remainder after paying too much, takes the success colour.
    const double remaining = t.grandTotal - paid;
    m_remaining->setText(entryMoney(remaining));
    // setStyleSheet replaces the whole style from addRow(), so the weight has to be repeated with
    // the colour.
    m_remaining->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(remaining > 0 ? QStringLiteral(CSS_ERROR)
                                                                                                   : QStringLiteral(CSS_SUCCESS)));

    // Slab rows are kept and reused: a keystroke in the grid changes their texts, seldom their number.
    const std::vector<GstSlabTotal> slabs = gstSlabTotals(state.items);
    // The hint and the table exclude each other: without a slab the table goes as a whole, its
    // header row included.
    m_noSlabs->setVisible(slabs.empty());
    m_slabGrid->parentWidget()->setVisible(!slabs.empty());
    // Adds whole rows of five until there are enough. With 5 cells and 3 slabs, rows 1 and 2 are
    // added. The size must stay a multiple of five, since a cell's slab and column are worked out
    // from its position.
    while (m_slabRows.size() < slabs.size() * 5) {
        const int row = int(m_slabRows.size() / 5);
        for (int c = 0; c < 5; ++c) {
            auto* cell = new QLabel(m_slabGrid->parentWidget());
            cell->setObjectName(QStringLiteral("slab_%1_%2").arg(row).arg(c));
            cell->setAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            cell->setStyleSheet(QStringLiteral("padding: 6px 4px; border-bottom: 1px solid " CSS_GREY_BAR ";%1")
                                    .arg(c == 4 ? QStringLiteral(" font-weight: 600;") : QString()));
            // Grid row 0 holds the headers, so slab 0 sits in grid row 1.
            m_slabGrid->addWidget(cell, row + 1, c);
            m_slabRows.push_back(cell);
        }
    }
    // Cell 7 belongs to slab 1, column 2, which is its CGST. Rows beyond the current slabs are
    // hidden and kept for a later state.
    for (size_t i = 0; i < m_slabRows.size(); ++i) {
        const size_t slab = i / 5;
        m_slabRows[i]->setVisible(slab < slabs.size());
        if (slab >= slabs.size())
            continue;
        const GstSlabTotal& s = slabs[slab];
        // The leading 0 only fills the place of column 0, which shows the rate, so that the column
        // number can be the index.
        const double amounts[] = {0, s.taxable, s.cgst, s.sgst, s.gst};
        const size_t c = i % 5;
        m_slabRows[i]->setText(c == 0 ? QStringLiteral("GST ") + formatReal(s.rate) + QStringLiteral("%") : entryMoney(amounts[c]));
    }
}

void PurchaseTotalsPanel::setCompact(bool compact)
{
    // m_compact starts false, matching the side by side arrangement the constructor makes, so a
    // first call with false has nothing to do.
    if (compact == m_compact)
        return;
    m_compact = compact;
    // Narrow: the totals first, the tax summary under them.
    m_blocks->removeWidget(m_taxBlock);
    // removeWidget takes a block out of the layout without deleting it; the panel stays its
    // parent. Both must be out before they are added again, as the order of adding sets their
    // order on screen.
    m_blocks->removeWidget(m_totalsBlock);
    m_blocks->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (compact) {
        // Stacked blocks get no stretch and no alignment, so they take the full width.
        m_blocks->addWidget(m_totalsBlock);
        m_blocks->addWidget(m_taxBlock);
    } else {
        // The same 3 to 2 shares and top alignment as in the constructor; change both places
        // together.
        m_blocks->addWidget(m_taxBlock, 3, Qt::AlignTop);
        m_blocks->addWidget(m_totalsBlock, 2, Qt::AlignTop);
    }
}

} // namespace kelvora
