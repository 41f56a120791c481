/*
 * Replaces the whole list in a model reset on each show(), so views lose their selection; data()
 * answers only the display role, and line() needs a row below rowCount().
 */
#include "features/purchase/widgets/purchase_lines_list_model.h"

namespace kelvora {

void PurchaseLinesListModel::show(const PurchaseLines& lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int PurchaseLinesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant PurchaseLinesListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const QString& name = line(index.row()).itemName;
    return name.isEmpty() ? QStringLiteral("Unnamed Medicine") : name;
}

} // namespace kelvora
