/*
 * Builds the page that edits existing medicines a page at a time. Edits go straight into the
 * holder's row objects, and the published state returns through render, which sets the grid, the
 * cards, the sheet, the counters and each button's enabled state. Searching and turning the page
 * replace the loaded rows, so both pass through checkUnsavedAndProceed, which asks first if any
 * row is modified. A save can replace row objects, so the open sheet is tied to its record by id.
 * The first load is queued, to start after the constructor has returned.
 */
#include "features/inventory/screens/bulk_edit_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "core/widgets/snack_bar.h"
#include "features/inventory/providers/bulk_edit_provider.h"
#include "features/inventory/widgets/bulk_edit_grid.h"
#include "features/inventory/widgets/bulk_item_sheet.h"
#include "features/inventory/widgets/bulk_page_parts.h"
#include "features/inventory/widgets/bulk_row_cards.h"
#include "features/master_data/providers/master_list_provider.h"
#include "providers/gst_rates_provider.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_window.h"
#include "widgets/resizable_table.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

// The values double as indexes into the stacked widget, so they must match the order in which the
// constructor inserts the pages.
enum BodyPage { LoadingPage, EmptyPage, RowsPage };

// An outlined button for the coloured bar. It brings its own faded disabled look, as white text
// and a white border are what it has to dim.
QPushButton* barButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(32);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: 1px solid rgba(255,255,255,0.6); "
                                    "border-radius: 6px; padding: 0 12px; font-weight: 600; } "
                                    "QPushButton:disabled { color: rgba(255,255,255,0.5); border-color: rgba(255,255,255,0.3); }"));
    return b;
}

// The counterpart for the white area below the bar. The paging buttons are often disabled, at the
// first and the last page and during loads, hence the disabled rules.
QPushButton* pageButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(32);
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY_DARK "; border: 1px solid " CSS_TEAL_200 "; border-radius: 6px; "
                                    "padding: 0 12px; font-weight: 600; }")
                     + AppTheme::disabledUnfilledButtonRules());
    return b;
}


} // namespace

// The order at the end matters: m_lastMessage is set first, then the follower is attached, then
// the layout is applied, since the last two can lead to a render that reads the message.
BulkEditScreen::BulkEditScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_root(container.root()), m_columns(new ResizableTableController(bulkEditColumns(), this))
{
    const bulk_page::Frame frame =
        bulk_page::makeFrame(this, QStringLiteral("bulkEdit"), QStringLiteral("Bulk Edit Inventory"), bulk_page::tealBar());
    QHBoxLayout* barRow = frame.barRow;
    QWidget* bar = barRow->parentWidget();
    m_reset = barButton(QStringLiteral("Reset"), QStringLiteral("bulkEditReset"), bar);
    // Starts without a label. Render writes it with the number of modified rows, and applyLayout
    // takes an empty label as the sign that nothing has been rendered yet.
    m_save = barButton(QString(), QStringLiteral("bulkEditSave"), bar);
    // Replaces the outlined style set by barButton, so that saving stands out from Reset as a
    // filled button.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY_DARK "; border: none; border-radius: 6px; "
                                         "padding: 0 14px; font-weight: 700; }")
                          + AppTheme::disabledButtonRules());
    // Unlike a mark that takes the label's place, this one sits at the left edge, 10 px in,
    // because the label with its count stays visible during a save.
    m_saving = new BusyMark(m_save, 16, AppColors::primary, BusyMark::Shape::Arc);
    auto* savingRow = new QHBoxLayout(m_save);
    savingRow->setContentsMargins(10, 0, 0, 0);
    savingRow->addWidget(m_saving, 0, Qt::AlignLeft | Qt::AlignVCenter);
    savingRow->addStretch();
    m_saving->hide();
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    barRow->addWidget(m_reset);
    barRow->addWidget(m_save);

    auto* content = new QWidget(this);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 12, 16, 8);
    contentColumn->setSpacing(10);
    frame.column->addWidget(content, 1);

    // Search and counter.
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("bulkEditSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search medicines..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(34);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 0 10px; }"));
    m_counter = new QLabel(content);
    m_counter->setObjectName(QStringLiteral("bulkEditCounter"));
    m_counter->setStyleSheet(QStringLiteral("color: " CSS_GREY_600 ";"));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_counter);
    contentColumn->addLayout(searchRow);

    m_banner = new QLabel(content);
    m_banner->setObjectName(QStringLiteral("bulkEditBanner"));
    m_banner->setWordWrap(true);
    m_banner->hide();
    contentColumn->addWidget(m_banner);

    // The body: a spinner while the first rows come, the empty text, or the table.
    m_body = new QStackedWidget(content);
    auto* loading = new QWidget(m_body);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new BusyMark(loading, 32), 0, Qt::AlignCenter);
    auto* empty = new QLabel(QStringLiteral("No medicines found."), m_body);
    empty->setObjectName(QStringLiteral("bulkEditEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_header = new ResizableTableHeader(*m_columns);
    // Shifts the header's first column by the width of the status area, so that the titles stand
    // over the cells they belong to.
    m_header->setLeadingWidth(bulk_edit_grid::kStatusWidth);
    BulkEditGridModel::Hooks hooks;
    hooks.changed = [this] { holder().notifyItemChanged(); };
    hooks.gstRates = [this] { return m_root.read(gstRatesProvider).state(); };
    // The index refers to the grid's own list, so the row is taken from there and passed on as an
    // object. The dialog then does not depend on a position that may shift.
    hooks.customGst = [this](int item) { openCustomGst(m_grid->rows().items()[size_t(item)]); };
    m_grid = new BulkEditGrid(std::move(hooks), [this](BulkEditItemPtr item) {
        const BulkEditItem* r = item.get();
        // This callback is created inside the very expression that gives m_grid its value, and the
        // destructor sets the pointer back to null, so it is tested before use.
        auto* details = bulk_page::detailsPanel(m_root, bulkRowFields(item), true, [this, r] {
            if (m_grid)
                m_grid->rows().noteItemChanged(r);
        });
        details->setObjectName(QStringLiteral("bulkEditDetails"));
        return details;
    });
    m_grid->setColumns(m_columns);
    QScrollArea* sideways = bulk_page::sidewaysTable(m_columns, m_header, m_grid, bulk_edit_grid::ColumnCount,
                                                     QStringLiteral("bulkEditTable"), m_body);
    m_table = sideways;
    // Below 600 px the rows are cards instead of the table; a card opens its row's sheet.
    auto* rowsPage = new QWidget(m_body);
    auto* rowsColumn = new QVBoxLayout(rowsPage);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->addWidget(sideways, 1);
    m_cards = new BulkCardList(false, rowsPage);
    m_cards->setObjectName(QStringLiteral("bulkEditCards"));
    m_cards->setViewportBottomMargin(80);
    rowsColumn->addWidget(m_cards, 1);
    // Only a click on the card itself counts, as these cards are made without a bin. The index
    // goes on unchecked because openSheet tests the range.
    connect(m_cards, &CardListView::cardClicked, this, [this](int row, int part) {
        if (part == CardListView::cardPart)
            openSheet(row);
    });
    // The inserts have to run in this order, 0, 1, 2. An index beyond the end would only append,
    // and the enum values would then point to the wrong pages.
    m_body->insertWidget(LoadingPage, loading);
    m_body->insertWidget(EmptyPage, empty);
    m_body->insertWidget(RowsPage, rowsPage);
    contentColumn->addWidget(m_body, 1);

    // Paging.
    auto* footer = new QHBoxLayout;
    m_prev = pageButton(QStringLiteral("← Prev"), QStringLiteral("bulkEditPrev"), content);
    m_pageText = new QLabel(content);
    m_pageText->setObjectName(QStringLiteral("bulkEditPage"));
    m_next = pageButton(QStringLiteral("Next →"), QStringLiteral("bulkEditNext"), content);
    footer->addStretch();
    footer->addWidget(m_prev);
    footer->addWidget(m_pageText);
    footer->addWidget(m_next);
    footer->addStretch();
    contentColumn->addLayout(footer);

    // Each keystroke starts the single-shot timer again, so a search begins only after a pause of
    // kSearchDelayMs: typing "abc" quickly loads once, with "abc". The signal used fires for the
    // user's edits and not for text set from code.
    m_searchTimer = new Timer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(std::chrono::milliseconds(kSearchDelayMs));
    connect(m_search, &QLineEdit::textEdited, m_searchTimer, [this] { m_searchTimer->start(); });
    // The text is copied when the timer fires, so a question about unsaved rows that stays open
    // for a while still leads to the search it was asked for. A new search starts from page 1, as
    // the old page number means nothing in another result.
    connect(m_searchTimer, &Timer::timeout, this, [this] {
        const QString text = m_search->text();
        checkUnsavedAndProceed([this, text] { holder().loadMedicines(1, text); });
    });
    connect(frame.back, &QToolButton::clicked, this, [this] { bulk_page::closePage(this); });
    // Reset and Save are not guarded: the first is meant to drop the edits and the second keeps
    // them. Turning the page replaces the rows, so it asks first.
    connect(m_reset, &QPushButton::clicked, this, [this] { holder().resetChanges(); });
    connect(m_save, &QPushButton::clicked, this, [this] { holder().saveAllChanges(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { checkUnsavedAndProceed([this] { holder().prevPage(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { checkUnsavedAndProceed([this] { holder().nextPage(); }); });

    // The holder outlives the page and may still carry the message of an earlier visit. Taking it
    // over before the first render keeps that old failure from passing for a new one.
    m_lastMessage = holder().state().statusMessage;
    HolderFollower::follow(m_root, bulkEditProvider, [this](const BulkEditState& s) { render(s); }, this);
    applyLayout();
    // The pick lists of the details panels: whatever the master lists hold (their holders load them).
    m_root.read(categoryListProvider);
    m_root.read(manufacturerListProvider);
    // The first page once the page shows, with the search the holder kept.
    QMetaObject::invokeMethod(this, [this] { holder().loadMedicines(); }, Qt::QueuedConnection);
}

// The flag is set before the deletes so that render ignores whatever the closing editors publish.
// The sheet goes first, then the grid, and the pointer is cleared for callbacks that test it.
BulkEditScreen::~BulkEditScreen()
{
    // An open cell editor commits into its row as the grid goes, and the row then asks the holder to
    // publish: the grid goes while the page is still whole, and shows nothing more.
    m_closing = true;
    delete m_sheet.data();
    delete m_grid;
    m_grid = nullptr;
}

PageWindow* BulkEditScreen::open(ProviderContainer& container, QWidget* opener)
{
    auto* screen = new BulkEditScreen(container);
    PageWindow* page = PageWindow::open(screen, QStringLiteral("Bulk Edit Inventory"), opener);
    // Closing runs no guard: edits not saved stay in the holder until the next load.
    return page;
}

BulkEditNotifier& BulkEditScreen::holder() const
{
    return m_root.read(bulkEditProvider);
}

// With no modified row the action runs at once, within this call. Otherwise it is moved into the
// confirmation, so callers must not count on it having run on return. With 3 modified rows the
// question reads "You have 3 unsaved items."
void BulkEditScreen::checkUnsavedAndProceed(std::function<void()> action)
{
    const int dirty = holder().state().dirtyCount();
    if (dirty == 0) {
        action();
        return;
    }
    ConfirmText text;
    text.title = QStringLiteral("Unsaved Changes");
    text.message = QStringLiteral("You have %1 unsaved items. If you proceed, these changes will be lost.").arg(dirty);
    text.confirmLabel = QStringLiteral("Proceed");
    text.confirmStyle = QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; border: none; border-radius: 6px; padding: 6px 16px; }");
    text.objectName = QStringLiteral("bulkEditUnsaved");
    ConfirmDialog::launch(text, std::move(action), this);
}

void BulkEditScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Visibility is set on every resize, but the costlier render runs only when the layout changes or
// the save label is still empty. Going from 900 to 700 px renders nothing, while going from 650 to
// 599 px does, because the save label gets its short form.
void BulkEditScreen::applyLayout()
{
    // Below 600 px the rows are cards; the choice follows every resize and changes no row.
    const bool compact = width() < kCompactBelow;
    m_table->setVisible(!compact);
    m_cards->setVisible(compact);
    if (m_sheet && !compact)
        m_sheet->close();
    if (compact == m_compact && m_save->text().size() > 0)
        return;
    m_compact = compact;
    render(holder().state());
}

BulkItemSheet* BulkEditScreen::sheet() const
{
    return m_sheet.data();
}

// An index outside the current rows is ignored, and an open sheet is closed before the new one is
// made, so there is one at a time.
void BulkEditScreen::openSheet(int row)
{
    const BulkEditItems& items = holder().state().items;
    if (row < 0 || row >= int(items.size()))
        return;
    if (m_sheet)
        m_sheet->close();
    const BulkEditItemPtr item = items[size_t(row)];
    BulkItemSheet::Hooks hooks = bulkSheetHooks(m_root, [this] { holder().notifyItemChanged(); });
    // Holds the id and not the row, because a save can put a new object in its place while the
    // sheet is open. The row is looked up when the button is used, and if it is no longer loaded
    // nothing opens.
    hooks.customGst = [this, id = item->id] {
        const BulkEditItems& rows = holder().state().items;
        const auto row = std::find_if(rows.begin(), rows.end(), [&id](const BulkEditItemPtr& r) { return r->id == id; });
        if (row != rows.end())
            openCustomGst(*row);
    };
    BulkItemSheet::Look look;
    look.title = QStringLiteral("Edit Medicine");
    look.search = false;
    look.fullHeight = true;
    look.expiryFromDigits = true;
    // Render compares this id with the loaded rows as soon as m_sheet is set, so it has to be
    // stored before the sheet is created.
    m_sheetId = item->id;
    m_sheet = new BulkItemSheet(bulkRowFields(item), look, std::move(hooks), this);
}

// Takes everything from the state passed in and the compact flag, so it can run again at any time
// with the same result. Both the grid and the cards get the rows, whichever of them is visible.
void BulkEditScreen::render(const BulkEditState& s)
{
    if (m_closing)
        return;
    m_grid->setItems(s.items);
    m_cards->cards().setItems(s.items);
    if (m_sheet) {
        // The sheet follows its record: a save hands over a new row object of it; another page closes it.
        const auto same = std::find_if(s.items.begin(), s.items.end(), [this](const BulkEditItemPtr& r) { return r->id == m_sheetId; });
        // No row with the id closes the sheet. The same record in a new object rebinds it, since
        // the old fields would write into a row no longer in the list. The same object only needs
        // its values shown again.
        if (same == s.items.end())
            m_sheet->close();
        else if (same->get() != m_sheet->rowObject())
            m_sheet->setRow(bulkRowFields(*same));
        else
            m_sheet->refresh();
    }
    // Counted once for the label, the button and the counter, so they agree. With 3 modified rows
    // the label is "Save Changes (3)", or "Save (3)" in the compact layout.
    const int dirty = s.dirtyCount();
    m_save->setText(QStringLiteral("%1 (%2)").arg(m_compact ? QStringLiteral("Save") : QStringLiteral("Save Changes")).arg(dirty));
    m_save->setEnabled(!s.isSaving && dirty > 0);
    m_saving->setVisible(s.isSaving);
    m_reset->setEnabled(!s.isSaving && !s.isLoading);
    m_counter->setText(QStringLiteral("%1 of %2 items loaded · %3 modified").arg(s.items.size()).arg(s.totalItems).arg(dirty));

    // An empty message counts as none, so no blank coloured strip appears.
    const bool banner = s.statusMessage && !s.statusMessage->isEmpty();
    m_banner->setVisible(banner);
    if (banner) {
        m_banner->setText(*s.statusMessage);
        m_banner->setStyleSheet(s.failedCount > 0 ? QStringLiteral("background: " CSS_RED_50 "; color: " CSS_ERROR "; padding: 8px 12px;")
                                                  : QStringLiteral("background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY_DARK "; padding: 8px 12px;"));
    }
    // The spinner shows only while there are no rows at all. When another page loads over rows
    // still in the state, those stay visible until they are replaced.
    m_body->setCurrentIndex(s.items.empty() ? (s.isLoading ? LoadingPage : EmptyPage) : RowsPage);

    // Both buttons are off during a load, so a second page turn cannot start from a page number
    // about to change. An empty result with 0 total pages on page 1 disables both and still reads
    // "Page 1 of 1".
    m_prev->setEnabled(s.currentPage >= 2 && !s.isLoading);
    m_next->setEnabled(s.currentPage < s.totalPages && !s.isLoading);
    m_pageText->setText(QStringLiteral("Page %1 of %2").arg(s.currentPage).arg(std::max(1, s.totalPages)));

    bulk_page::snackNewFailure(this, s.statusMessage, s.failedCount, m_lastMessage, AppColors::error);
}

// A null row is ignored. The rate is written directly into the row object, which tells nobody by
// itself, so the notification is what brings the new value and the modified count to the page.
void BulkEditScreen::openCustomGst(BulkEditItemPtr row)
{
    if (!row)
        return;
    bulk_page::askCustomGst(m_root, this, m_compact, [this, row](double rate) {
        row->gstPercent = rate;
        holder().notifyItemChanged();
    });
}

} // namespace kelvora
