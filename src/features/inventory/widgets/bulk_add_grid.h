#pragma once

// The bulk add grid: one table view over BulkAddGridModel whose thirteen cells follow a
// ResizableTableController, with a remove button before them and an expand button after; typing writes
// into the row on every keystroke and repaints only that row; Tab runs over the cells in reading order;
// Enter in MRP takes it as the selling price of a row without one; GST and UNIT pick from a list; the
// details panel of an expanded row sits in the view row under it. A saved row shows read-only.

#include "features/inventory/models/bulk_add_models.h"
#include "features/inventory/widgets/bulk_grid_model.h"

namespace kelvora {

class ResizableTableController;
struct ColumnState;

namespace bulk_grid {
enum Column { Remove = 0, Name, Pack, Hsn, Batch, Expiry, Qty, Free, Cost, Mrp, Sell, Gst, Unit, Status, Expand, ColumnCount };
inline constexpr int kFirstCell = Name;
inline constexpr int kCellCount = 13;
static_assert(int(Name) == int(bulk_cells::Name) && int(Gst) == int(bulk_cells::Gst));
} // namespace bulk_grid

// The thirteen columns with their first widths (NAME 200, PACK 80, ...).
QVector<ColumnState> bulkAddColumns();

class BulkAddGridModel : public BulkGridModel<BulkAddItem> {
    Q_OBJECT
public:
    explicit BulkAddGridModel(Hooks hooks, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Kind cellKind(int column) const override;
    QString cellPlaceholder(int column) const override;
    std::pair<QString, QColor> cellButton(const QModelIndex& index) const override;
    std::vector<std::pair<QString, QVariant>> cellChoices(const QModelIndex& index) const override;
    QString cellPicked(const QModelIndex& index, const QVariant& value) override;
    bool cellHasSearch(int column) const override { return column == bulk_grid::Name; }
    void cellSearch(const QModelIndex& index) override;

protected:
    QString cellShown(const BulkAddItem& row, int column) const override;
    bool setOwnCell(BulkAddItem& row, int column, const QString& text) override;
};

class BulkAddGrid : public BulkGridView<BulkAddGridModel> {
    Q_OBJECT
public:
    // `removeItem` with a row's id; `detailsFor` makes the panel of an expanded row.
    BulkAddGrid(BulkAddGridModel::Hooks hooks, std::function<void(const QString&)> removeItem,
                std::function<QWidget*(BulkAddItemPtr)> detailsFor, QWidget* parent = nullptr);

private:
    std::function<void(const QString&)> m_removeItem;
};

} // namespace kelvora
