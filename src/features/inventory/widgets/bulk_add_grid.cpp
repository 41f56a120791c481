/*
 * Adds to the shared bulk grid what the bulk add rows need: row colours by state, the unit and
 * status columns, and the remove button. The model answers the grid's questions about each cell
 * and passes what it does not handle to BulkGridModel. Edits, picks and searches arrive at the
 * model, while the view turns clicks on the two button columns into a removal or an opened details
 * panel. View rows and item numbers differ once a panel is open, so code here converts with itemAt
 * or itemOfRow before it reaches for an item.
 */
#include "features/inventory/widgets/bulk_add_grid.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

namespace kelvora {

using namespace bulk_grid;
namespace rules = purchase_lines;

namespace {

const QColor kSavedRow = AppColors::green100;
const QColor kErrorRow = AppColors::red100;

} // namespace

// The order must follow the Column enum from Name to Status. Remove is column 0 and has no entry,
// so entry 0 (NAME) describes column 1 and entry 12 (STATUS) column 13.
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

BulkAddGridModel::BulkAddGridModel(Hooks hooks, QObject* parent) : BulkGridModel(std::move(hooks), ColumnCount, parent) {}

QString BulkAddGridModel::cellShown(const BulkAddItem& row, int column) const
{
    switch (column) {
    // A row whose unit is none of the ten shows the first; it keeps its own until one is chosen.
    case Unit: return rules::saleUnits().contains(row.unit) ? row.unit : rules::saleUnits().front();
    case Status:
        // A saved row shows its tick alone (DecorationRole).
        return !row.isSaved && row.errorMessage ? *row.errorMessage : QString();
    default: return BulkGridModel::cellShown(row, column);
    }
}

QVariant BulkAddGridModel::data(const QModelIndex& index, int role) const
{
    const BulkAddItem* row = m_rows.itemOfRow(index.row());
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::BackgroundRole:
        // Saved is tested before the error, so a saved row that still carries a message is painted
        // as saved.
        if (row->isSaved)
            return QBrush(kSavedRow);
        if (row->errorMessage)
            return QBrush(kErrorRow);
        // Stripes go by item number, not view row. With item 0 expanded, its panel takes view row
        // 1 and item 1 moves to view row 2, yet item 1 keeps the odd colour.
        return QBrush(itemAt(index.row()) % 2 ? bulk_cells::kOddRow : AppColors::white);
    case Qt::DecorationRole:
        if (column == Status && (row->isSaved || row->errorMessage))
            return row->isSaved ? shellIconPixmap(QStringLiteral("checkCircle"), AppColors::success, 16)
                                : shellIconPixmap(QStringLiteral("error"), AppColors::error, 16);
        return {};
    case Qt::ForegroundRole:
        if (column == Status)
            return QBrush(row->isSaved ? AppColors::success : AppColors::error);
        return {};
    case Qt::ToolTipRole:
        if (column == Remove)
            return QStringLiteral("Remove row");
        if (column == Status && row->errorMessage)
            return *row->errorMessage;
        // Other cells leave the switch here and get whatever tooltip the shared data has, whereas
        // the three roles above return at once.
        break;
    default: break;
    }
    return sharedData(*row, index, role, Expand);
}

bool BulkAddGridModel::setOwnCell(BulkAddItem& row, int column, const QString& text)
{
    if (column != Name)
        return false; // GST and UNIT are picked from their lists
    // Unchanged text skips the write but still returns true, so it counts as handled; false is
    // kept for columns this method does not store.
    if (row.name == text)
        return true;
    row.name = text;
    return true;
}

// Which editor a column gets. Name, Pack, Hsn, Batch and Expiry match no test and fall through to
// plain text.
LineGridCells::Kind BulkAddGridModel::cellKind(int column) const
{
    if (column == Remove || column == Expand)
        return Kind::Button;
    if (column == Status)
        return Kind::Fixed;
    // Relies on Qty, Free, Cost, Mrp and Sell being neighbours in the enum (6 to 10); a column
    // added between them would become a number cell too.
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
        return {QStringLiteral("close"), AppColors::error};
    return expandButton(index);
}

std::vector<std::pair<QString, QVariant>> BulkAddGridModel::cellChoices(const QModelIndex& index) const
{
    // Every column but Unit, GST among them, takes its choices from the base, as does a row
    // without an item.
    if (index.column() != Unit || !m_rows.itemOfRow(index.row()))
        return BulkGridModel::cellChoices(index);
    std::vector<std::pair<QString, QVariant>> choices;
    for (const QString& unit : rules::saleUnits())
        choices.emplace_back(unit, unit);
    return choices;
}

QString BulkAddGridModel::cellPicked(const QModelIndex& index, const QVariant& value)
{
    BulkAddItem* row = m_rows.itemOfRow(index.row());
    if (index.column() != Unit)
        return BulkGridModel::cellPicked(index, value);
    // A locked row ignores the pick and keeps its unit.
    if (row && !rowLocked(*row)) {
        row->unit = value.toString();
        rowChanged(index.row());
    }
    // Reads the text back from the model after the write instead of echoing the value, so a
    // refused pick returns what the row still holds.
    return index.data(Qt::EditRole).toString();
}

void BulkAddGridModel::cellSearch(const QModelIndex& index)
{
    const BulkAddItem* row = m_rows.itemOfRow(index.row());
    // The hook gets the item number, not the view row, and is tested first because calling an
    // empty std::function throws.
    if (row && !rowLocked(*row) && m_hooks.searchRow)
        m_hooks.searchRow(itemAt(index.row()));
}

// ---- view -------------------------------------------------------------------------------------------

BulkAddGrid::BulkAddGrid(BulkAddGridModel::Hooks hooks, std::function<void(const QString&)> removeItem,
                         std::function<QWidget*(BulkAddItemPtr)> detailsFor, QWidget* parent)
    : BulkGridView(new BulkAddGridModel(std::move(hooks)), std::move(detailsFor), parent), m_removeItem(std::move(removeItem))
{
    setObjectName(QStringLiteral("bulkAddGrid"));
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int item = m_model->itemAt(index.row());
        // A click on a details panel, or on a row with no item behind it, does nothing.
        if (m_model->isDetailsRow(index.row()) || item < 0)
            return;
        const BulkAddItemPtr row = m_model->items()[size_t(item)];
        if (index.column() == Remove) {
            // The row is named by its id, and the owner of the rows does the removing. Neither
            // button asks whether the row is locked, so a saved row can still be removed or
            // expanded.
            m_removeItem(row->id);
        } else if (index.column() == Expand) {
            row->isExpanded = !row->isExpanded;
            // The flag was changed directly in the item, so the model has to be told before the
            // panel can open or close.
            m_model->noteItemChanged(row.get());
        }
    });
}

} // namespace kelvora
