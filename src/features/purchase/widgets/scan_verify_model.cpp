/*
 * Holds the scanned rows and the meaning of each data column, and presents them to a view with a
 * number column before them and a delete column after them. dataColumn() translates between the
 * view's columns and the stored ones, and the other methods rely on its -1 for the two extra
 * columns. Changes go through setData(), setColumnType() and removeRowAt(), which tell the view
 * first and then emit contentChanged().
 */
#include "features/purchase/widgets/scan_verify_model.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace kelvora {

namespace {

const QColor kSkipText = AppColors::hint;
const QColor kSkipFill = AppColors::greyBar;
const QColor kShade = AppColors::grey50;
const QColor kDelete = AppColors::error;

} // namespace

// Short rows are filled with empty texts, so data() and setData() can index any data column
// without checking the row's length. A row of 10 texts gets 3 more.
ScanVerifyModel::ScanVerifyModel(scan_verify::Rows rows, QObject* parent) : QAbstractTableModel(parent), m_rows(std::move(rows))
{
    for (scan_verify::Row& row : m_rows) {
        while (row.size() < scan_verify::kColumnCount)
            row << QString();
    }
}

// Grid columns 1 to 13 become 0 to 12; the number column 0 and the delete column 14 give -1.
int ScanVerifyModel::dataColumn(int gridColumn)
{
    const int c = gridColumn - kFirstDataColumn;
    return c >= 0 && c < scan_verify::kColumnCount ? c : -1;
}

void ScanVerifyModel::setColumnType(int column, scan_verify::FieldType type)
{
    // Choosing the meaning a column already has sends no signals.
    if (column < 0 || column >= scan_verify::kColumnCount || m_columns[size_t(column)] == type)
        return;
    m_columns[size_t(column)] = type;
    const int grid = column + kFirstDataColumn;
    Q_EMIT headerDataChanged(Qt::Horizontal, grid, grid);
    // The texts stay, but their colours depend on the meaning, so the column's cells are
    // repainted. An empty model has no last row to name.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, grid), index(rowCount() - 1, grid));
    Q_EMIT contentChanged();
}

void ScanVerifyModel::removeRowAt(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The view must hear of the removal before the row goes and again after it, or its indexes no
    // longer fit the model.
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // The numbers and the shading of the rows below move up.
    if (row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT contentChanged();
}

int ScanVerifyModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScanVerifyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kDeleteColumn + 1;
}

QVariant ScanVerifyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int column = dataColumn(index.column());
    // The column is tested first because -1 must not be used as an index.
    const bool skipped = column >= 0 && m_columns[size_t(column)] == scan_verify::FieldType::skip;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == kNumberColumn)
            return QString::number(index.row() + 1);
        if (index.column() == kDeleteColumn)
            return {};
        // The number and delete columns have returned above, so the column is a valid index here.
        return m_rows[size_t(index.row())][column];
    case Qt::DecorationRole:
        // The row's delete control: a red cross.
        return index.column() == kDeleteColumn ? QVariant(shellIcon(QStringLiteral("close"), kDelete, 16)) : QVariant();
    case Qt::ToolTipRole:
        return index.column() == kDeleteColumn ? QStringLiteral("Delete row") : QVariant();
    case Qt::ForegroundRole:
        if (index.column() == kDeleteColumn)
            return QBrush(kDelete);
        if (index.column() == kNumberColumn)
            return QBrush(AppColors::textGrey);
        return skipped ? QVariant(QBrush(kSkipText)) : QVariant();
    case Qt::BackgroundRole:
        // The fill of a skipped column goes before the shading of every second row.
        if (skipped)
            return QBrush(kSkipFill);
        return index.row() % 2 == 1 ? QVariant(QBrush(kShade)) : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == kNumberColumn || index.column() == kDeleteColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    default:
        return {};
    }
}

bool ScanVerifyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int column = dataColumn(index.column());
    // An invalid index has column -1, which dataColumn() also turns into -1, so it is refused here
    // as well.
    if (role != Qt::EditRole || column < 0 || index.row() >= rowCount())
        return false;
    QString& cell = m_rows[size_t(index.row())][column];
    const QString text = value.toString();
    // An unchanged text counts as accepted but sends no signals.
    if (cell == text)
        return true;
    cell = text;
    Q_EMIT dataChanged(index, index);
    Q_EMIT contentChanged();
    return true;
}

Qt::ItemFlags ScanVerifyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (dataColumn(index.column()) >= 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    // The number and delete cells are enabled, yet can be neither selected nor edited.
    return Qt::ItemIsEnabled;
}

QVariant ScanVerifyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const int column = dataColumn(section);
    if (role == Qt::DisplayRole) {
        if (section == kNumberColumn)
            return QStringLiteral("#");
        if (column < 0)
            return QString();
        // The title is looked up on each call, so a remapped column shows its new one once
        // setColumnType() has announced the header change.
        return scan_verify::title(m_columns[size_t(column)]) + QStringLiteral(" ▾");
    }
    if (role == Qt::ForegroundRole && column >= 0 && m_columns[size_t(column)] == scan_verify::FieldType::skip)
        return QBrush(kSkipText);
    if (role == Qt::ToolTipRole && column >= 0)
        return QStringLiteral("Map this column to another field");
    return {};
}

} // namespace kelvora
