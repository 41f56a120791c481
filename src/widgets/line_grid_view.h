#pragma once

// The table view of a grid whose rows are lines edited in place (the purchase lines, the bulk add
// rows): no headers of its own (a ResizableTableHeader sits above it), a button column at either end and
// the cells between them as wide as the header's columns, every key opening the cell's editor, and Tab
// running over the editable cells in reading order (rows of details and the buttons passed over). The
// cells are drawn and edited by LineGridDelegate over the model's LineGridCells.

#include <QTableView>

#include <functional>

namespace kelvora {

class LineGridCells;
class ResizableTableController;

class LineGridView : public QTableView {
    Q_OBJECT
public:
    explicit LineGridView(QWidget* parent = nullptr);

    // The model, which says what its columns are; the first and last columns are the buttons, `buttonWidth`
    // wide.
    void setLineModel(QAbstractItemModel* model, LineGridCells& cells, int rowHeight, int buttonWidth);
    // The header's columns the cells follow, as they are dragged.
    void setColumns(ResizableTableController* columns);
    // Opens the editor of a cell.
    void editIndex(const QModelIndex& at);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    virtual void applyColumnWidths();
    // Puts a details panel across every row that `detailsOf` gives one for (null: a line of cells), as
    // tall as the panel; after each reset of the model.
    void attachDetailRows(const std::function<QWidget*(int row)>& detailsOf);
    // Sets `row` across the grid to the details panel, as tall as it, and keeps the row as tall as the
    // panel when its content changes (a unit of sale ticked adds its price fields).
    void placeDetails(int row, QWidget* details);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ResizableTableController* m_columns = nullptr;
    int m_buttonWidth = 0;
};

} // namespace kelvora
