/*
 * Supplies the bulk edit table with its own cells and look on top of the shared grid code. data()
 * turns a row's saved, error and changed state into roles, and StatusDelegate paints the first
 * cell purely from those roles. Roles not settled here go on to sharedData(), while typing,
 * picking and Enter are handled by the base model, which asks cellKind() what may be edited. A
 * click in the last column goes through toggleDetails() to setItems(), and a model reset there
 * makes the view attach the details panels.
 */
#include "features/inventory/widgets/bulk_edit_grid.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QFont>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kelvora {

using namespace bulk_edit_grid;

namespace {

// The saved and error colours serve the edge mark, the icon and the status text alike, so a change
// here keeps the three in step.
const QColor kSavedMark = AppColors::green600;
const QColor kErrorMark = AppColors::error;
const QColor kChangedMark = AppColors::orange500;
constexpr int kMarkWidth = 4;

constexpr int kStatusIconSize = 16;

// The status cell: the change mark down its left edge, then the tick centred, or the error icon and the
// error cut to fit.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        // The base paint is not called, so the row's banding has to be filled in here before
        // anything else is drawn.
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        if (const QVariant mark = index.data(BulkEditGridModel::MarkRole); mark.isValid())
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), kMarkWidth, option.rect.height()), mark.value<QColor>());
        // Starts 4 px past the mark and stops 4 px short of the right edge: an 84-px cell leaves
        // 72 px.
        QRect box = option.rect.adjusted(kMarkWidth + 4, 0, -4, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (const QVariant icon = index.data(Qt::DecorationRole); icon.canConvert<QPixmap>()) {
            const QRect square(0, 0, kStatusIconSize, kStatusIconSize);
            // For a 16-px square center() is (7, 7), so the shift lays the icon's middle on the
            // box's middle. With text beside it, only the height is centred.
            const QRect at = text.isEmpty() ? square.translated(box.center() - square.center())
                                            : square.translated(box.left(), box.center().y() - square.center().y());
            painter->drawPixmap(at, icon.value<QPixmap>());
            // at.right() is the icon's last pixel, so the text begins after a gap of 4 px and is
            // elided to the width left over.
            box.setLeft(at.right() + 5);
        }
        if (!text.isEmpty()) {
            const QFont font = grownFont(option.font, -1);
            painter->setFont(font);
            painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
            painter->drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter), QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
        }
        painter->restore();
    }
};

} // namespace

// The entries stand in the order of the Column enum from Name to Gst. Status and Expand are not
// among them, as they lie outside the resizable columns.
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

BulkEditGridModel::BulkEditGridModel(Hooks hooks, QObject* parent) : BulkGridModel(std::move(hooks), ColumnCount, parent) {}

QString BulkEditGridModel::cellShown(const BulkEditItem& row, int column) const
{
    switch (column) {
    case Batch: return row.batchNumber;
    case Status:
        // A saved row shows its tick alone (DecorationRole).
        return !row.isSaved && row.saveError ? *row.saveError : QString();
    default: return BulkGridModel::cellShown(row, column);
    }
}

QVariant BulkEditGridModel::data(const QModelIndex& index, int role) const
{
    const BulkEditItem* row = m_rows.itemOfRow(index.row());
    // A view row with no item of its own answers no role, so the cases below can use the row
    // freely.
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::BackgroundRole:
        // The banding follows the item's number and not the view row: with item 0 expanded, item 1
        // moves to view row 2 and still gets the odd colour.
        return QBrush(itemAt(index.row()) % 2 ? bulk_cells::kOddRow : AppColors::white);
    case Qt::DecorationRole:
        // A saved row gets the tick even if an error is still set on it, matching cellShown(),
        // which then gives no text.
        if (column == Status && (row->isSaved || row->saveError))
            return row->isSaved ? shellIconPixmap(QStringLiteral("checkCircle"), kSavedMark, kStatusIconSize)
                                : shellIconPixmap(QStringLiteral("error"), kErrorMark, kStatusIconSize);
        return {};
    case Qt::ForegroundRole:
        if (column == Status)
            return QBrush(row->isSaved ? kSavedMark : kErrorMark);
        if (column == Batch)
            return QBrush(AppColors::grey600);
        return {};
    case Qt::FontRole:
        if (column == Name) {
            QFont medium;
            medium.setWeight(QFont::Medium);
            return medium;
        }
        return {};
    case Qt::ToolTipRole:
        if (column == Status && row->saveError)
            return *row->saveError;
        if (column == Name || column == Batch)
            return cellShown(*row, column);
        // The remaining columns go on to sharedData(), which adds the tip of the expand button and
        // the problem of a badly typed expiry.
        break;
    case MarkRole:
        // The first match wins, so a saved row is green whatever else holds, and a failed one
        // shows its error rather than its unsaved changes.
        if (row->isSaved)
            return kSavedMark;
        if (row->saveError)
            return kErrorMark;
        if (row->isDirty())
            return kChangedMark;
        return {};
    default: break;
    }
    return sharedData(*row, index, role, Expand);
}

LineGridCells::Kind BulkEditGridModel::cellKind(int column) const
{
    if (column == Expand)
        return Kind::Button;
    if (column == Status || column == Name || column == Batch)
        return Kind::Fixed;
    // Relies on the enum order: Qty, Free, Cost, Mrp and Sell lie side by side. Pack, Hsn and
    // Expiry fall through to Text.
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

void BulkEditGridModel::toggleDetails(int viewRow)
{
    if (BulkEditItem* row = m_rows.itemOfRow(viewRow)) {
        row->isExpanded = !row->isExpanded;
        // setItems() gets a copy because items() refers to the list m_rows itself holds, which
        // set() is about to replace.
        setItems(BulkEditItems(m_rows.items()));
    }
}

// ---- view -------------------------------------------------------------------------------------------

BulkEditGrid::BulkEditGrid(BulkEditGridModel::Hooks hooks, std::function<QWidget*(BulkEditItemPtr)> detailsFor, QWidget* parent)
    : BulkGridView(new BulkEditGridModel(std::move(hooks)), std::move(detailsFor), parent)
{
    setObjectName(QStringLiteral("bulkEditGrid"));
    // The delegate is a child of the view, since setItemDelegateForColumn() does not take
    // ownership.
    setItemDelegateForColumn(Status, new StatusDelegate(this));
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == Expand)
            m_model->toggleDetails(index.row());
    });
}

void BulkEditGrid::applyColumnWidths()
{
    // The base call comes first; Status is not one of the resizable columns, so its fixed width is
    // set afterwards.
    LineGridView::applyColumnWidths();
    setColumnWidth(Status, kStatusWidth);
}

} // namespace kelvora
