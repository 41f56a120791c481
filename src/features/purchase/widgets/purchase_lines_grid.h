#pragma once

// The purchase grid: one table view over PurchaseLinesModel whose columns follow a
// ResizableTableController (a remove button, the fourteen cells, an expand button), a cell editor that
// writes on every keystroke, Tab in reading order over the cells the user types in, Enter in MRP to
// take it as the selling price, a GST pick list, and the details panel of an expanded line in the row
// under it. It is as tall as its rows: the page around it scrolls.

#include "models/purchase.h"
#include "models/supplier.h"

#include "widgets/line_grid_view.h"

#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace kelvora {

class PurchaseLinesModel;
class ResizableTableController;
struct ColumnState;

// The fourteen columns of the grid with their shares of `available` pixels (8/38 for MEDICINE ...).
QVector<ColumnState> purchaseGridColumns(double available);

// Keeps the grid's columns spanning the room it is given: made once with their shares, afterwards
// every width (a dragged one too) scaled by the change of room.
class PurchaseGridColumns {
public:
    // The room for the columns of a section `innerWidth` wide; creates or rescales the columns.
    void layOut(double innerWidth);
    ResizableTableController* controller() const { return m_controller.get(); }

private:
    std::unique_ptr<ResizableTableController> m_controller;
    double m_available = 0;
};

class PurchaseLinesGrid : public LineGridView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;
    // The width outside the fourteen columns: the two 28-px buttons and 8 px at either end, as the
    // header leaves it, plus its borders.
    static constexpr int kFixedWidth = 74;

    // `changed` is called after every change the grid makes to a line; `removeLine` with a line's index.
    PurchaseLinesGrid(std::function<void()> changed, std::function<void(int)> removeLine,
                      std::function<std::vector<double>()> gstRates, QWidget* parent = nullptr);

    void setLines(const PurchaseLines& lines);
    void setPickLists(const std::vector<CategoryItem>& categories, const std::vector<ManufacturerItem>& manufacturers);

    PurchaseLinesModel& lines() { return *m_model; }
    // Opens the cell editor of a line's cell (a grid column, MEDICINE first).
    void editCell(int line, int column);

    QSize sizeHint() const override;

Q_SIGNALS:
    // A cell took the keyboard: the page scrolls it into view.
    void cellFocused(const QRect& rectInGrid);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void attachDetails(int first, int last);
    void refreshDetails(int first, int last);
    void fitHeight();

    PurchaseLinesModel* m_model = nullptr;
    std::function<void(int)> m_removeLine;
    std::vector<CategoryItem> m_categories;
    std::vector<ManufacturerItem> m_manufacturers;
};

} // namespace kelvora
