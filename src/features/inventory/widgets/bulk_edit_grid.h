#pragma once

// The bulk edit grid: one table view over BulkEditGridModel whose eleven cells follow a
// ResizableTableController, with the row's change mark and status before them and an expand button
// after. The name and batch only show (the update does not compare them); typing writes into the row on
// every keystroke; Enter in MRP takes it as the selling price of a row without one; GST picks from the
// slab list or "+ Custom..."; the details panel of an expanded row sits in the view row under it.

#include "features/inventory/models/bulk_edit_models.h"
#include "widgets/expandable_rows.h"
#include "widgets/line_grid_delegate.h"
#include "widgets/line_grid_view.h"

#include <QAbstractTableModel>

#include <functional>
#include <set>
#include <vector>

namespace kelvora {

class ResizableTableController;
struct ColumnState;

namespace bulk_edit_grid {
enum Column { Status = 0, Name, Pack, Hsn, Batch, Expiry, Qty, Free, Cost, Mrp, Sell, Gst, Expand, ColumnCount };
inline constexpr int kStatusWidth = 84; // the 4-px change mark and the 80-px status cell
} // namespace bulk_edit_grid

// The eleven columns with their first widths ("Item Name *" 200, "Pack" 60, ...).
QVector<ColumnState> bulkEditColumns();

class BulkEditGridModel : public QAbstractTableModel, public LineGridCells {
    Q_OBJECT
public:
    enum Role { MarkRole = Qt::UserRole + 1 }; // the change mark's colour, none for a clean row
    struct Hooks {
        std::function<void()> changed;                 // a row changed in place: publish the rows again
        std::function<std::vector<double>()> gstRates; // the slab list
        std::function<void(BulkEditItemPtr)> customGst; // "+ Custom..." picked in a row
    };
    explicit BulkEditGridModel(Hooks hooks, QObject* parent = nullptr);

    // The holder's rows as published; the same row objects keep their view rows.
    void setItems(const BulkEditItems& items);
    const BulkEditItems& items() const { return m_rows.items(); }
    int itemAt(int viewRow) const { return m_rows.itemAt(viewRow); }
    int viewRowOf(int item) const { return m_rows.viewRowOf(item); }
    bool isDetailsRow(int viewRow) const { return m_rows.isDetails(viewRow); }
    // A row changed outside the cells (its details panel, a custom rate).
    void noteItemChanged(const BulkEditItem* item);
    // Opens or closes a row's details; the holder is not told (nothing to send changed).
    void toggleDetails(int viewRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Kind cellKind(int column) const override;
    QString cellPlaceholder(int column) const override;
    std::pair<QString, QColor> cellButton(const QModelIndex& index) const override;
    std::optional<QString> editorText(const QModelIndex& index, const QString& shown) const override;
    std::vector<std::pair<QString, QVariant>> cellChoices(const QModelIndex& index) const override;
    QString cellPicked(const QModelIndex& index, const QVariant& value) override;
    void cellEntered(const QModelIndex& index) override;
    std::optional<QString> cellProblem(const QModelIndex& index) const override;

private:
    void rowChanged(int viewRow);

    Hooks m_hooks;
    ExpandableRows<BulkEditItem> m_rows;
    std::set<const BulkEditItem*> m_badExpiry; // rows whose expiry cell names no month
    bool m_inOwnEdit = false;
};

class BulkEditGrid : public LineGridView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    // `detailsFor` makes the panel of an expanded row.
    BulkEditGrid(BulkEditGridModel::Hooks hooks, std::function<QWidget*(BulkEditItemPtr)> detailsFor, QWidget* parent = nullptr);

    void setItems(const BulkEditItems& items);
    BulkEditGridModel& rows() { return *m_model; }
    // Opens the editor of a row's cell (a grid column).
    void editCell(int item, int column);

protected:
    void applyColumnWidths() override;

private:
    void attachDetails();

    BulkEditGridModel* m_model;
    std::function<QWidget*(BulkEditItemPtr)> m_detailsFor;
};

} // namespace kelvora
