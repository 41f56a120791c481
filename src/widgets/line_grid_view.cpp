/*
 * Drives a table whose rows are edited in place: it sizes columns from a shared controller, spans
 * detail panels over whole rows and moves the cursor between editable cells. setLineModel comes
 * first, since setting widths does nothing without a model and setLineModel sets none itself;
 * setColumns then applies them and follows later changes. An event filter on each placed panel
 * keeps its row as tall as the panel.
 */
#include "widgets/line_grid_view.h"

#include "widgets/line_grid_delegate.h"
#include "widgets/resizable_table.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>


namespace kelvora {

LineGridView::LineGridView(QWidget* parent) : QTableView(parent) {}

// The delegate keeps a reference to `cells`, so they must outlive it. It is parented to the view
// because setItemDelegate takes no ownership.
void LineGridView::setLineModel(QAbstractItemModel* model, LineGridCells& cells, int rowHeight, int buttonWidth)
{
    m_buttonWidth = buttonWidth;
    setModel(model);
    setItemDelegate(new LineGridDelegate(cells, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged opens an editor as soon as a cell becomes current, so Tab goes from field to
    // field.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
}

void LineGridView::setColumns(ResizableTableController* columns)
{
    if (m_columns)
        disconnect(m_columns, nullptr, this, nullptr);
    m_columns = columns;
    if (m_columns)
        connect(m_columns, &ResizableTableController::changed, this, &LineGridView::applyColumnWidths);
    applyColumnWidths();
}

// The first and last columns are buttons, so grid column c takes the controller's column c - 1:
// with 6 columns, 1 to 4 take widths 0 to 3. A column without a counterpart gets 60.
void LineGridView::applyColumnWidths()
{
    if (!model())
        return;
    const int last = model()->columnCount() - 1;
    setColumnWidth(0, m_buttonWidth);
    setColumnWidth(last, m_buttonWidth);
    for (int c = 1; c < last; ++c)
        setColumnWidth(c, m_columns && c - 1 < m_columns->columns().size() ? int(m_columns->width(c - 1)) : 60);
}

void LineGridView::attachDetailRows(const std::function<QWidget*(int row)>& detailsOf)
{
    // Spans belong to row numbers, so old ones would cover rows that now hold cells.
    clearSpans();
    for (int row = 0; row < model()->rowCount(); ++row) {
        QWidget* details = detailsOf(row);
        if (!details)
            continue;
        placeDetails(row, details);
    }
}

void LineGridView::placeDetails(int row, QWidget* details)
{
    setSpan(row, 0, 1, model()->columnCount());
    setIndexWidget(model()->index(row, 0), details);
    setRowHeight(row, details->sizeHint().height());
    details->installEventFilter(this);
}

bool LineGridView::eventFilter(QObject* watched, QEvent* event)
{
    // A layout request means the panel's content changed. Its row is looked up afresh, because
    // rows may have moved since it was placed.
    if (event->type() == QEvent::LayoutRequest && model()) {
        for (int row = 0; row < model()->rowCount(); ++row) {
            QWidget* details = indexWidget(model()->index(row, 0));
            if (details == watched) {
                if (const int height = details->sizeHint().height(); height != rowHeight(row))
                    setRowHeight(row, height);
                break;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

void LineGridView::editIndex(const QModelIndex& at)
{
    if (!at.isValid())
        return;
    // A cell still open (a line added while typing in another) keeps what was typed and closes first:
    // the view opens no second editor while one is open.
    if (state() == EditingState) {
        QWidget* open = QApplication::focusWidget();
        if (open && viewport()->isAncestorOf(open)) {
            // Commit comes before close, as closing alone would drop the typed text.
            commitData(open);
            closeEditor(open, QAbstractItemDelegate::NoHint);
        }
    }
    setFocus(Qt::OtherFocusReason);
    setCurrentIndex(at);
    // Needed when `at` is already current: setCurrentIndex then changes nothing and opens no
    // editor.
    edit(at);
}

QModelIndex LineGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveNext && action != MovePrevious)
        return QTableView::moveCursor(action, modifiers);
    // Reading order over the cells the user types in.
    const int columns = model()->columnCount();
    const int rows = model()->rowCount();
    const int step = action == MoveNext ? 1 : -1;
    const QModelIndex at = currentIndex();
    int row = at.isValid() ? at.row() : 0;
    int column = at.isValid() ? at.column() : (step > 0 ? 0 : columns);
    // With 3 columns, next from row 0, column 2 wraps to row 1, column 0. Running off either end
    // returns the starting index, and the bound ends the search in any case.
    for (int guard = 0; guard < rows * columns + columns; ++guard) {
        column += step;
        if (column >= columns) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            return at;
        const QModelIndex next = model()->index(row, column);
        if (model()->flags(next) & Qt::ItemIsEditable)
            return next;
    }
    return at;
}

} // namespace kelvora
