#pragma once

// The parts the bulk add and bulk edit pages are built from alike: the page's frame with its title bar,
// the table (the column header over the grid, scrolled sideways together on a narrow window), the
// question for a custom GST rate, the details panel under a row, and the red snack bar of a save that
// failed for some rows.

#include "features/inventory/models/bulk_row_fields.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kelvora {

class LineGridView;
class ProviderContainer;
class ResizableTableController;
class ResizableTableHeader;

namespace bulk_page {

struct BarLook {
    QString background; // the bar's style sheet rules, for its `#<name>Bar`
    QString titleColour;
    QString backStyle; // the back arrow's style sheet ("" for the application's)
};

// The bars of the two pages: white with a dark title (bulk add), teal with white title and arrow (bulk
// edit).
BarLook lightBar();
BarLook tealBar();

struct Frame {
    QVBoxLayout* column = nullptr; // the page's column: the bar, then what the page adds
    QHBoxLayout* barRow = nullptr; // the bar's row: the back arrow, the title and a stretch; actions go last
    QToolButton* back = nullptr;
};

// Lays out `page` (objects named `name` + "Screen", "Bar", "Back"): its background, a column the window
// decides the width of (below 600 px the page turns compact; no part of the wide layout holds it open),
// and the title bar with the back arrow and `title`.
Frame makeFrame(QWidget* page, const QString& name, const QString& title, const BarLook& look);

// The table of `grid`'s `columnCount` columns under `header`, as wide as its columns, in a scroll area
// named `name` that scrolls it sideways when the page is narrower.
QScrollArea* sidewaysTable(ResizableTableController* columns, ResizableTableHeader* header, LineGridView* grid, int columnCount,
                           const QString& name, QWidget* parent);

// Closes the page's window (the page itself when it has none of its own).
void closePage(QWidget* page);

// "+ Custom..." chosen for a row: the question for the rate; a rate accepted is added to the slab list
// (at two decimals, as the list keeps it) and handed to `apply`. The compact layout asks more briefly.
void askCustomGst(ProviderContainer& root, QWidget* page, bool compact, std::function<void(double rate)> apply);

// The details panel under a row (generic name, barcode, schedule, category, manufacturer, alert levels,
// rack place, units of sale); `withUnit` offers the base unit too (a grid without a unit cell).
QWidget* detailsPanel(ProviderContainer& root, const BulkRowFields& row, bool withUnit, std::function<void()> changed);

// A new message of the holder while rows failed to save comes as a red snack bar too; `last` keeps the
// message last seen.
void snackNewFailure(QWidget* page, const std::optional<QString>& message, int failedCount, std::optional<QString>& last,
                     const QColor& red);

} // namespace bulk_page

} // namespace kelvora
