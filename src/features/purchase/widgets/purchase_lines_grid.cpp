/*
 * Sizes the purchase grid's columns and connects the table view to its model. Columns get fixed
 * proportions once and are then scaled with the room, so dragged widths keep their relation. In
 * the grid, model signals do the work: inserted rows get a details panel where the model marks
 * them as such, changed rows refresh theirs, and inserted or removed rows alter the height. An
 * expanded line takes an extra row, so lines and table rows are numbered differently and are
 * converted through the model.
 */
#include "features/purchase/widgets/purchase_lines_grid.h"

#include "features/purchase/logic/purchase_line_rules.h"
#include "features/purchase/widgets/purchase_line_details.h"
#include "features/purchase/widgets/purchase_lines_model.h"
#include "widgets/line_grid_delegate.h"
#include "widgets/resizable_table.h"

#include <QHeaderView>

namespace kelvora {

using namespace purchase_grid;

// Divides `available` in proportion to the shares, which add up to 39. With 780 pixels one share
// is 20, so MEDICINE with 7 gets 140 and TOTAL with 4 gets 80. The order must match that of the
// model's cells.
QVector<ColumnState> purchaseGridColumns(double available)
{
    struct Share {
        const char* label;
        int share;
        Qt::Alignment align;
    };
    static const Share shares[] = {
        {"MEDICINE", 7, Qt::AlignLeft}, {"PACK", 2, Qt::AlignLeft},      {"HSN", 2, Qt::AlignLeft},
        {"BATCH", 3, Qt::AlignLeft},    {"EXPIRY", 2, Qt::AlignLeft},    {"QTY", 2, Qt::AlignRight},
        {"FREE", 2, Qt::AlignRight},    {"COST (Rs.)", 3, Qt::AlignRight}, {"MRP (Rs.)", 3, Qt::AlignRight},
        {"SELL (Rs.)", 3, Qt::AlignRight}, {"GST%", 2, Qt::AlignRight},  {"T.D%", 2, Qt::AlignRight},
        {"S.D%", 2, Qt::AlignRight},    {"TOTAL", 4, Qt::AlignRight},
    };
    double whole = 0;
    for (const Share& s : shares)
        whole += s.share;
    QVector<ColumnState> columns;
    for (const Share& s : shares)
        columns.push_back(ColumnState{QString::fromLatin1(s.label), available * s.share / whole, s.align});
    return columns;
}

// The first call creates the columns; later ones multiply the current widths by the change in
// room. Going from an inner width of 854 to 464 takes the room from 780 to 390, a factor of 0.5,
// so a column dragged to 200 becomes 100.
void PurchaseGridColumns::layOut(double innerWidth)
{
    const double available = innerWidth - PurchaseLinesGrid::kFixedWidth;
    if (!m_controller) {
        m_available = available;
        m_controller = std::make_unique<ResizableTableController>(purchaseGridColumns(available));
        return;
    }
    // Nothing to do for unchanged room, and a previous room of zero or less cannot serve as
    // divisor.
    if (available == m_available || !(m_available > 0))
        return;
    const double factor = available / m_available;
    m_available = available;
    m_controller->scaleWidths(factor);
}

PurchaseLinesGrid::PurchaseLinesGrid(std::function<void()> changed, std::function<void(int)> removeLine,
                                     std::function<std::vector<double>()> gstRates, QWidget* parent)
    : LineGridView(parent), m_removeLine(std::move(removeLine))
{
    setObjectName(QStringLiteral("purchaseGrid"));
    m_model = new PurchaseLinesModel(std::move(changed), this);
    m_model->setGstRates(std::move(gstRates));
    // The remove and expand columns take the header's 28-px end cells with its 8-px margins and border.
    setLineModel(m_model, *m_model, kRowHeight, ResizableTableHeader::padding + ResizableTableHeader::edgeGap + 1);
    // The grid never scrolls itself: fitHeight makes it as tall as its rows, and the ignored
    // horizontal policy lets the layout decide the width whatever sizeHint says.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int line = m_model->lineAt(index.row());
        if (m_model->isDetailsRow(index.row()) || line < 0)
            return;
        if (index.column() == Remove)
            m_removeLine(line);
        else if (index.column() == Expand)
            m_model->setExpanded(line, !m_model->isExpanded(m_model->lines()[size_t(line)].get()));
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        attachDetails(first, last);
        fitHeight();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { fitHeight(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { refreshDetails(from.row(), to.row()); });
}

void PurchaseLinesGrid::setLines(const PurchaseLines& lines)
{
    m_model->setLines(lines);
}

// The lists are kept as well as passed on, because panels opened later take them from here in
// attachDetails. Rows without a panel fail the cast and are skipped.
void PurchaseLinesGrid::setPickLists(const std::vector<CategoryItem>& categories,
                                     const std::vector<ManufacturerItem>& manufacturers)
{
    m_categories = categories;
    m_manufacturers = manufacturers;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (auto* details = qobject_cast<PurchaseLineDetails*>(indexWidget(m_model->index(row, 0))))
            details->setPickLists(m_categories, m_manufacturers);
    }
}

void PurchaseLinesGrid::attachDetails(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        if (!m_model->isDetailsRow(row))
            continue;
        const int line = m_model->lineAt(row);
        const PurchaseFormItemPtr item = m_model->lines()[size_t(line)];
        // The callback holds the line's address and not its number, since the number changes when
        // a line above is removed.
        auto* details = new PurchaseLineDetails(item, [this, target = item.get()] { m_model->noteLineChanged(target); });
        details->setPickLists(m_categories, m_manufacturers);
        placeDetails(row, details);
    }
}

void PurchaseLinesGrid::refreshDetails(int first, int last)
{
    // Limits the range to existing rows, as an invalid index reports row -1.
    for (int row = std::max(first, 0); row <= last && row < m_model->rowCount(); ++row) {
        if (!m_model->isDetailsRow(row))
            continue;
        if (auto* details = qobject_cast<PurchaseLineDetails*>(indexWidget(m_model->index(row, 0))))
            details->refresh();
    }
}

void PurchaseLinesGrid::fitHeight()
{
    // Must agree with sizeHint, which adds the same 2 pixels: three rows of 40 give 122.
    setFixedHeight(verticalHeader()->length() + 2);
    updateGeometry();
}

QSize PurchaseLinesGrid::sizeHint() const
{
    int width = 0;
    for (int c = 0; c < ColumnCount; ++c)
        width += columnWidth(c);
    return {width, verticalHeader()->length() + 2};
}

// `line` counts purchase lines, so rowOfLine has to allow for the panels of expanded lines above
// it.
void PurchaseLinesGrid::editCell(int line, int column)
{
    editIndex(m_model->index(m_model->rowOfLine(line), column));
}

void PurchaseLinesGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class handles the move first, so the rectangle is taken from the view's state after
    // it. The signal is left out when no cell is current.
    LineGridView::currentChanged(current, previous);
    if (current.isValid())
        Q_EMIT cellFocused(visualRect(current));
}

} // namespace kelvora
