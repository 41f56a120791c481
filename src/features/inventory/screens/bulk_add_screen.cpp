/*
 * Builds the page where many new stock rows are typed in or filled by search and then saved
 * together. Buttons, cell editors and search picks do not touch the widgets: they call the holder
 * or write into a row and notify it, and the published state comes back through render, which
 * refreshes grid, cards, sheet, banner and counters in one pass. The table and the cards show the
 * same list, and applyLayout picks one by width. Dialogs and the sheet keep the row object instead
 * of its index, because rows can be removed while they are open.
 */
#include "features/inventory/screens/bulk_add_screen.h"

#include "core/container/holder_follower.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "core/widgets/snack_bar.h"
#include "features/inventory/models/bulk_row_fields.h"
#include "features/inventory/providers/bulk_add_provider.h"
#include "features/inventory/widgets/bulk_add_grid.h"
#include "features/inventory/widgets/bulk_item_sheet.h"
#include "features/inventory/widgets/bulk_master_search.h"
#include "features/inventory/widgets/bulk_page_parts.h"
#include "features/inventory/widgets/bulk_row_cards.h"
#include "features/master_data/providers/master_list_provider.h"
#include "providers/gst_rates_provider.h"
#include "services/database_service.h"
#include "widgets/floating_button.h"
#include "widgets/page_window.h"
#include "widgets/resizable_table.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// The label goes through literalText before it reaches the button. Only the filled style gets the
// disabled rules, and Save All, the one filled button, is also the one that render disables.
QPushButton* toolButton(const QString& text, const QString& name, bool primary, QWidget* parent)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(34);
    b->setStyleSheet(primary ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 6px; "
                                              "padding: 0 16px; font-weight: 600; }")
                                   + AppTheme::disabledButtonRules()
                             : QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY_DARK "; border: 1px solid " CSS_TEAL_200 "; "
                                              "border-radius: 6px; padding: 0 12px; font-weight: 600; }"));
    return b;
}

// Both searches look the database service up in the container at the moment they run, so no
// reference to the service is kept here. The lambdas hold a plain pointer to the container, which
// therefore has to outlive the feed they are given to.
LocalMedicineSources localSources(ProviderContainer& root)
{
    ProviderContainer* c = &root;
    return {[c](QString text) { return c->read(databaseServiceProvider).searchInventory(std::move(text), 20); },
            [c](QString text) { return c->read(databaseServiceProvider).searchDrugs(std::move(text)); }};
}

} // namespace

// Whatever scope is passed in, the page keeps its root, so the rows read here are the same ones
// every opening of the page sees. The widgets must all exist before the follower and applyLayout
// at the end, since render and applyLayout use them without null checks.
BulkAddScreen::BulkAddScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_root(container.root()), m_columns(new ResizableTableController(bulkAddColumns(), this))
{
    const bulk_page::Frame frame =
        bulk_page::makeFrame(this, QStringLiteral("bulkAdd"), QStringLiteral("Bulk Add Inventory"), bulk_page::lightBar());
    QHBoxLayout* barRow = frame.barRow;
    QWidget* bar = barRow->parentWidget();
    QPushButton* addRow = toolButton(QStringLiteral("+ Add Row"), QStringLiteral("bulkAddRow"), false, bar);
    QPushButton* addFive = toolButton(QStringLiteral("+ Add 5 Rows"), QStringLiteral("bulkAddFiveRows"), false, bar);
    m_saveAll = toolButton(QStringLiteral("Save All"), QStringLiteral("bulkSaveAll"), true, bar);
    // The mark sits in a layout inside the button itself, centred where the label stands. Render
    // empties the label while it is shown, so the two do not overlap.
    m_saving = new BusyMark(m_saveAll, 16, AppColors::textGrey, BusyMark::Shape::Arc);
    auto* savingRow = new QHBoxLayout(m_saveAll);
    savingRow->setContentsMargins(0, 0, 0, 0);
    savingRow->addWidget(m_saving, 0, Qt::AlignCenter);
    m_saving->hide();
    barRow->addWidget(addRow);
    barRow->addWidget(addFive);
    barRow->addWidget(m_saveAll);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 8);
    bodyColumn->setSpacing(10);
    frame.column->addWidget(body, 1);

    auto* introStrip = new QWidget(body);
    auto* intro = new QHBoxLayout(introStrip);
    intro->setContentsMargins(0, 0, 0, 0);
    auto* introText = new QLabel(QStringLiteral("Add multiple medicines. Fill details and click Save All."), body);
    introText->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    auto* tip = new QLabel(QStringLiteral("Tip: Search below or press search icon on any row to map details"), body);
    tip->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-style: italic;"));
    // An ignored horizontal policy takes the tip's text out of the row's minimum width, so this
    // long sentence cannot stop the window from being made narrower.
    tip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    intro->addWidget(introText);
    intro->addStretch();
    intro->addWidget(tip);
    bodyColumn->addWidget(introStrip);

    // A hit picked here carries no row, so the holder alone decides where it lands, whereas the
    // search dialog of a row passes a place along. The text the holder returns is handed back to
    // the feed.
    m_feed = new BulkMasterSearch(localSources(m_root),
                                  [this](const MasterDrugSearchResult& hit) { return holder().addOrMapDrug(hit); }, this);
    m_search = new MasterSearchCard(*m_feed, bulkSearchLook(), body);
    bodyColumn->addWidget(m_search);

    m_banner = new QLabel(body);
    m_banner->setObjectName(QStringLiteral("bulkAddBanner"));
    m_banner->setWordWrap(true);
    m_banner->hide();
    bodyColumn->addWidget(m_banner);

    // The table: the header and the rows, scrolled sideways together when the window is narrower.
    m_header = new ResizableTableHeader(*m_columns);
    // Each hook fetches the holder or the rates when it is called, so the grid works on the
    // current state and not on a copy from construction time. The row numbers it reports are
    // turned into row objects before any dialog opens.
    BulkAddGridModel::Hooks hooks;
    hooks.changed = [this] { holder().notifyItemChanged(); };
    hooks.gstRates = [this] { return m_root.read(gstRatesProvider).state(); };
    hooks.customGst = [this](int row) { openCustomGst(row); };
    hooks.searchRow = [this](int row) { openRowSearch(row); };
    // Removal goes by id, which still names the right row if others have moved. The details panel
    // reports its edits to the grid with the row's address, so that the grid can find the row that
    // changed.
    m_grid = new BulkAddGrid(
        std::move(hooks), [this](const QString& id) { holder().removeItem(id); },
        [this](BulkAddItemPtr item) {
            const BulkAddItem* r = item.get();
            auto* details = bulk_page::detailsPanel(m_root, bulkRowFields(item), false, [this, r] { m_grid->rows().noteItemChanged(r); });
            details->setObjectName(QStringLiteral("bulkRowDetails"));
            return details;
        });
    m_grid->setColumns(m_columns);
    QScrollArea* sideways = bulk_page::sidewaysTable(m_columns, m_header, m_grid, bulk_grid::ColumnCount, QStringLiteral("bulkAddTable"), body);
    bodyColumn->addWidget(sideways, 1);
    m_table = sideways;
    m_cards = new BulkCardList(true, body);
    bodyColumn->addWidget(m_cards, 1);
    // The index comes from the card list and is checked against the holder's rows before use. A
    // click on the bin removes the row, one on the card itself opens the sheet, and other parts do
    // nothing.
    connect(m_cards, &CardListView::cardClicked, this, [this](int row, int part) {
        const BulkAddItems& items = holder().state().items;
        if (row < 0 || row >= int(items.size()))
            return;
        if (part == BulkCardList::binPart)
            holder().removeItem(items[size_t(row)]->id);
        else if (part == CardListView::cardPart)
            openSheet(row);
    });
    // Above the footer row: the card list ends with the same room.
    m_addFab = FloatingButton::round(QStringLiteral("add"), QStringLiteral("Add Row"), this);
    m_addFab->setObjectName(QStringLiteral("bulkAddFab"));
    m_addFab->setMargins(20, 64);
    m_cards->setViewportBottomMargin(m_addFab->clearance());
    connect(m_addFab, &QPushButton::clicked, this, [this] { holder().addItem(); });

    auto* footer = new QHBoxLayout;
    m_counts = new QLabel(body);
    m_counts->setObjectName(QStringLiteral("bulkAddCounts"));
    m_counts->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    footer->addWidget(m_counts);
    footer->addStretch();
    QPushButton* clearSaved = toolButton(QStringLiteral("Clear Saved"), QStringLiteral("bulkClearSaved"), false, body);
    QPushButton* reset = toolButton(QStringLiteral("Reset"), QStringLiteral("bulkReset"), false, body);
    footer->addWidget(clearSaved);
    footer->addWidget(reset);
    bodyColumn->addLayout(footer);
    // All four slots have to be filled before the first applyLayout, which calls setVisible on
    // each entry without testing it for null.
    m_wideOnly[0] = addRow;
    m_wideOnly[1] = addFive;
    m_wideOnly[2] = introStrip;
    m_wideOnly[3] = clearSaved;

    connect(frame.back, &QToolButton::clicked, this, [this] { bulk_page::closePage(this); });
    connect(addRow, &QPushButton::clicked, this, [this] { holder().addItem(); });
    connect(addFive, &QPushButton::clicked, this, [this] { holder().addItems(); });
    connect(m_saveAll, &QPushButton::clicked, this, [this] { holder().saveAll(); });
    connect(clearSaved, &QPushButton::clicked, this, [this] { holder().clearSaved(); });
    connect(reset, &QPushButton::clicked, this, [this] { holder().reset(); });

    // From here on each published state reaches render. The applyLayout call that follows renders
    // once more with the compact flag set from the real width, as the counter text depends on it.
    HolderFollower::follow(m_root, bulkAddProvider, [this](const BulkAddState& s) { render(s); }, this);
    applyLayout();
    // The pick lists of the details panels: whatever the master lists hold (their holders load them).
    m_root.read(categoryListProvider);
    m_root.read(manufacturerListProvider);
}

// The flag has to be set before the deletes, because render returns early on it, and a publish
// caused by the dying grid would otherwise reach a grid that is half destroyed. The sheet may
// already be gone, in which case deleting null does nothing.
BulkAddScreen::~BulkAddScreen()
{
    // An open cell editor commits into its row as the grid goes, and the row then asks this page's
    // holder to publish: the grid and the sheet go while the page is still whole, and show nothing more.
    m_closing = true;
    delete m_sheet.data();
    delete m_grid;
}

PageWindow* BulkAddScreen::open(ProviderContainer& container, QWidget* opener)
{
    return PageWindow::open(new BulkAddScreen(container), QStringLiteral("Bulk Add Inventory"), opener);
}

// The holder is looked up on every call and not cached in a member.
BulkAddNotifier& BulkAddScreen::holder() const
{
    return m_root.read(bulkAddProvider);
}

void BulkAddScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Runs at the end of the constructor and on each resize. At 599 px the cards, the round button and
// the short counter are used, at 600 px the table and the wide-only widgets. It ends with a render
// because the counter is worded differently in the two layouts.
void BulkAddScreen::applyLayout()
{
    // Below 600 px the rows are cards; the choice follows every resize and changes no row.
    m_compact = width() < 600;
    for (QWidget* w : m_wideOnly)
        w->setVisible(!m_compact);
    m_table->setVisible(!m_compact);
    m_cards->setVisible(m_compact);
    m_addFab->setVisible(m_compact);
    // The sheet is the editor of the card layout, so it closes once the table, with its own cell
    // editors, takes over.
    if (m_sheet && !m_compact)
        m_sheet->close();
    render(holder().state());
}

BulkItemSheet* BulkAddScreen::sheet() const
{
    return m_sheet.data();
}

// A row outside the list is ignored. A sheet already open is closed first, so m_sheet refers to
// the newest one; being a QPointer, it turns null by itself when the sheet is deleted.
void BulkAddScreen::openSheet(int row)
{
    const BulkAddItems& items = holder().state().items;
    if (row < 0 || row >= int(items.size()))
        return;
    if (m_sheet)
        m_sheet->close();
    // The sheet's actions hold its row, not its place: a row above removed meanwhile moves it up.
    const BulkAddItemPtr item = items[size_t(row)];
    BulkItemSheet::Hooks hooks = bulkSheetHooks(m_root, [this] { holder().notifyItemChanged(); });
    hooks.customGst = [this, item] { openCustomGstFor(item); };
    hooks.search = [this, item] { openRowSearchFor(item, true); };
    m_sheet = new BulkItemSheet(bulkRowFields(item), {}, std::move(hooks), this);
}

// Safe to repeat with an unchanged state, which happens on every resize. Grid and cards both get
// the rows, even the hidden one, so a change of layout shows current data at once.
void BulkAddScreen::render(const BulkAddState& s)
{
    if (m_closing)
        return;
    m_grid->setItems(s.items);
    m_cards->cards().setItems(s.items);
    if (m_sheet) {
        // The sheet's row is recognised by its address, not by its id or contents. A row that
        // merely moved keeps its sheet, and one replaced by another object closes it.
        if (std::none_of(s.items.begin(), s.items.end(), [this](const BulkAddItemPtr& row) { return row.get() == m_sheet->rowObject(); }))
            m_sheet->close(); // its row went (removed, reset, a sign-out)
        else
            m_sheet->refresh();
    }
    m_saveAll->setEnabled(!s.isSaving);
    m_saveAll->setText(s.isSaving ? QString() : QStringLiteral("Save All"));
    m_saving->setVisible(s.isSaving);

    m_banner->setVisible(bool(s.statusMessage));
    if (s.statusMessage) {
        m_banner->setText(*s.statusMessage);
        m_banner->setStyleSheet(s.failedCount > 0
                                    ? QStringLiteral("background: " CSS_RED_100 "; color: " CSS_RED_800 "; border-radius: 6px; padding: 8px 12px;")
                                    : QStringLiteral("background: " CSS_GREEN_100 "; color: " CSS_GREEN_800 "; border-radius: 6px; padding: 8px 12px;"));
    }
    // The two counts are independent, and a row that is neither saved nor failed is in neither.
    // With 7 rows, 4 saved and 2 with an error, the wide layout reads "7 rows • 4 saved • 2
    // errors" and the compact one "7 rows".
    int saved = 0;
    int errors = 0;
    for (const BulkAddItemPtr& row : s.items) {
        saved += row->isSaved ? 1 : 0;
        errors += row->errorMessage ? 1 : 0;
    }
    m_counts->setText(m_compact ? QStringLiteral("%1 rows").arg(s.items.size())
                                : QStringLiteral("%1 rows • %2 saved • %3 errors").arg(s.items.size()).arg(saved).arg(errors));

    // Render also runs for resizes and cell edits while the same message still stands, so the call
    // gets m_lastMessage, which lives on between renders, beside the current one.
    bulk_page::snackNewFailure(this, s.statusMessage, s.failedCount, m_lastMessage, SnackColors::darkRed);
}

// Compares the pointers, so two rows with equal contents are not mixed up. The place counts from
// 0: the third row gives 2.
std::optional<int> BulkAddScreen::placeOf(const BulkAddItemPtr& item) const
{
    const BulkAddItems& items = holder().state().items;
    const auto at = std::find(items.begin(), items.end(), item);
    return at == items.end() ? std::nullopt : std::optional<int>(int(at - items.begin()));
}

void BulkAddScreen::openCustomGst(int row)
{
    const BulkAddItems& items = holder().state().items;
    if (row >= 0 && row < int(items.size()))
        openCustomGstFor(items[size_t(row)]);
}

// The answer may come long after the question, so the row is tested again when the rate arrives
// and not when the dialog opens. The rate is written straight into the row, and without the
// notification that follows nothing on the page would show it.
void BulkAddScreen::openCustomGstFor(BulkAddItemPtr item)
{
    bulk_page::askCustomGst(m_root, this, m_compact, [this, item](double rate) {
        if (rowLocked(*item) || !placeOf(item))
            return; // being sent, or removed meanwhile
        item->gstPercent = rate;
        holder().notifyItemChanged();
    });
}

void BulkAddScreen::openRowSearch(int row, bool fromSheet)
{
    const BulkAddItems& items = holder().state().items;
    if (row >= 0 && row < int(items.size()))
        openRowSearchFor(items[size_t(row)], fromSheet);
}

// The place found here serves only the texts, counted from 1: the row at index 2 is titled "Row
// #3". Where the pick goes is worked out afresh when it is made.
void BulkAddScreen::openRowSearchFor(BulkAddItemPtr item, bool fromSheet)
{
    const int row = placeOf(item).value_or(0);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("bulkRowSearchDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(fromSheet ? QStringLiteral("Search & Auto-fill Medicine")
                                     : QStringLiteral("Search Medicine for Row #%1").arg(row + 1));
    dialog->setFixedWidth(650);
    auto* column = new QVBoxLayout(dialog);
    // The dialog owns this feed, and accepting it leads to its deletion. That deletion is deferred
    // to the event loop, so the callback can still finish its work after accept.
    auto* feed = new BulkMasterSearch(
        localSources(m_root),
        [this, dialog, item, fromSheet](const MasterDrugSearchResult& hit) {
            dialog->accept();
            // Into the row it was opened for, wherever it is now; a row removed meanwhile takes nothing
            // (the hit goes to an empty row or a new one; the sheet's row, gone, takes nothing at all).
            const std::optional<int> place = placeOf(item);
            // The sheet's search fills its own row or nothing, with an empty text as the result.
            // The grid's search passes the place on even when there is none, and the holder then
            // chooses a row.
            if (fromSheet)
                return place ? holder().fillRowFromSheet(hit, *place) : QString();
            return holder().addOrMapDrug(hit, place);
        },
        dialog);
    column->addWidget(new MasterSearchCard(
        *feed, bulkSearchLook(fromSheet ? QString() : QStringLiteral("Type medicine or salt name for Row #%1...").arg(row + 1)),
        dialog));
    // Opens without blocking, so this method returns at once and the rows can change before a hit
    // is picked.
    dialog->open();
}

} // namespace kelvora
