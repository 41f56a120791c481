#include "features/inventory/widgets/bulk_edit_grid.h"

#include "core/theme/app_colors.h"
#include "features/inventory/logic/bulk_row_rules.h"
#include "features/purchase/logic/purchase_line_rules.h"
#include "providers/gst_rates_provider.h"
#include "widgets/resizable_table.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kelvora {

using namespace bulk_edit_grid;
namespace rules = purchase_lines;

namespace {

const QColor kOddRow{0xF9, 0xFA, 0xFB};
const QColor kSavedMark{0x16, 0xA3, 0x4A};
const QColor kErrorMark{0xEF, 0x44, 0x44};
const QColor kChangedMark{0xF9, 0x73, 0x16};
constexpr double kCustomGst = -1;
constexpr int kMarkWidth = 4;

double* numberField(BulkEditItem& row, int column)
{
    switch (column) {
    case Qty: return &row.stockQuantity;
    case Free: return &row.freeQuantity;
    case Cost: return &row.purchasePrice;
    case Mrp: return &row.mrpPrice;
    case Sell: return &row.sellingPrice;
    default: return nullptr;
    }
}

std::optional<QString>* textField(BulkEditItem& row, int column)
{
    switch (column) {
    case Pack: return &row.packSize;
    case Hsn: return &row.hsnCode;
    default: return nullptr;
    }
}

QString expiryText(const BulkEditItem& row)
{
    if (!row.expiryDate || !row.expiryDate->isValid())
        return {};
    const QDate date = row.expiryDate->date();
    return QStringLiteral("%1/%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

QString cellShown(const BulkEditItem& row, int column)
{
    auto& r = const_cast<BulkEditItem&>(row);
    switch (column) {
    case Name: return row.name;
    case Batch: return row.batchNumber;
    case Expiry: return expiryText(row);
    case Gst: return formatGstRate(row.gstPercent);
    case Status:
        if (row.isSaved)
            return QStringLiteral("✓");
        return row.saveError ? QStringLiteral("⚠ ") + *row.saveError : QString();
    default: break;
    }
    if (const double* number = numberField(r, column))
        return rules::cellText(*number);
    if (const std::optional<QString>* text = textField(r, column))
        return text->value_or(QString());
    return {};
}

// The status cell: the change mark down its left edge, then the tick or the error, cut to fit.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        if (const QVariant mark = index.data(BulkEditGridModel::MarkRole); mark.isValid())
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), kMarkWidth, option.rect.height()), mark.value<QColor>());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            QFont font = option.font;
            font.setPointSizeF(text == QStringLiteral("✓") ? font.pointSizeF() + 2 : font.pointSizeF() - 1);
            painter->setFont(font);
            painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
            const QRect box = option.rect.adjusted(kMarkWidth + 4, 0, -4, 0);
            const Qt::Alignment align = text == QStringLiteral("✓") ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
            painter->drawText(box, int(align), QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
        }
        painter->restore();
    }
};

} // namespace

QVector<ColumnState> bulkEditColumns()
{
    struct Column {
        const char* label;
        double width;
        Qt::Alignment align;
    };
    static const Column columns[] = {
        {"Item Name *", 200, Qt::AlignLeft}, {"Pack", 60, Qt::AlignLeft},  {"HSN", 80, Qt::AlignLeft},
        {"Batch *", 100, Qt::AlignLeft},     {"Expiry", 80, Qt::AlignLeft}, {"Qty", 70, Qt::AlignRight},
        {"Free", 60, Qt::AlignRight},        {"Cost", 70, Qt::AlignRight},  {"MRP", 70, Qt::AlignRight},
        {"Sell", 70, Qt::AlignRight},        {"GST%", 50, Qt::AlignRight},
    };
    QVector<ColumnState> out;
    for (const Column& c : columns)
        out.push_back(ColumnState{QString::fromLatin1(c.label), c.width, c.align});
    return out;
}

// ---- model ------------------------------------------------------------------------------------------

BulkEditGridModel::BulkEditGridModel(Hooks hooks, QObject* parent) : QAbstractTableModel(parent), m_hooks(std::move(hooks)) {}

void BulkEditGridModel::setItems(const BulkEditItems& items)
{
    if (!m_rows.differsFrom(items)) {
        m_rows.set(items);
        // A row typed into is repainted already; anything else (a reset, a save) may have changed any.
        if (!m_inOwnEdit && rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_rows.set(items);
    std::erase_if(m_badExpiry, [&](const BulkEditItem* item) { return m_rows.viewRowOf(item) < 0; });
    endResetModel();
}

int BulkEditGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int BulkEditGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BulkEditGridModel::data(const QModelIndex& index, int role) const
{
    const BulkEditItem* row = m_rows.itemOfRow(index.row());
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellShown(*row, column);
    case Qt::TextAlignmentRole: {
        const bool right = cellKind(column) == Kind::Number || column == Gst;
        return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::BackgroundRole:
        return QBrush(itemAt(index.row()) % 2 ? kOddRow : AppColors::white);
    case Qt::ForegroundRole:
        if (column == Status)
            return QBrush(row->isSaved ? kSavedMark : kErrorMark);
        if (column == Batch)
            return QBrush(QColor(0x4B, 0x55, 0x63));
        return {};
    case Qt::FontRole:
        if (column == Name) {
            QFont medium;
            medium.setWeight(QFont::Medium);
            return medium;
        }
        return {};
    case Qt::ToolTipRole:
        if (column == Expand)
            return QStringLiteral("More details");
        if (column == Status && row->saveError)
            return *row->saveError;
        if (column == Name || column == Batch)
            return cellShown(*row, column);
        if (auto problem = cellProblem(index))
            return *problem;
        return {};
    case Qt::UserRole:
        return column == Expand ? row->isExpanded : QVariant();
    case MarkRole:
        if (row->isSaved)
            return kSavedMark;
        if (row->saveError)
            return kErrorMark;
        if (row->isDirty())
            return kChangedMark;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags BulkEditGridModel::flags(const QModelIndex& index) const
{
    if (!m_rows.itemOfRow(index.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Kind kind = cellKind(index.column());
    if (kind == Kind::Text || kind == Kind::Number || kind == Kind::Pick)
        f |= Qt::ItemIsEditable;
    return f;
}

bool BulkEditGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    BulkEditItem* row = m_rows.itemOfRow(index.row());
    if (role != Qt::EditRole || !row)
        return false;
    const QString text = value.toString();
    const int column = index.column();
    if (column == Expiry) {
        const bulk_rows::ExpiryTyping typed = bulk_rows::typeExpiry(text);
        const bool wasBad = m_badExpiry.count(row) > 0;
        if (typed.invalid)
            m_badExpiry.insert(row);
        else
            m_badExpiry.erase(row);
        if (typed.cleared)
            row->expiryDate.reset();
        else if (typed.expiry)
            row->expiryDate = bulk_rows::expiryInMonth(row->expiryDate, *typed.expiry);
        else if (wasBad == typed.invalid)
            return true;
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

LineGridCells::Kind BulkEditGridModel::cellKind(int column) const
{
    if (column == Expand)
        return Kind::Button;
    if (column == Status || column == Name || column == Batch)
        return Kind::Fixed;
    if (column >= Qty && column <= Sell)
        return Kind::Number;
    if (column == Gst)
        return Kind::Pick;
    return Kind::Text;
}

QString BulkEditGridModel::cellPlaceholder(int column) const
{
    return column == Expiry ? QStringLiteral("MM/YY") : QString();
}

std::pair<QString, QColor> BulkEditGridModel::cellButton(const QModelIndex& index) const
{
    return {index.data(Qt::UserRole).toBool() ? QStringLiteral("expandLess") : QStringLiteral("expandMore"), QColor(0x6B, 0x72, 0x80)};
}

std::optional<QString> BulkEditGridModel::editorText(const QModelIndex& index, const QString& shown) const
{
    BulkEditItem* row = m_rows.itemOfRow(index.row());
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

std::vector<std::pair<QString, QVariant>> BulkEditGridModel::cellChoices(const QModelIndex& index) const
{
    std::vector<std::pair<QString, QVariant>> choices;
    const BulkEditItem* row = m_rows.itemOfRow(index.row());
    if (!row || index.column() != Gst)
        return choices;
    for (double rate : getRatesWith(m_hooks.gstRates ? m_hooks.gstRates() : std::vector<double>{}, row->gstPercent))
        choices.emplace_back(formatGstRate(rate), rate);
    choices.emplace_back(QStringLiteral("+ Custom..."), kCustomGst);
    return choices;
}

QString BulkEditGridModel::cellPicked(const QModelIndex& index, const QVariant& value)
{
    BulkEditItem* row = m_rows.itemOfRow(index.row());
    if (row && index.column() == Gst) {
        if (value.toDouble() == kCustomGst) {
            if (m_hooks.customGst)
                m_hooks.customGst(m_rows.pointerOfRow(index.row()));
        } else {
            row->gstPercent = value.toDouble();
            rowChanged(index.row());
        }
    }
    return index.data(Qt::EditRole).toString();
}

void BulkEditGridModel::cellEntered(const QModelIndex& index)
{
    BulkEditItem* row = m_rows.itemOfRow(index.row());
    if (!row || index.column() != Mrp || row->sellingPrice != 0)
        return;
    row->sellingPrice = row->mrpPrice;
    rules::recalculateUnitPrices(row->unitOptions, row->sellingPrice);
    rowChanged(index.row());
}

std::optional<QString> BulkEditGridModel::cellProblem(const QModelIndex& index) const
{
    if (index.column() == Expiry && m_badExpiry.count(m_rows.itemOfRow(index.row())))
        return QString::fromLatin1(bulk_rows::kInvalidExpiry);
    return std::nullopt;
}

void BulkEditGridModel::noteItemChanged(const BulkEditItem* item)
{
    if (const int viewRow = m_rows.viewRowOf(item); viewRow >= 0)
        rowChanged(viewRow);
}

void BulkEditGridModel::toggleDetails(int viewRow)
{
    if (BulkEditItem* row = m_rows.itemOfRow(viewRow)) {
        row->isExpanded = !row->isExpanded;
        setItems(BulkEditItems(m_rows.items()));
    }
}

void BulkEditGridModel::rowChanged(int viewRow)
{
    // The whole row: SELL filled from MRP, the change mark.
    Q_EMIT dataChanged(index(viewRow, 0), index(viewRow, ColumnCount - 1));
    m_inOwnEdit = true;
    if (m_hooks.changed)
        m_hooks.changed();
    m_inOwnEdit = false;
}

// ---- view -------------------------------------------------------------------------------------------

BulkEditGrid::BulkEditGrid(BulkEditGridModel::Hooks hooks, std::function<QWidget*(BulkEditItemPtr)> detailsFor, QWidget* parent)
    : LineGridView(parent), m_detailsFor(std::move(detailsFor))
{
    setObjectName(QStringLiteral("bulkEditGrid"));
    m_model = new BulkEditGridModel(std::move(hooks), this);
    // The expand button takes the header's 28-px end cell with its 8-px margin.
    setLineModel(m_model, *m_model, kRowHeight, ResizableTableHeader::padding + ResizableTableHeader::edgeGap);
    setItemDelegateForColumn(Status, new StatusDelegate(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == Expand)
            m_model->toggleDetails(index.row());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &BulkEditGrid::attachDetails);
}

void BulkEditGrid::applyColumnWidths()
{
    LineGridView::applyColumnWidths();
    setColumnWidth(Status, kStatusWidth);
}

void BulkEditGrid::setItems(const BulkEditItems& items)
{
    m_model->setItems(items);
}

void BulkEditGrid::attachDetails()
{
    attachDetailRows([this](int row) -> QWidget* {
        if (!m_model->isDetailsRow(row) || !m_detailsFor)
            return nullptr;
        return m_detailsFor(m_model->items()[size_t(m_model->itemAt(row))]);
    });
}

void BulkEditGrid::editCell(int item, int column)
{
    editIndex(m_model->index(m_model->viewRowOf(item), column));
}

} // namespace kelvora
