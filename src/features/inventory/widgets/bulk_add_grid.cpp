#include "features/inventory/widgets/bulk_add_grid.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "providers/gst_rates_provider.h"
#include "widgets/resizable_table.h"

#include <QBrush>
#include <QHeaderView>

#include <cmath>

namespace kelvora {

using namespace bulk_grid;
namespace rules = purchase_lines;

namespace {

const QColor kSavedRow{0xDC, 0xFC, 0xE7};
const QColor kErrorRow{0xFE, 0xE2, 0xE2};
const QColor kOddRow{0xF9, 0xFA, 0xFB};
constexpr double kCustomGst = -1;

double* numberField(BulkAddItem& row, int column)
{
    switch (column) {
    case Qty: return &row.stockQuantity;
    case Free: return &row.freeQuantity;
    case Cost: return &row.purchasePrice;
    case Mrp: return &row.mrp;
    case Sell: return &row.sellingPrice;
    default: return nullptr;
    }
}

std::optional<QString>* textField(BulkAddItem& row, int column)
{
    switch (column) {
    case Pack: return &row.packSize;
    case Hsn: return &row.hsnCode;
    case Batch: return &row.batchNumber;
    default: return nullptr;
    }
}

// A row whose unit is none of the ten shows the first; it keeps its own until one is chosen.
QString shownUnit(const QString& unit)
{
    return rules::saleUnits().contains(unit) ? unit : rules::saleUnits().front();
}

QString cellShown(const BulkAddItem& row, int column)
{
    auto& r = const_cast<BulkAddItem&>(row);
    switch (column) {
    case Name: return row.name;
    case Expiry: return row.expiryDate ? row.expiryDisplay() : QString();
    case Gst: return formatGstRate(row.gstPercent);
    case Unit: return shownUnit(row.unit);
    case Status:
        if (row.isSaved)
            return QStringLiteral("✓");
        return row.errorMessage ? QStringLiteral("⚠ ") + *row.errorMessage : QString();
    default: break;
    }
    if (const double* number = numberField(r, column))
        return rules::cellText(*number);
    if (const std::optional<QString>* text = textField(r, column))
        return text->value_or(QString());
    return {};
}

} // namespace

QVector<ColumnState> bulkAddColumns()
{
    struct Column {
        const char* label;
        double width;
        Qt::Alignment align;
    };
    static const Column columns[] = {
        {"NAME *", 200, Qt::AlignLeft},   {"PACK", 80, Qt::AlignLeft},  {"HSN", 80, Qt::AlignLeft},
        {"BATCH *", 100, Qt::AlignLeft},  {"EXPIRY", 90, Qt::AlignLeft}, {"QTY", 70, Qt::AlignRight},
        {"FREE", 70, Qt::AlignRight},     {"PUR.PRICE", 80, Qt::AlignRight}, {"MRP", 80, Qt::AlignRight},
        {"SELL", 80, Qt::AlignRight},     {"GST%", 60, Qt::AlignRight}, {"UNIT", 80, Qt::AlignLeft},
        {"STATUS", 40, Qt::AlignCenter},
    };
    QVector<ColumnState> out;
    for (const Column& c : columns)
        out.push_back(ColumnState{QString::fromLatin1(c.label), c.width, c.align});
    return out;
}

// ---- model ------------------------------------------------------------------------------------------

BulkAddGridModel::BulkAddGridModel(Hooks hooks, QObject* parent) : QAbstractTableModel(parent), m_hooks(std::move(hooks)) {}

void BulkAddGridModel::setItems(const BulkAddItems& items)
{
    if (!m_rows.differsFrom(items)) {
        m_rows.set(items);
        // A row typed into is repainted already; anything else (a mapping, a save) may have changed any.
        if (!m_inOwnEdit && rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_rows.set(items);
    std::erase_if(m_badExpiry, [&](const BulkAddItem* item) { return m_rows.viewRowOf(item) < 0; });
    endResetModel();
}

int BulkAddGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int BulkAddGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BulkAddGridModel::data(const QModelIndex& index, int role) const
{
    const BulkAddItem* row = itemOfRow(index.row());
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellShown(*row, column);
    case Qt::TextAlignmentRole: {
        const Kind kind = cellKind(column);
        const Qt::Alignment h = column == Status ? Qt::AlignLeft
                                : kind == Kind::Number || column == Gst ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        return QVariant::fromValue(Qt::AlignVCenter | h);
    }
    case Qt::BackgroundRole:
        if (row->isSaved)
            return QBrush(kSavedRow);
        if (row->errorMessage)
            return QBrush(kErrorRow);
        return QBrush(itemAt(index.row()) % 2 ? kOddRow : AppColors::white);
    case Qt::ForegroundRole:
        if (column == Status)
            return QBrush(row->isSaved ? AppColors::success : AppColors::error);
        return {};
    case Qt::ToolTipRole:
        if (column == Remove)
            return QStringLiteral("Remove row");
        if (column == Expand)
            return QStringLiteral("More details");
        if (column == Status && row->errorMessage)
            return *row->errorMessage;
        if (auto problem = cellProblem(index))
            return *problem;
        return {};
    case Qt::UserRole:
        return column == Expand ? row->isExpanded : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags BulkAddGridModel::flags(const QModelIndex& index) const
{
    const BulkAddItem* row = itemOfRow(index.row());
    if (!row)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Kind kind = cellKind(index.column());
    // A saved row is never sent again: its cells take no edit.
    if (!row->isSaved && (kind == Kind::Text || kind == Kind::Number || kind == Kind::Pick))
        f |= Qt::ItemIsEditable;
    return f;
}

bool BulkAddGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    BulkAddItem* row = itemOfRow(index.row());
    if (role != Qt::EditRole || !row || row->isSaved)
        return false;
    const QString text = value.toString();
    const int column = index.column();
    if (column == Name) {
        if (row->name == text)
            return true;
        row->name = text;
    } else if (column == Expiry) {
        const bulk_rows::ExpiryTyping typed = bulk_rows::typeExpiry(text);
        const bool wasBad = m_badExpiry.count(row) > 0;
        if (typed.invalid)
            m_badExpiry.insert(row);
        else
            m_badExpiry.erase(row);
        if (typed.cleared)
            row->expiryDate.reset();
        else if (typed.expiry)
            row->expiryDate = typed.expiry;
        else if (wasBad == typed.invalid)
            return true;
    } else if (column == Gst || column == Unit) {
        return false; // picked from their lists
    } else if (double* number = numberField(*row, column)) {
        const double read = rules::cellNumber(text);
        if (*number == read)
            return true;
        *number = read;
        if (column == Sell)
            rules::recalculateUnitPrices(row->unitOptions, row->sellingPrice);
    } else if (std::optional<QString>* field = textField(*row, column)) {
        if (*field == text)
            return true;
        *field = text;
    } else {
        return false;
    }
    rowChanged(index.row());
    return true;
}

LineGridCells::Kind BulkAddGridModel::cellKind(int column) const
{
    if (column == Remove || column == Expand)
        return Kind::Button;
    if (column == Status)
        return Kind::Fixed;
    if (column >= Qty && column <= Sell)
        return Kind::Number;
    if (column == Gst || column == Unit)
        return Kind::Pick;
    return Kind::Text;
}

QString BulkAddGridModel::cellPlaceholder(int column) const
{
    if (column == Name)
        return QStringLiteral("Medicine name...");
    if (column == Expiry)
        return QStringLiteral("MM/YY");
    return {};
}

std::pair<QString, QColor> BulkAddGridModel::cellButton(const QModelIndex& index) const
{
    if (index.column() == Remove)
        return {QStringLiteral("close"), QColor(0xEF, 0x44, 0x44)};
    return {index.data(Qt::UserRole).toBool() ? QStringLiteral("expandLess") : QStringLiteral("expandMore"), QColor(0x6B, 0x72, 0x80)};
}

std::optional<QString> BulkAddGridModel::editorText(const QModelIndex& index, const QString& shown) const
{
    BulkAddItem* row = itemOfRow(index.row());
    if (!row)
        return std::nullopt;
    if (const double* number = numberField(*row, index.column()))
        return rules::syncedCellText(shown, *number);
    // An expiry the row did not take keeps its text (it is marked instead).
    if (index.column() == Expiry && m_badExpiry.count(row))
        return std::nullopt;
    const QString expected = cellShown(*row, index.column());
    return expected == shown ? std::nullopt : std::optional<QString>(expected);
}

std::vector<std::pair<QString, QVariant>> BulkAddGridModel::cellChoices(const QModelIndex& index) const
{
    std::vector<std::pair<QString, QVariant>> choices;
    const BulkAddItem* row = itemOfRow(index.row());
    if (!row)
        return choices;
    if (index.column() == Gst) {
        for (double rate : getRatesWith(m_hooks.gstRates ? m_hooks.gstRates() : std::vector<double>{}, row->gstPercent))
            choices.emplace_back(formatGstRate(rate), rate);
        choices.emplace_back(QStringLiteral("+ Custom..."), kCustomGst);
    } else if (index.column() == Unit) {
        for (const QString& unit : rules::saleUnits())
            choices.emplace_back(unit, unit);
    }
    return choices;
}

QString BulkAddGridModel::cellPicked(const QModelIndex& index, const QVariant& value)
{
    BulkAddItem* row = itemOfRow(index.row());
    if (!row || row->isSaved)
        return index.data(Qt::EditRole).toString();
    if (index.column() == Gst) {
        if (value.toDouble() == kCustomGst) {
            if (m_hooks.customGst)
                m_hooks.customGst(itemAt(index.row()));
        } else {
            row->gstPercent = value.toDouble();
            rowChanged(index.row());
        }
    } else if (index.column() == Unit) {
        row->unit = value.toString();
        rowChanged(index.row());
    }
    return index.data(Qt::EditRole).toString();
}

void BulkAddGridModel::cellEntered(const QModelIndex& index)
{
    BulkAddItem* row = itemOfRow(index.row());
    if (!row || row->isSaved || index.column() != Mrp || row->sellingPrice != 0)
        return;
    row->sellingPrice = row->mrp;
    rules::recalculateUnitPrices(row->unitOptions, row->sellingPrice);
    rowChanged(index.row());
}

std::optional<QString> BulkAddGridModel::cellProblem(const QModelIndex& index) const
{
    if (index.column() == Expiry && m_badExpiry.count(itemOfRow(index.row())))
        return QString::fromLatin1(bulk_rows::kInvalidExpiry);
    return std::nullopt;
}

void BulkAddGridModel::cellSearch(const QModelIndex& index)
{
    const BulkAddItem* row = itemOfRow(index.row());
    if (row && !row->isSaved && m_hooks.searchRow)
        m_hooks.searchRow(itemAt(index.row()));
}

void BulkAddGridModel::noteItemChanged(const BulkAddItem* item)
{
    if (const int viewRow = m_rows.viewRowOf(item); viewRow >= 0)
        rowChanged(viewRow);
}

void BulkAddGridModel::rowChanged(int viewRow)
{
    // The whole row: SELL filled from MRP, the shading.
    Q_EMIT dataChanged(index(viewRow, 0), index(viewRow, ColumnCount - 1));
    m_inOwnEdit = true;
    if (m_hooks.changed)
        m_hooks.changed();
    m_inOwnEdit = false;
}

// ---- view -------------------------------------------------------------------------------------------

BulkAddGrid::BulkAddGrid(BulkAddGridModel::Hooks hooks, std::function<void(const QString&)> removeItem,
                         std::function<QWidget*(BulkAddItemPtr)> detailsFor, QWidget* parent)
    : LineGridView(parent), m_removeItem(std::move(removeItem)), m_detailsFor(std::move(detailsFor))
{
    setObjectName(QStringLiteral("bulkAddGrid"));
    m_model = new BulkAddGridModel(std::move(hooks), this);
    // The buttons take the header's 28-px end cells with its 8-px margins.
    setLineModel(m_model, *m_model, kRowHeight, ResizableTableHeader::padding + ResizableTableHeader::edgeGap);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int item = m_model->itemAt(index.row());
        if (m_model->isDetailsRow(index.row()) || item < 0)
            return;
        const BulkAddItemPtr row = m_model->items()[size_t(item)];
        if (index.column() == Remove) {
            m_removeItem(row->id);
        } else if (index.column() == Expand) {
            row->isExpanded = !row->isExpanded;
            m_model->noteItemChanged(row.get());
        }
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &BulkAddGrid::attachDetails);
}

void BulkAddGrid::setItems(const BulkAddItems& items)
{
    m_model->setItems(items);
}

void BulkAddGrid::attachDetails()
{
    attachDetailRows([this](int row) -> QWidget* {
        if (!m_model->isDetailsRow(row) || !m_detailsFor)
            return nullptr;
        return m_detailsFor(m_model->items()[size_t(m_model->itemAt(row))]);
    });
}

void BulkAddGrid::editCell(int item, int column)
{
    editIndex(m_model->index(m_model->viewRowOf(item), column));
}

} // namespace kelvora
