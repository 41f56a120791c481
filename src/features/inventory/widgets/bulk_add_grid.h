#pragma once

// The bulk add grid: one table view over BulkAddGridModel whose thirteen cells follow a
// ResizableTableController, with a remove button before them and an expand button after; typing writes
// into the row on every keystroke and repaints only that row; Tab runs over the cells in reading order;
// Enter in MRP takes it as the selling price of a row without one; GST and UNIT pick from a list; the
// details panel of an expanded row sits in the view row under it. A saved row shows read-only.

#include "features/inventory/models/bulk_add_models.h"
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

namespace bulk_grid {
enum Column { Remove = 0, Name, Pack, Hsn, Batch, Expiry, Qty, Free, Cost, Mrp, Sell, Gst, Unit, Status, Expand, ColumnCount };
inline constexpr int kFirstCell = Name;
inline constexpr int kCellCount = 13;
} // namespace bulk_grid

// The thirteen columns with their first widths (NAME 200, PACK 80, ...).
QVector<ColumnState> bulkAddColumns();

class BulkAddGridModel : public QAbstractTableModel, public LineGridCells {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> changed;                  // a row changed in place: publish the rows again
        std::function<std::vector<double>()> gstRates;  // the slab list
        std::function<void(int row)> customGst;         // "+ Custom..." picked in a row
        std::function<void(int row)> searchRow;         // the NAME cell's search button
    };
    explicit BulkAddGridModel(Hooks hooks, QObject* parent = nullptr);

    // The holder's rows as published; the same row objects keep their view rows.
    void setItems(const BulkAddItems& items);
    const BulkAddItems& items() const { return m_rows.items(); }
    int itemAt(int viewRow) const { return m_rows.itemAt(viewRow); }
    int viewRowOf(int item) const { return m_rows.viewRowOf(item); }
    bool isDetailsRow(int viewRow) const { return m_rows.isDetails(viewRow); }
    // A row changed outside the cells (its details panel, a custom rate).
    void noteItemChanged(const BulkAddItem* item);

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
    bool cellHasSearch(int column) const override { return column == bulk_grid::Name; }
    void cellSearch(const QModelIndex& index) override;

private:
    BulkAddItem* itemOfRow(int viewRow) const { return m_rows.itemOfRow(viewRow); }
    void rowChanged(int viewRow);

    Hooks m_hooks;
    ExpandableRows<BulkAddItem> m_rows;
    std::set<const BulkAddItem*> m_badExpiry; // rows whose expiry cell names no month
    bool m_inOwnEdit = false;
};

class BulkAddGrid : public LineGridView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    // `removeItem` with a row's id; `detailsFor` makes the panel of an expanded row.
    BulkAddGrid(BulkAddGridModel::Hooks hooks, std::function<void(const QString&)> removeItem,
                std::function<QWidget*(BulkAddItemPtr)> detailsFor, QWidget* parent = nullptr);

    void setItems(const BulkAddItems& items);
    BulkAddGridModel& rows() { return *m_model; }
    // Opens the editor of a row's cell (a grid column).
    void editCell(int item, int column);

private:
    void attachDetails();

    BulkAddGridModel* m_model;
    std::function<void(const QString&)> m_removeItem;
    std::function<QWidget*(BulkAddItemPtr)> m_detailsFor;
};

} // namespace kelvora
