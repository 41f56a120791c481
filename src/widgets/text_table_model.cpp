/*
 * Serves cells to a view either from a stored list of rows or from a maker that builds a row when
 * it is first asked for, holding at most 256 built rows at once. A shown row number passes through
 * the order, if there is one, to a stored number, and both the cells and their measured widths are
 * found by that number. setRows and setRowMaker each drop the other's rows, the order and the
 * widths inside one model reset, so nothing of the old rows outlives them.
 */
#include "widgets/text_table.h"

#include <QFont>

#include <algorithm>

namespace kelvora {

TextTableModel::TextTableModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

void TextTableModel::setRows(std::vector<TableRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_measured.clear();
    m_order.clear();
    m_make = nullptr;
    m_madeCount = 0;
    m_made.clear();
    endResetModel();
}

void TextTableModel::setRowMaker(int count, RowMaker make)
{
    beginResetModel();
    m_rows.clear();
    m_measured.clear();
    m_order.clear();
    m_make = std::move(make);
    // Without a maker the count is ignored and the table is empty, as m_rows was cleared above.
    m_madeCount = m_make ? std::max(count, 0) : 0;
    // A few screens of rows, in both directions of a scroll.
    m_made.assign(256, Made{});
    endResetModel();
}

void TextTableModel::setOrder(std::vector<int> order)
{
    // An order of the wrong length is ignored. Only the length is checked, so the caller must give
    // valid row numbers, each once.
    if (order.size() != size_t(rowCount()))
        return;
    Q_EMIT layoutAboutToBeChanged();
    m_order = std::move(order);
    Q_EMIT layoutChanged();
}

const TableRow& TextTableModel::storedRow(int stored) const
{
    if (!m_make)
        return m_rows[size_t(stored)];
    // With 256 slots, stored row 300 goes to slot 300 % 256 = 44 and pushes out row 44 if that was
    // there.
    Made& slot = m_made[size_t(stored) % m_made.size()];
    if (slot.row != stored) {
        slot.row = -1; // unmade until the maker has returned
        // The widths belong to the row that held this slot before and would otherwise be taken for
        // the new row's.
        slot.measured = {};
        slot.cells = m_make(stored);
        slot.row = stored;
    }
    return slot.cells;
}

const TableCell& TextTableModel::cell(int row, int column) const
{
    // One shared empty cell answers for whatever is out of range, including the missing cells of a
    // row shorter than the headers.
    static const TableCell none;
    if (row < 0 || row >= rowCount())
        return none;
    const TableRow& cells = storedRow(m_order.empty() ? row : m_order[size_t(row)]);
    if (column < 0 || column >= int(cells.size()))
        return none;
    return cells[size_t(column)];
}

int TextTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_make ? m_madeCount : int(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (role == measuredRole) {
        if (index.row() < 0 || index.row() >= rowCount())
            return {};
        const int stored = m_order.empty() ? index.row() : m_order[size_t(index.row())];
        if (m_make) {
            // Called for its effect: the slot must hold this row before the address of its widths
            // is given out.
            storedRow(stored);
            return QVariant::fromValue(&m_made[size_t(stored) % m_made.size()].measured);
        }
        // Happens once for each set of rows, since setRows empties the list, so the addresses
        // given out later stay put.
        if (m_measured.size() != m_rows.size())
            m_measured.resize(m_rows.size());
        return QVariant::fromValue(&m_measured[size_t(stored)]);
    }
    const TableCell& c = cell(index.row(), index.column());
    switch (role) {
    case cellAddressRole:
        return QVariant::fromValue(&c);
    // A chip without actions gives no display text, and labelled buttons give theirs joined, as in
    // "Open | Print"; the accessible text below still names chips and icon buttons.
    case Qt::DisplayRole:
        // Icon buttons show no text.
        if (c.chip || !c.actions.isEmpty())
            return c.actions.isEmpty() || !c.icons.empty() ? QVariant() : QVariant(c.actions.join(QStringLiteral(" | ")));
        return c.text;
    case Qt::AccessibleTextRole:
        return c.actions.isEmpty() ? c.text : c.actions.join(QStringLiteral(", "));
    case Qt::ToolTipRole:
        return c.toolTip.isEmpty() ? QVariant() : QVariant(c.toolTip);
    case Qt::ForegroundRole:
        return c.colour.isValid() && !c.chip ? QVariant(c.colour) : QVariant();
    case Qt::BackgroundRole:
        return c.background.isValid() ? QVariant(c.background) : QVariant();
    case Qt::FontRole:
        if (c.bold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case cellRole:
        return QVariant::fromValue(c);
    default:
        return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section >= 0 && section < m_headerToolTips.size())
        return m_headerToolTips[section];
    return {};
}

} // namespace kelvora
