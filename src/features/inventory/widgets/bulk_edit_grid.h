#pragma once

// The bulk edit grid: one table view over BulkEditGridModel whose eleven cells follow a
// ResizableTableController, with the row's change mark and status before them and an expand button
// after. The name and batch only show (the update does not compare them); typing writes into the row on
// every keystroke; Enter in MRP takes it as the selling price of a row without one; GST picks from the
// slab list or "+ Custom..."; the details panel of an expanded row sits in the view row under it.

#include "features/inventory/models/bulk_edit_models.h"
#include "features/inventory/widgets/bulk_grid_model.h"

namespace kelvora {

class ResizableTableController;
struct ColumnState;

namespace bulk_edit_grid {
enum Column { Status = 0, Name, Pack, Hsn, Batch, Expiry, Qty, Free, Cost, Mrp, Sell, Gst, Expand, ColumnCount };
inline constexpr int kStatusWidth = 84; // the 4-px change mark and the 80-px status cell
static_assert(int(Name) == int(bulk_cells::Name) && int(Gst) == int(bulk_cells::Gst));
} // namespace bulk_edit_grid

// The eleven columns with their first widths ("Item Name *" 200, "Pack" 60, ...).
QVector<ColumnState> bulkEditColumns();

class BulkEditGridModel : public BulkGridModel<BulkEditItem> {
    Q_OBJECT
public:
    enum Role { MarkRole = Qt::UserRole + 1 }; // the change mark's colour, none for a clean row
    explicit BulkEditGridModel(Hooks hooks, QObject* parent = nullptr);

    // Opens or closes a row's details; the holder is not told (nothing to send changed).
    void toggleDetails(int viewRow);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Kind cellKind(int column) const override;
    QString cellPlaceholder(int column) const override;
    std::pair<QString, QColor> cellButton(const QModelIndex& index) const override { return expandButton(index); }

protected:
    QString cellShown(const BulkEditItem& row, int column) const override;
};

class BulkEditGrid : public BulkGridView<BulkEditGridModel> {
    Q_OBJECT
public:
    // `detailsFor` makes the panel of an expanded row.
    BulkEditGrid(BulkEditGridModel::Hooks hooks, std::function<QWidget*(BulkEditItemPtr)> detailsFor, QWidget* parent = nullptr);

protected:
    void applyColumnWidths() override;
};

} // namespace kelvora
