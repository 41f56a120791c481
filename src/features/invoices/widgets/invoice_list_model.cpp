/*
 * Maps list rows to the loaded invoices through a table of positions, so filtering copies no
 * invoice. show() swaps rows, table and spinner in one reset, and the view asks data(), row() and
 * view() for what it paints.
 */
#include "features/invoices/widgets/invoice_list_model.h"

#include "features/invoices/providers/invoice_list_state.h"

namespace kelvora {

void InvoiceListModel::show(std::shared_ptr<const std::vector<json>> rows, const QString& filter, bool hasMore)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Holds positions in m_rows: if 0, 2 and 5 pass, row(1) reads invoice 2.
    m_visible = m_rows ? invoice_rows::visibleRows(*m_rows, filter) : std::vector<int>{};
    m_spinner = hasMore && !m_visible.empty();
    // Keyed by visible row, so old entries would describe other invoices.
    m_views.clear();
    endResetModel();
}

// Only the pointer is kept: the selection must outlive its use here, and a change inside it needs
// another call to repaint.
void InvoiceListModel::setSelection(const InvoiceSelection* selection)
{
    m_selection = selection;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size()) + (m_spinner ? 1 : 0);
}

const json& InvoiceListModel::row(int row) const { return (*m_rows)[std::size_t(m_visible[std::size_t(row)])]; }

const InvoiceRowView& InvoiceListModel::view(int row) const
{
    auto it = m_views.find(row);
    if (it == m_views.end())
        it = m_views.emplace(row, InvoiceRowView::of(this->row(row))).first;
    return it->second;
}

bool InvoiceListModel::isSelected(int row) const
{
    return m_selection && row >= 0 && row < visibleCount() && m_selection->contains(invoice_list::rowId(this->row(row)));
}

QStringList InvoiceListModel::visibleIds() const
{
    QStringList ids;
    ids.reserve(int(m_visible.size()));
    for (int i = 0; i < visibleCount(); ++i)
        ids << invoice_list::rowId(row(i));
    return ids;
}

QVariant InvoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == SpinnerRole)
        return isSpinner(index.row());
    // The spinner has no entry in m_visible, so row() must not be reached for it.
    if (isSpinner(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return view(index.row()).label;
    case IdRole:
        return invoice_list::rowId(row(index.row()));
    case SelectedRole:
        return isSelected(index.row());
    default:
        return {};
    }
}

} // namespace kelvora
