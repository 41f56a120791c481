/*
 * Keeps a flat table of view rows in step with the form's lines and writes cell edits straight
 * into the line objects. A published list enters through setLines(), becomes rows in rowsFor() and
 * is compared with the current rows in applyRows(), which also rebuilds the maps between view rows
 * and line indexes. An edit goes the other way: the line is changed, then lineChanged() repaints
 * its row and calls m_changed. A publish arriving inside that callback is recognised by
 * m_inOwnEdit and skips the comparison. m_rows holds bare pointers, so m_lines has to keep those
 * objects alive.
 */
#include "features/purchase/widgets/purchase_lines_model.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "providers/gst_rates_provider.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace kelvora {

namespace purchase_grid {

// Relies on the order of the Column enum: Qty (6) to SaleDiscount (13) must stay adjacent and
// match the cases of numberField().
bool isNumberColumn(int column)
{
    return column >= Qty && column <= SaleDiscount;
}

bool isEditable(int column)
{
    return column >= Medicine && column <= SaleDiscount;
}

} // namespace purchase_grid

using namespace purchase_grid;
namespace rules = purchase_lines;

namespace {

const QColor kLossRow = AppColors::red100;
const QColor kOddRow = AppColors::grey50;

// Display, editor sync and setData() share this one mapping; nullptr tells the caller to try
// another kind of field.
double* numberField(PurchaseFormItem& line, int column)
{
    switch (column) {
    case Qty: return &line.quantity;
    case Free: return &line.freeQuantity;
    case Cost: return &line.unitCost;
    case Mrp: return &line.mrpPrice;
    case Sell: return &line.sellingPrice;
    case Gst: return &line.gstPercent;
    case TradeDiscount: return &line.tradeDiscountPct;
    case SaleDiscount: return &line.saleDiscountPct;
    default: return nullptr;
    }
}

std::optional<QString>* textField(PurchaseFormItem& line, int column)
{
    switch (column) {
    case Pack: return &line.packSize;
    case Hsn: return &line.hsnCode;
    case Batch: return &line.batchNumber;
    default: return nullptr;
    }
}

QString cellShown(const PurchaseFormItem& line, int column)
{
    // The cast only lets this reading code share numberField() and textField(), which return
    // writable pointers.
    auto& l = const_cast<PurchaseFormItem&>(line);
    if (column == Medicine)
        return line.itemName;
    if (column == Expiry)
        return rules::expiryCellText(line);
    if (column == Total)
        return QStringLiteral("Rs.") + formatMoney2(line.totalCost());
    if (const double* number = numberField(l, column))
        return rules::cellText(*number);
    if (const std::optional<QString>* text = textField(l, column))
        return text->value_or(QString());
    return QString();
}

} // namespace

PurchaseLinesModel::PurchaseLinesModel(std::function<void()> changed, QObject* parent)
    : QAbstractTableModel(parent), m_changed(std::move(changed))
{
}

// Reads m_expanded, so callers update that set first. With lines A and B and A open, the rows are
// A, A's details, B.
std::vector<PurchaseLinesModel::Row> PurchaseLinesModel::rowsFor(const PurchaseLines& lines) const
{
    std::vector<Row> rows;
    rows.reserve(lines.size() + m_expanded.size());
    for (const PurchaseFormItemPtr& line : lines) {
        rows.push_back(Row{line.get(), false});
        if (m_expanded.count(line.get()))
            rows.push_back(Row{line.get(), true});
    }
    return rows;
}

void PurchaseLinesModel::setLines(const PurchaseLines& lines)
{
    // Rows and maps are not rebuilt on this path, so the publish made inside m_changed has to
    // return the same line objects in the same order.
    if (m_inOwnEdit) {
        m_lines = lines; // the grid's own edit coming back: its row is already repainted
        return;
    }
    // Compares the line objects, not their contents: equal lists can still hold changed values,
    // hence the full repaint below.
    const bool sameLines = lines == m_lines;
    // Details of lines that left the form are forgotten.
    if (!sameLines) {
        // m_expanded holds bare addresses. An entry left behind could match a new line later
        // created at the same address and show it open.
        std::set<const PurchaseFormItem*> kept;
        for (const PurchaseFormItemPtr& line : lines) {
            if (m_expanded.count(line.get()))
                kept.insert(line.get());
        }
        m_expanded = std::move(kept);
    }
    applyRows(lines);
    if (sameLines && !m_rows.empty()) // changed elsewhere (a completed medicine, a verified bill)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

// Finds the rows shared at the front and at the back and treats the middle as removed, then
// inserted. Going from A, B, C to A, X, C gives head 1, tail 1, removed 1, inserted 1, so only row
// 1 is replaced.
void PurchaseLinesModel::applyRows(const PurchaseLines& lines)
{
    const std::vector<Row> next = rowsFor(lines);
    size_t head = 0;
    while (head < m_rows.size() && head < next.size() && m_rows[head] == next[head])
        ++head;
    size_t tail = 0;
    while (tail < m_rows.size() - head && tail < next.size() - head
           && m_rows[m_rows.size() - 1 - tail] == next[next.size() - 1 - tail])
        ++tail;
    const int removed = int(m_rows.size() - head - tail);
    const int inserted = int(next.size() - head - tail);
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head) + removed - 1);
        m_rows.erase(m_rows.begin() + head, m_rows.begin() + head + removed);
        endRemoveRows();
    }
    // The old list is released only now, after the removed rows have left m_rows; earlier, those
    // rows could have pointed at destroyed lines while views were reading.
    m_lines = lines;
    m_lineOfRow.clear();
    m_rowOfLine.assign(lines.size(), -1);
    {
        // Both sequences are in line order, so one forward pass is enough; a details row repeats
        // its line's pointer and leaves li in place. For A open and B closed, m_lineOfRow becomes
        // 0, 0, 1 and m_rowOfLine becomes 0, 2.
        size_t li = 0;
        for (const Row& row : next) {
            while (li < lines.size() && lines[li].get() != row.line)
                ++li;
            m_lineOfRow.push_back(int(li));
            if (!row.details && li < lines.size())
                m_rowOfLine[li] = int(m_lineOfRow.size() - 1);
        }
    }
    // The maps already describe the new rows here, since views may ask for data as soon as
    // endInsertRows() signals.
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head) + inserted - 1);
        m_rows = next;
        endInsertRows();
    } else {
        m_rows = next;
    }
    // Rows after a change of count shift their shading and their index.
    if ((removed > 0 || inserted > 0) && head + size_t(inserted) < m_rows.size())
        Q_EMIT dataChanged(index(int(head) + inserted, 0), index(rowCount() - 1, ColumnCount - 1));
}

// A details row gives the index of the line it belongs to, so callers that mean only the line's
// own row test isDetailsRow() as well.
int PurchaseLinesModel::lineAt(int row) const
{
    return row >= 0 && row < int(m_lineOfRow.size()) ? m_lineOfRow[size_t(row)] : -1;
}

int PurchaseLinesModel::rowOfLine(int line) const
{
    return line >= 0 && line < int(m_rowOfLine.size()) ? m_rowOfLine[size_t(line)] : -1;
}

bool PurchaseLinesModel::isDetailsRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].details;
}

void PurchaseLinesModel::setExpanded(int line, bool expanded)
{
    if (line < 0 || line >= int(m_lines.size()))
        return;
    const PurchaseFormItem* item = m_lines[size_t(line)].get();
    if (expanded == bool(m_expanded.count(item)))
        return;
    if (expanded)
        m_expanded.insert(item);
    else
        m_expanded.erase(item);
    // The same lines go in with a changed m_expanded, so the comparison finds one details row to
    // insert or remove. The line's own row counts as unchanged, hence the separate repaint of its
    // expand button.
    applyRows(m_lines);
    const int row = rowOfLine(line);
    Q_EMIT dataChanged(index(row, Expand), index(row, Expand));
}

int PurchaseLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PurchaseLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PurchaseLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    if (role == DetailsRowRole)
        return row.details;
    if (row.details)
        return {};
    const PurchaseFormItem& line = *row.line;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellShown(line, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumberColumn(column) || column == Total ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole: {
        if (line.isLossItem())
            return QBrush(kLossRow);
        return QBrush(lineAt(index.row()) % 2 ? kOddRow : AppColors::white);
    }
    case Qt::FontRole:
        if (column == Total) {
            QFont bold;
            bold.setWeight(QFont::DemiBold);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (column == Total)
            return QBrush(line.isLossItem() ? AppColors::error : AppColors::success);
        return {};
    case Qt::ToolTipRole:
        if (column == Remove)
            return QStringLiteral("Remove item");
        if (column == Expand)
            return QStringLiteral("More details");
        return {};
    case Qt::UserRole:
        return column == Expand ? isExpanded(&line) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags PurchaseLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || isDetailsRow(index.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

std::optional<QString> PurchaseLinesModel::editorText(const QModelIndex& index, const QString& shown) const
{
    if (!index.isValid() || isDetailsRow(index.row()))
        return std::nullopt;
    auto& line = const_cast<PurchaseFormItem&>(*m_rows[size_t(index.row())].line);
    if (const double* number = numberField(line, index.column()))
        return rules::syncedCellText(shown, *number);
    const QString expected = cellShown(line, index.column());
    return expected == shown ? std::nullopt : std::optional<QString>(expected);
}

// An entry equal to the stored value returns true without publishing, so lineChanged() runs only
// for a real change. An expiry that cannot be read, or equals the stored one, writes nothing and
// returns false.
bool PurchaseLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || isDetailsRow(index.row()))
        return false;
    PurchaseFormItem& line = *m_lines[size_t(lineAt(index.row()))];
    const QString text = value.toString();
    const int column = index.column();
    if (column == Medicine) {
        if (line.itemName == text)
            return true;
        line.itemName = text;
    } else if (column == Expiry) {
        const std::optional<QDateTime> expiry = rules::expiryFromEntry(text);
        if (!expiry || line.expiryDate == *expiry)
            return false;
        line.expiryDate = *expiry;
    } else if (double* number = numberField(line, column)) {
        const double value = rules::cellNumber(text);
        if (*number == value)
            return true;
        *number = value;
        // Done before lineChanged(), so the repaint and the publish both see the recalculated
        // prices.
        if (column == Sell)
            rules::recalculateUnitPrices(line);
    } else if (std::optional<QString>* field = textField(line, column)) {
        if (*field == text)
            return true;
        *field = text;
    } else {
        return false;
    }
    lineChanged(index.row());
    return true;
}

void PurchaseLinesModel::noteLineChanged(const PurchaseFormItem* line)
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].get() == line) {
            lineChanged(rowOfLine(int(i)));
            return;
        }
    }
}

// The details test is needed besides lineAt(), which gives a valid line for a details row too.
// Nothing is published unless takeMrpAsSellingPrice() returns true.
void PurchaseLinesModel::completeMrp(int row)
{
    if (isDetailsRow(row) || lineAt(row) < 0)
        return;
    if (rules::takeMrpAsSellingPrice(*m_lines[size_t(lineAt(row))]))
        lineChanged(row);
}

// Publishes even when the rate equals the stored one, unlike setData().
void PurchaseLinesModel::pickGst(int row, double rate)
{
    if (isDetailsRow(row) || lineAt(row) < 0)
        return;
    m_lines[size_t(lineAt(row))]->gstPercent = rate;
    lineChanged(row);
}

LineGridCells::Kind PurchaseLinesModel::cellKind(int column) const
{
    if (column == Remove || column == Expand)
        return Kind::Button;
    if (isNumberColumn(column))
        return Kind::Number;
    return isEditable(column) ? Kind::Text : Kind::Fixed;
}

QString PurchaseLinesModel::cellPlaceholder(int column) const
{
    if (column == Medicine)
        return QStringLiteral("Medicine name...");
    if (column == Expiry)
        return QStringLiteral("MM/YY");
    return {};
}

std::pair<QString, QColor> PurchaseLinesModel::cellButton(const QModelIndex& index) const
{
    if (index.column() == Remove)
        return {QStringLiteral("close"), AppColors::error};
    return {index.data(Qt::UserRole).toBool() ? QStringLiteral("expandLess") : QStringLiteral("expandMore"), AppColors::textGrey};
}

// The rates are fetched anew on each call. Each label is paired with the raw rate, which
// cellPicked() reads back as a double.
std::vector<std::pair<QString, QVariant>> PurchaseLinesModel::cellChoices(const QModelIndex& index) const
{
    std::vector<std::pair<QString, QVariant>> choices;
    if (index.column() != Gst || !m_gstRates)
        return choices;
    for (double rate : m_gstRates())
        choices.emplace_back(formatGstRate(rate), rate);
    return choices;
}

QString PurchaseLinesModel::cellPicked(const QModelIndex& index, const QVariant& value)
{
    pickGst(index.row(), value.toDouble());
    return rules::gstCellText(value.toDouble());
}

void PurchaseLinesModel::cellEntered(const QModelIndex& index)
{
    if (index.column() == Mrp)
        completeMrp(index.row());
}

void PurchaseLinesModel::lineChanged(int row)
{
    // The whole row: the total, the shading of a loss, and a cell filled from another (SELL from MRP).
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // The flag is up just for this call, so it covers a publish made before m_changed returns; a
    // later setLines() takes the full path and repaints everything.
    m_inOwnEdit = true;
    m_changed();
    m_inOwnEdit = false;
}

} // namespace kelvora
