/*
 * Builds the pieces the bulk pages have in common: the page frame with its title bar, the table
 * that scrolls sideways, the details panel of a row, the custom GST question and the failure
 * notice. These are free functions without state of their own; what must last between calls is
 * kept by the caller or captured in the connections made here. A page normally calls makeFrame
 * first and then adds its content to the returned column and bar row.
 */
#include "features/inventory/widgets/bulk_page_parts.h"

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/snack_bar.h"
#include "features/inventory/widgets/bulk_row_details.h"
#include "features/inventory/widgets/medicine_form_dialogs.h"
#include "providers/gst_rates_provider.h"
#include "widgets/line_grid_view.h"
#include "widgets/resizable_table.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora::bulk_page {

BarLook lightBar()
{
    return {QStringLiteral("background: white; border-bottom: 1px solid " CSS_BORDER ";"), QStringLiteral(CSS_TEXT), QString()};
}

BarLook tealBar()
{
    return {QStringLiteral("background: " CSS_PRIMARY ";"), QStringLiteral("white"),
            QStringLiteral("QToolButton { color: white; font-size: 18px; border: none; }")};
}

// The name prefixes the object names and the style selectors alike, so "bulk" gives bulkScreen,
// bulkBar and bulkBack; it has to be usable as a style sheet id. The selectors keep each
// background from spreading to child widgets.
Frame makeFrame(QWidget* page, const QString& name, const QString& title, const BarLook& look)
{
    page->setObjectName(name + QStringLiteral("Screen"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1Screen { background: " CSS_SLATE_50 "; }").arg(name));
    Frame frame;
    frame.column = new QVBoxLayout(page);
    frame.column->setContentsMargins(0, 0, 0, 0);
    frame.column->setSpacing(0);
    // Without this the layout would force its own minimum size on a top-level page, and the window
    // could not be made narrower than its content.
    frame.column->setSizeConstraint(QLayout::SetNoConstraint);

    auto* bar = new QWidget(page);
    bar->setObjectName(name + QStringLiteral("Bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#%1Bar { %2 }").arg(name, look.background));
    frame.barRow = new QHBoxLayout(bar);
    frame.barRow->setContentsMargins(8, 8, 16, 8);
    frame.back = new QToolButton(bar);
    frame.back->setObjectName(name + QStringLiteral("Back"));
    frame.back->setText(QStringLiteral("←"));
    frame.back->setAutoRaise(true);
    frame.back->setToolTip(QStringLiteral("Back"));
    if (!look.backStyle.isEmpty())
        frame.back->setStyleSheet(look.backStyle);
    frame.barRow->addWidget(frame.back);
    auto* label = new QLabel(title, bar);
    label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(look.titleColour));
    frame.barRow->addWidget(label);
    // Whatever the page adds to barRow afterwards lands right of this stretch, at the far end of
    // the bar.
    frame.barRow->addStretch();
    frame.column->addWidget(bar);
    return frame;
}

// Header and grid share one inner widget, so they scroll sideways together and their columns stay
// aligned.
QScrollArea* sidewaysTable(ResizableTableController* columns, ResizableTableHeader* header, LineGridView* grid, int columnCount,
                           const QString& name, QWidget* parent)
{
    auto* table = new QWidget;
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    tableColumn->addWidget(header);
    tableColumn->addWidget(grid, 1);
    auto* sideways = new QScrollArea(parent);
    sideways->setObjectName(name);
    sideways->setWidget(table);
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setFrameShape(QFrame::StyledPanel);
    // The column widths become the table's minimum: 120, 80 and 100 give 300, so a viewport of 250
    // scrolls while one of 400 stretches the table, as the widget is resizable.
    const auto fitTable = [table, grid, columnCount] {
        int width = 0;
        for (int c = 0; c < columnCount; ++c)
            width += grid->columnWidth(c);
        table->setMinimumWidth(width);
    };
    // With table as the context the connection ends when the table goes, and the grid it reads is
    // the table's child. The direct call below sets the first width, before any change is
    // signalled.
    QObject::connect(columns, &ResizableTableController::changed, table, fitTable);
    fitTable();
    return sideways;
}

void closePage(QWidget* page)
{
    // An embedded page closes the window around it; a page that is itself the window gets itself
    // back from window() and is closed directly.
    if (QWidget* window = page->window(); window && window != page)
        window->close();
    else
        page->close();
}

// Returns at once, as the dialog is opened without blocking; apply runs later and only if the
// dialog is accepted, so root must still exist then.
void askCustomGst(ProviderContainer& root, QWidget* page, bool compact, std::function<void(double)> apply)
{
    CustomGstRateDialog::Texts texts;
    texts.title = QStringLiteral("Custom GST %");
    texts.line = compact ? QStringLiteral("Enter custom GST rate (e.g. 40, 3, 0.25):")
                         : QStringLiteral("Enter custom GST rate for this item (e.g. 40, 3, 0.25):");
    texts.label = QStringLiteral("GST %");
    texts.apply = QStringLiteral("Apply");
    auto* dialog = new CustomGstRateDialog(page, texts);
    // Deletion on close waits for the event loop, so the accepted handler can still read the rate
    // from the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ProviderContainer* c = &root;
    QObject::connect(dialog, &QDialog::accepted, page, [c, dialog, apply = std::move(apply)] {
        const double rate = *dialog->rate(); // two decimals, as the slab list keeps it
        // The rate joins the slab list before apply runs, so whatever apply refreshes can already
        // find it there.
        c->read(gstRatesProvider).addRate(rate);
        apply(rate);
    });
    dialog->open();
}

QWidget* detailsPanel(ProviderContainer& root, const BulkRowFields& row, bool withUnit, std::function<void()> changed)
{
    PurchaseLineDetails::Fields f;
    // The accessors below reach into the row object through pointers, so its keep goes along with
    // them.
    f.keep = row.keep;
    f.genericName = [name = row.genericName] { return *name; };
    f.setGenericName = [name = row.genericName](const QString& text) { *name = text; };
    f.barcode = row.barcode;
    f.unit = withUnit ? row.unit : nullptr;
    f.schedule = row.schedule;
    f.categoryId = row.categoryId;
    f.manufacturerId = row.manufacturerId;
    f.minStockLevel = row.minStockLevel;
    f.expiryAlertDays = row.expiryAlertDays;
    f.rackNumber = row.rackNumber;
    f.rackRow = row.rackRow;
    f.rackColumn = row.rackColumn;
    // Captures the row and asks it at each call, so a row that turns read-only later is noticed by
    // an open panel.
    const auto editable = [row] { return row.editable(); };
    // The spelled-out reference return matters: a plain lambda would return a copy, and edits to
    // the units would never reach the row.
    f.units = UnitsOfSaleRow{[options = row.unitOptions]() -> PurchaseUnitOptions& { return *options; },
                             [unit = row.unit] { return *unit; }, [price = row.sellingPrice] { return *price; }, editable};
    f.editable = editable;
    return bulkRowDetails(root, std::move(f), std::move(changed));
}

// Shows a failure once, however often the page rebuilds. With two failed rows "X" is shown, the
// same "X" again stays silent, and after an empty message has reset last, "X" is shown anew.
void snackNewFailure(QWidget* page, const std::optional<QString>& message, int failedCount, std::optional<QString>& last,
                     const QColor& red)
{
    if (message && message != last && failedCount > 0) {
        SnackBarOptions options;
        options.background = red;
        AppNotification::snackBar(page, *message, options);
    }
    last = message;
}

} // namespace kelvora::bulk_page
