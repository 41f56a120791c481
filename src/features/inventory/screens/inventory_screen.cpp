/*
 * Builds the inventory page and keeps it in step with the state held by inventoryProvider. The
 * constructor makes the widgets, wires their signals to calls on that holder and, at its end,
 * starts the follower whose callback is render(). A list action such as a filter, page or
 * selection change goes to the holder, and render() writes the resulting state back into the
 * widgets. The holder is looked up in the scope at the moment of use, because a hard refresh
 * replaces it. Deleting and the billing switch are coroutines that check after waiting whether the
 * screen still exists before touching its members.
 */
#include "features/inventory/screens/inventory_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/inventory/providers/inventory_provider.h"
#include "features/inventory/screens/bulk_add_screen.h"
#include "features/inventory/screens/bulk_edit_screen.h"
#include "features/inventory/screens/medicine_form_screen.h"
#include "features/inventory/screens/stock_adjustment_screen.h"
#include "features/inventory/widgets/advanced_filters_dialog.h"
#include "features/inventory/widgets/inventory_alerts_drawer.h"
#include "features/inventory/widgets/medicine_cards.h"
#include "features/inventory/widgets/medicine_price_history_dialog.h"
#include "services/database_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/progress_dialog.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Shared by the selection bar's delete button and both delete questions, so they look alike. The
// CSS_ names have to be string literal macros, because they are joined to the neighbouring text at
// compile time.
const QString kRedButton = QStringLiteral(
    "QPushButton { background: " CSS_ERROR "; color: white; border: none; border-radius: 8px; padding: 8px 16px;"
    " font-weight: 600; } QPushButton:hover { background: " CSS_RED_600 "; }");

// One quick filter. `filter` is the key: it is passed to setFilter(), compared with activeFilter
// and appended to the chip's object name, so it must be spelt as the holder spells it, while
// `label` is only shown. `background` and `text` colour the idle chip; `selected` is the
// background of the active one, whose text is white.
struct ChipSpec {
    const char* label;
    const char* filter;
    const char* background;
    const char* selected;
    const char* text;
};
// The order matters: a row's index is also its index in m_chips and its case number in
// chipCount(). Moving or inserting a row means renumbering that switch, or a chip shows another
// filter's count.
const ChipSpec kChips[] = {
    {"All", "All", CSS_WHITE, CSS_PRIMARY, CSS_TEXT_SECONDARY},
    {"Low Stock", "LowStock", CSS_AMBER_100, CSS_WARNING, CSS_AMBER_800},
    {"0 Stock", "ZeroStock", CSS_RED_100, CSS_ERROR, CSS_RED_800},
    {"Expiring", "ExpiringSoon", CSS_AMBER_100, CSS_WARNING, CSS_AMBER_800},
    {"Expired", "Expired", CSS_RED_100, CSS_ERROR, CSS_RED_800},
    {"Non Expired", "NonExpired", CSS_EMERALD_100, CSS_SUCCESS, CSS_EMERALD_800},
};

// Picks the count for the row of kChips with index `chip`. The default case serves the last row,
// "Non Expired", which is derived: 338 medicines of which 12 are expired give 326.
qint64 chipCount(const DashboardStatsDto& s, int chip)
{
    switch (chip) {
    case 0: return s.totalMedicines;
    case 1: return s.lowStockCount;
    case 2: return s.zeroStockCount;
    case 3: return s.expiringSoonCount;
    case 4: return s.expiredCount;
    default: return s.totalMedicines - s.expiredCount;
    }
}

QString chipStyle(const ChipSpec& c, bool selected)
{
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600; border: none;"
                              " border-radius: 12px; padding: 6px 14px; font-size: 13px; }")
            .arg(QLatin1String(c.selected));
    return QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 500; border: 1px solid " CSS_BORDER ";"
                          " border-radius: 12px; padding: 6px 14px; font-size: 13px; }")
        .arg(QLatin1String(c.background), QLatin1String(c.text));
}

// A coloured pill of the header band.
QPushButton* actionButton(const char* icon, const QString& label, const char* colour, QWidget* parent)
{
    auto* button = new QPushButton(literalText(label), parent);
    // A null `icon` gives a button with text only.
    if (icon)
        button->setIcon(shellIcon(QString::fromLatin1(icon), AppColors::white, 16));
    button->setCursor(Qt::PointingHandCursor);
    // The disabled rules are appended after arg() has run, so placeholders are looked for only in
    // the sheet written here.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 8px; padding: 7px 12px; font-weight: 600; }")
                              .arg(QLatin1String(colour))
                          + AppTheme::disabledButtonRules());
    return button;
}

// The radius of 19 is half the fixed side of 38, which makes the button a circle; change one and
// the other must follow.
QToolButton* roundButton(const char* icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(shellIcon(QString::fromLatin1(icon), AppColors::white, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setFixedSize(38, 38);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,0.18); border: none;"
                                         " border-radius: 19px; } QToolButton:hover { background: rgba(255,255,255,0.3); }"));
    return button;
}

// A counter card: the count in bold above its label.
QWidget* statsCard(const QString& label, const char* background, const char* countColour, const char* labelColour,
                   QLabel*& count, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("statsCard"));
    // The rule is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would also give the two labels inside the card its background and rounding.
    card->setStyleSheet(QStringLiteral("QFrame#statsCard { background: %1; border-radius: 10px; }")
                            .arg(QLatin1String(background)));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 20));
    card->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    // Handed back through the reference parameter so that the caller can update the number later.
    // The card stays the label's parent and deletes it.
    count = new QLabel(QStringLiteral("0"), card);
    count->setAlignment(Qt::AlignCenter);
    count->setFont(interFont(18, QFont::Bold));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(countColour)));
    auto* name = new QLabel(label, card);
    name->setAlignment(Qt::AlignCenter);
    name->setFont(interFont(11, QFont::Medium));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(labelColour)));
    column->addWidget(count);
    column->addWidget(name);
    return card;
}

QLabel* centredText(const QString& text, const char* colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(QLatin1String(colour)));
    return label;
}

// An item counts once however many of the three flags it has, so one that is both low and expired
// adds 1 to the alerts badge, not 2.
bool needsAttention(const MedicineListItemDto& m)
{
    return m.isLowStock || m.isExpiringSoon || m.isExpired;
}

} // namespace

InventoryScreen::InventoryScreen(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_searchTimer(new Timer(this))
{
    setObjectName(QStringLiteral("inventoryScreen"));
    // A QWidget subclass doesn't paint a style sheet background by itself; without this attribute
    // the page colour set below would not appear.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#inventoryScreen { background: " CSS_PAGE_BACKGROUND "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header band: title and actions, then the search row.
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("inventoryHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#inventoryHeader { background: " CSS_PRIMARY "; }"));
    auto* band = new QVBoxLayout(header);
    band->setContentsMargins(20, 14, 20, 14);
    band->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* icon = new QLabel(header);
    icon->setPixmap(shellIconPixmap(QStringLiteral("inventory"), AppColors::white, 24));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(44, 44);
    icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 12px;"));
    top->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Inventory"), header);
    title->setFont(interFont(20, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(QStringLiteral("inventorySubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    top->addLayout(titles, 1);

    m_refresh = roundButton("refresh", QStringLiteral("Hard Refresh"), header);
    m_refresh->setObjectName(QStringLiteral("inventoryHardRefresh"));
    m_refreshBusy = new BusyMark(m_refresh, 18, AppColors::white, BusyMark::Shape::Arc);
    // Centres the 18 px mark in the 38 px button: (38 - 18) / 2 = 10.
    m_refreshBusy->move(10, 10);
    m_refreshBusy->hide();
    m_alerts = roundButton("bell", QStringLiteral("Inventory Alerts"), header);
    m_alerts->setObjectName(QStringLiteral("inventoryAlerts"));
    // A child of the bell button that sits in no layout, so render() has to size and place it by
    // hand whenever its number changes.
    m_alertsBadge = new QLabel(m_alerts);
    m_alertsBadge->setObjectName(QStringLiteral("inventoryAlertsBadge"));
    m_alertsBadge->setAlignment(Qt::AlignCenter);
    m_alertsBadge->setStyleSheet(QStringLiteral("background: " CSS_ERROR "; color: white; border-radius: 8px;"
                                                " font-size: 10px; font-weight: 700; padding: 0 4px;"));
    m_alertsBadge->hide();
    auto* adjust = actionButton("swap", QStringLiteral("Adjust"), "rgba(255,255,255,0.18)", header);
    adjust->setObjectName(QStringLiteral("inventoryAdjust"));
    auto* bulkEdit = actionButton("edit", QStringLiteral("Bulk Edit"), CSS_AMBER_600, header);
    bulkEdit->setObjectName(QStringLiteral("inventoryBulkEdit"));
    auto* bulkAdd = actionButton("playlistAdd", QStringLiteral("Bulk Add"), CSS_GREEN_600, header);
    bulkAdd->setObjectName(QStringLiteral("inventoryBulkAdd"));
    auto* add = actionButton("add", QStringLiteral("Add"), CSS_BLUE_600, header);
    add->setObjectName(QStringLiteral("inventoryAdd"));
    for (QWidget* w : {static_cast<QWidget*>(m_refresh), static_cast<QWidget*>(m_alerts), static_cast<QWidget*>(adjust),
                       static_cast<QWidget*>(bulkEdit), static_cast<QWidget*>(bulkAdd), static_cast<QWidget*>(add)})
        top->addWidget(w);
    band->addLayout(top);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by name, generic, manufacturer..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 18), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 10px;"
                                           " padding: 0 10px; font-size: 14px; color: " CSS_TEXT "; }"));
    m_filters = new QToolButton(header);
    m_filters->setObjectName(QStringLiteral("inventoryFilters"));
    m_filters->setToolTip(QStringLiteral("Inventory Filters"));
    m_filters->setIcon(shellIcon(QStringLiteral("tune"), AppColors::white, 20));
    m_filters->setIconSize(QSize(20, 20));
    m_filters->setFixedSize(40, 40);
    m_filters->setCursor(Qt::PointingHandCursor);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_filters);
    band->addLayout(searchRow);
    column->addWidget(header);

    // Quick filters and the schedule, in one row that scrolls sideways.
    auto* chipsArea = new QScrollArea(this);
    chipsArea->setFrameShape(QFrame::NoFrame);
    // In a wide window the row grows to the viewport and the stretch at its end takes the spare
    // width. In a narrow one the row keeps its minimum width and the horizontal scroll bar
    // appears.
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsArea->setFixedHeight(56);
    chipsArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* chipsRow = new QWidget;
    chipsRow->setObjectName(QStringLiteral("inventoryChips"));
    chipsRow->setStyleSheet(QStringLiteral("QWidget#inventoryChips { background: transparent; }"));
    auto* chips = new QHBoxLayout(chipsRow);
    chips->setContentsMargins(16, 10, 16, 6);
    chips->setSpacing(8);
    for (const ChipSpec& spec : kChips) {
        auto* chip = new QPushButton(chipsRow);
        chip->setObjectName(QStringLiteral("inventoryChip") + QLatin1String(spec.filter));
        chip->setCursor(Qt::PointingHandCursor);
        chips->addWidget(chip);
        m_chips << chip;
        // Each handler captures its own copy of the key and looks the holder up when clicked, so
        // the chips keep working after a hard refresh has replaced the holder.
        const QString filter = QString::fromLatin1(spec.filter);
        connect(chip, &QPushButton::clicked, this, [this, filter] { m_scope.read(inventoryProvider).setFilter(filter); });
    }
    chips->addSpacing(8);
    m_schedule = new QComboBox(chipsRow);
    m_schedule->setObjectName(QStringLiteral("inventorySchedule"));
    m_schedule->setStyleSheet(QStringLiteral("QComboBox { background: " CSS_BLUE_100 "; color: " CSS_BLUE_800 "; border: none;"
                                             " border-radius: 12px; padding: 6px 12px; font-weight: 600; }") +
                              QString::fromLatin1(kComboArrowRules));
    // The value is stored as text and as data, because render() later rewrites the text with a
    // count. Lookups and setSchedule() use the data, which stays bare. The order must match
    // scheduleCounts in render().
    for (const char* value : {"All Schedules", "General", "H", "H1", "X"})
        m_schedule->addItem(QString::fromLatin1(value), QString::fromLatin1(value));
    m_schedule->setSizeAdjustPolicy(QComboBox::AdjustToContents); // the counts come later: "General (338)"
    chips->addWidget(m_schedule);
    chips->addStretch(1);
    chipsArea->setWidget(chipsRow);
    column->addWidget(chipsArea);

    // The counters.
    auto* stats = new QHBoxLayout;
    stats->setContentsMargins(16, 4, 16, 8);
    stats->setSpacing(10);
    struct StatSpec {
        const char* label;
        const char* background;
        const char* count;
        const char* text;
    };
    // The order must match the counts array in render(), which fills m_statCounts by index.
    const StatSpec statSpecs[] = {{"Total", CSS_WHITE, CSS_PRIMARY, CSS_TEXT_SECONDARY},
                                  {"Low Stock", CSS_AMBER_100, CSS_AMBER_800, CSS_AMBER_800},
                                  {"Expiring", CSS_AMBER_100, CSS_AMBER_800, CSS_AMBER_800},
                                  {"Expired", CSS_RED_100, CSS_RED_800, CSS_RED_800}};
    for (const StatSpec& s : statSpecs) {
        QLabel* count = nullptr;
        stats->addWidget(statsCard(QString::fromLatin1(s.label), s.background, s.count, s.text, count, this), 1);
        // Spaces are dropped to make a single word, so "Low Stock" becomes
        // "inventoryStatLowStock".
        count->setObjectName(QStringLiteral("inventoryStat") + QString::fromLatin1(s.label).remove(QLatin1Char(' ')));
        m_statCounts << count;
    }
    column->addLayout(stats);

    // The list area in its states: loading, the failure, or the list (or its empty text).
    m_body = new LoadStateStack(QStringLiteral("inventory"), this);
    auto* content = new QWidget(m_body);
    // Two levels of switching: m_body chooses between loading, failure and content, and this inner
    // layout chooses between the empty text and the list once there is content to show.
    m_listStates = new QStackedLayout(content);
    m_empty = centredText(QStringLiteral("No medicines found."), CSS_TEXT_GREY, content);
    m_empty->setObjectName(QStringLiteral("inventoryEmpty"));
    m_listArea = new QWidget(content);
    auto* listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_model = new MedicineListModel(this);
    m_list = new MedicineListView(m_model, m_listArea);
    m_list->delegate()->setWithHistory(true);
    listColumn->addWidget(m_list);
    m_listStates->addWidget(m_empty);
    m_listStates->addWidget(m_listArea);
    m_body->setContent(content);
    column->addWidget(m_body, 1);

    // The pager.
    auto* pager = new QFrame(this);
    pager->setObjectName(QStringLiteral("inventoryPager"));
    pager->setStyleSheet(QStringLiteral("QFrame#inventoryPager { background: white; border-top: 1px solid " CSS_BORDER "; }"));
    auto* pagerRow = new QHBoxLayout(pager);
    pagerRow->setContentsMargins(16, 8, 16, 8);
    pagerRow->addWidget(new QLabel(QStringLiteral("Show:"), pager));
    m_pageSize = new QComboBox(pager);
    m_pageSize->setObjectName(QStringLiteral("inventoryPageSize"));
    for (int size : {20, 25, 50, 100, 500})
        m_pageSize->addItem(QString::number(size), size);
    // "All" is passed to setPageSize() as 0, and a state whose page size is 0 selects this entry
    // again in render().
    m_pageSize->addItem(QStringLiteral("All"), 0);
    pagerRow->addWidget(m_pageSize);
    pagerRow->addWidget(new QLabel(QStringLiteral("per page"), pager));
    pagerRow->addStretch(1);
    m_prev = new QPushButton(QStringLiteral("Prev"), pager);
    m_prev->setObjectName(QStringLiteral("inventoryPrev"));
    m_pageText = new QLabel(pager);
    m_pageText->setObjectName(QStringLiteral("inventoryPageText"));
    m_next = new QPushButton(QStringLiteral("Next"), pager);
    m_next->setObjectName(QStringLiteral("inventoryNext"));
    pagerRow->addWidget(m_prev);
    pagerRow->addWidget(m_pageText);
    pagerRow->addWidget(m_next);
    column->addWidget(pager);

    // The selection bar, laid over the foot of the list.
    m_selectionBar = new QFrame(m_listArea);
    m_selectionBar->setObjectName(QStringLiteral("inventorySelectionBar"));
    m_selectionBar->setStyleSheet(QStringLiteral("QFrame#inventorySelectionBar { background: white;"
                                                 " border: 1px solid " CSS_BORDER "; border-radius: 12px; }"));
    auto* bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(16, 8, 12, 8);
    m_selectedCount = new QLabel(m_selectionBar);
    m_selectedCount->setObjectName(QStringLiteral("inventorySelectedCount"));
    m_selectedCount->setStyleSheet(QStringLiteral("font-weight: 600; color: " CSS_TEXT "; border: none;"));
    bar->addWidget(m_selectedCount, 1);
    auto* selectAll = new QPushButton(QStringLiteral("Select All"), m_selectionBar);
    selectAll->setObjectName(QStringLiteral("inventorySelectAll"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_selectionBar);
    cancel->setObjectName(QStringLiteral("inventorySelectionCancel"));
    m_bulkDelete = new QPushButton(m_selectionBar);
    m_bulkDelete->setObjectName(QStringLiteral("inventoryBulkDelete"));
    m_bulkDelete->setIcon(shellIcon(QStringLiteral("delete"), AppColors::white, 16));
    m_bulkDelete->setStyleSheet(kRedButton);
    bar->addWidget(selectAll);
    bar->addWidget(cancel);
    bar->addWidget(m_bulkDelete);
    // The bar is in no layout, since it lies over the list instead of taking room from it.
    // placeOverlays() gives it its geometry when render() shows it.
    m_selectionBar->hide();

    // The drawer is a child of the screen but in no layout, so resizeEvent() and openAlerts()
    // stretch it over the whole page themselves.
    m_drawer = new InventoryAlertsDrawer(m_scope, this);

    // Captures only `this` and reads the scope on each call, so the handlers that copy it reach
    // the current holder. Storing the returned reference instead would leave them with the old one
    // after invalidate().
    const auto list = [this]() -> InventoryNotifier& { return m_scope.read(inventoryProvider); };
    // Each change of the text restarts the timer, so a burst of typing leads to one search, sent
    // once the field has been still for searchDelay. The text is read at the timeout, not at the
    // keystroke.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelay);
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });
    connect(m_searchTimer, &Timer::timeout, this, [this, list] { list().setSearchText(m_search->text()); });
    connect(m_refresh, &QToolButton::clicked, this, &InventoryScreen::hardRefresh);
    connect(m_alerts, &QToolButton::clicked, this, &InventoryScreen::openAlerts);
    connect(m_filters, &QToolButton::clicked, this, &InventoryScreen::openFilters);
    connect(adjust, &QPushButton::clicked, this, [this] {
        openPage(new StockAdjustmentScreen(m_scope), QStringLiteral("Stock Adjustments"));
    });
    connect(bulkEdit, &QPushButton::clicked, this, [this] {
        // This page makes its own window, since leaving it may first have to ask about unsaved
        // edits, so openPage() isn't used. The refresh on closing is therefore connected here as
        // well.
        PageWindow* page = BulkEditScreen::open(m_scope, this);
        connect(page, &PageWindow::closed, this, [this] { m_scope.read(inventoryProvider).refresh(); });
    });
    connect(bulkAdd, &QPushButton::clicked, this, [this] {
        openPage(new BulkAddScreen(m_scope), QStringLiteral("Bulk Add Inventory"));
    });
    connect(add, &QPushButton::clicked, this, [this] { openMedicineForm(QString()); });
    // activated is emitted only for a choice by the user. With currentIndexChanged, the
    // setCurrentIndex() calls in render() would be sent back to the holder as new requests; the
    // same goes for the page size below.
    connect(m_schedule, &QComboBox::activated, this,
            [this, list](int index) { list().setSchedule(m_schedule->itemData(index).toString()); });
    connect(m_pageSize, &QComboBox::activated, this,
            [this, list](int index) { list().setPageSize(m_pageSize->itemData(index).toInt()); });
    connect(m_prev, &QPushButton::clicked, this, [list] { list().previousPage(); });
    connect(m_next, &QPushButton::clicked, this, [list] { list().nextPage(); });
    connect(selectAll, &QPushButton::clicked, this, [list] { list().selectAll(); });
    connect(cancel, &QPushButton::clicked, this, [list] { list().clearSelection(); });
    connect(m_bulkDelete, &QPushButton::clicked, this, [this] { confirmBulkDelete(); });
    connect(m_list, &MedicineListView::partClicked, this, &InventoryScreen::onPart);
    connect(m_list, &CardListView::longPressed, this, &InventoryScreen::onLongPress);

    // Has to come after all the widgets are made, because render() writes to nearly all of them
    // and may be called as soon as following starts.
    m_follower = HolderFollower::follow(
        m_scope, inventoryProvider, [this](const InventoryState& s) { render(s); }, this);
    // Notes the first holder, so that the next render doesn't take it for a replacement and search
    // again.
    m_renderedHolder = m_follower->holder();
    m_renderedAny = true;
}

// Writes the complete state into the widgets on each call instead of working out what changed, so
// a new state field needs only one place to be shown. Two things are compared with the previous
// call: which holder the state comes from, and whether the list still shows the same rows.
void InventoryScreen::render(const InventoryState& s)
{
    // m_follower is still null for a render made from within follow(), and this block is then
    // skipped. Later, a holder other than the remembered one means that the list was made anew.
    if (QObject* holder = m_follower ? m_follower->holder() : nullptr; holder && holder != m_renderedHolder) {
        // A list made anew starts unsearched while the field still shows a search: it searches that.
        if (m_renderedAny && !m_searchTimer->isActive() && s.searchText != m_search->text())
            QMetaObject::invokeMethod(this, [this] {
                // Queued, so that the holder isn't changed while this render is still reading its
                // state. The timer is checked again because the user may have typed in the
                // meantime; the pending timeout then searches the newer text and this call would
                // only repeat work.
                if (!m_searchTimer->isActive())
                    m_scope.read(inventoryProvider).setSearchText(m_search->text());
            }, Qt::QueuedConnection);
        // Remembered even when no search was needed, so the field and the state are compared once
        // per holder. During ordinary typing the two differ for a while, and that must not start a
        // search here.
        m_renderedHolder = holder;
        m_renderedAny = true;
    }
    const DashboardStatsDto& stats = s.stats;
    m_subtitle->setText(QStringLiteral("%1 medicines \u00b7 Live API").arg(stats.totalMedicines));
    const bool busy = s.isLoading || s.isRefreshing;
    m_refreshBusy->setVisible(busy);
    // The icon is taken away while busy, as the turning mark is drawn over the same button and the
    // two would overlap.
    m_refresh->setIcon(busy ? QIcon() : shellIcon(QStringLiteral("refresh"), AppColors::white, 20));

    // The badge counts the rows of the list in the state, not the totals in stats, so it can be
    // smaller than the counter cards suggest and can change from page to page.
    const auto& medicines = s.medicineList();
    const auto attention = std::count_if(medicines.begin(), medicines.end(), needsAttention);
    m_alertsBadge->setText(QString::number(attention));
    m_alertsBadge->adjustSize();
    // At least 16 px wide, so that a single digit sits in a circle, while longer numbers make a
    // pill. The right edge stays on the button's edge and the badge grows to the left: in the 38
    // px button a width of 16 starts at 22, a width of 24 at 14.
    m_alertsBadge->resize(std::max(16, m_alertsBadge->width()), 16);
    m_alertsBadge->move(m_alerts->width() - m_alertsBadge->width(), 0);
    m_alertsBadge->setVisible(attention > 0);

    // The button turns amber for hideJunkBefore alone; the chips and the schedule show their own
    // state.
    m_filters->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid rgba(255,255,255,0.6);"
                                            " border-radius: 10px; }")
                                 .arg(s.hideJunkBefore ? QStringLiteral(CSS_AMBER_600) : QStringLiteral(CSS_PRIMARY)));

    for (int i = 0; i < m_chips.size(); ++i) {
        const ChipSpec& spec = kChips[i];
        m_chips[i]->setText(QStringLiteral("%1 (%2)").arg(QLatin1String(spec.label)).arg(chipCount(stats, i)));
        m_chips[i]->setStyleSheet(chipStyle(spec, s.activeFilter == QLatin1String(spec.filter)));
    }
    // Parallel to the entries of m_schedule. The 0 only fills the place of "All Schedules", which
    // gets no count because the loop starts at 1. With 40 medicines in schedule H, entry 2 reads
    // "H (40)".
    const qint64 scheduleCounts[] = {0, stats.generalScheduleCount, stats.scheduleHCount, stats.scheduleH1Count,
                                     stats.scheduleXCount};
    for (int i = 1; i < m_schedule->count(); ++i)
        m_schedule->setItemText(i, QStringLiteral("%1 (%2)").arg(m_schedule->itemData(i).toString()).arg(scheduleCounts[i]));
    // Searched by data, since the texts now carry counts. A schedule that isn't in the list gives
    // -1 and falls back to "All Schedules".
    const int scheduleIndex = m_schedule->findData(s.selectedSchedule);
    m_schedule->setCurrentIndex(scheduleIndex >= 0 ? scheduleIndex : 0);

    const qint64 counts[] = {stats.totalMedicines, stats.lowStockCount, stats.expiringSoonCount, stats.expiredCount};
    for (int i = 0; i < m_statCounts.size(); ++i)
        m_statCounts[i]->setText(QString::number(counts[i]));

    // The order of the cases decides what wins. Loading replaces the list only when there are no
    // rows, so a reload leaves the current ones in view. A failure is shown even if rows are
    // present, but not while an empty list is still loading.
    if (medicines.empty() && s.isLoading) {
        m_body->showLoading();
    } else if (s.errorMessage) {
        m_body->showError(*s.errorMessage);
    } else {
        m_listStates->setCurrentWidget(medicines.empty() ? static_cast<QWidget*>(m_empty) : m_listArea);
        m_body->showContent();
    }
    const QSet<QString> selected(s.selectedIds.begin(), s.selectedIds.end());
    // Tells a change of selection from a change of rows by address: equal counts and a first row
    // at the same place in memory mean the model already shows this very list. The test for more
    // than 0 rows must precede medicine(0) and front(), which need a row. All this has to be
    // worked out before show() hands the model the new list.
    const bool sameRows = m_model->medicineCount() == int(medicines.size()) && m_model->medicineCount() > 0 &&
                          &m_model->medicine(0) == &medicines.front();
    // The scroll position and the current row are read before show(), because resetting the
    // model's contents can lose them.
    const int scroll = m_list->verticalScrollBar()->value();
    const QModelIndex current = m_list->currentIndex();
    m_model->show(s.medicines, selected, s.isSelectionMode);
    if (sameRows) {
        // The same page with another selection: the place the user scrolled to stays.
        m_list->doItemsLayout();
        if (current.isValid() && current.row() < m_model->medicineCount())
            m_list->setCurrentIndex(m_model->index(current.row()));
        // Comes last: the layout must be done first, since the bar clamps a value to its present
        // range, and setting the current row can itself scroll the view to that row.
        m_list->verticalScrollBar()->setValue(scroll);
    }
    // Leaves room below the last card so that it can be scrolled clear of the selection bar. It
    // follows the mode and not the number selected, so the list doesn't jump when the last tick is
    // removed.
    m_list->setBottomMargin(s.isSelectionMode ? 80 : 8);

    const int index = m_pageSize->findData(s.pageSize);
    m_pageSize->setCurrentIndex(index >= 0 ? index : 0);
    // With no results totalPages may be 0, and the text then reads "of 1" instead of "of 0".
    m_pageText->setText(QStringLiteral("Page %1 of %2").arg(s.currentPage).arg(std::max<qint64>(1, s.totalPages)));
    // Both buttons are off during a load, so further clicks can't page on from a state that is
    // about to change. On page 3 of 3 only Prev is on, and on page 1 of 1 neither is.
    m_prev->setEnabled(s.currentPage >= 2 && !s.isLoading);
    m_next->setEnabled(s.currentPage < s.totalPages && !s.isLoading);

    // Selection mode can be on with nothing selected. The bar then stays hidden, so deleting isn't
    // offered for 0 medicines.
    const bool barShown = s.isSelectionMode && !s.selectedIds.isEmpty();
    m_selectedCount->setText(QStringLiteral("%1 selected").arg(s.selectedIds.size()));
    m_bulkDelete->setText(QStringLiteral("Delete (%1)").arg(s.selectedIds.size()));
    m_selectionBar->setVisible(barShown);
    // Needed on showing, because resizeEvent() skips a hidden bar and its last geometry may belong
    // to another window size.
    if (barShown)
        placeOverlays();
}

void InventoryScreen::placeOverlays()
{
    // The bar keeps 16 px from the sides and 12 px from the foot: in an area of 800 by 600 with a
    // hint of 50 it is put at x 16, y 538, with a width of 768. raise() keeps it above the list
    // view, which is its sibling.
    const QRect area = m_listArea->rect();
    const int height = m_selectionBar->sizeHint().height();
    m_selectionBar->setGeometry(16, area.height() - height - 12, area.width() - 32, height);
    m_selectionBar->raise();
}

void InventoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_selectionBar->isVisible())
        placeOverlays();
    m_drawer->setGeometry(rect());
}

void InventoryScreen::onPart(int row, MedicineCardPart part)
{
    if (row < 0 || row >= m_model->medicineCount())
        return;
    // A copy, since the calls below can change the state and make render() give the model another
    // list, which would leave a reference into the old one dangling.
    const MedicineListItemDto medicine = m_model->medicine(row);
    InventoryNotifier& list = m_scope.read(inventoryProvider);
    switch (part) {
    case MedicineCardPart::Checkbox:
        // The tick box also works outside selection mode: it turns the mode on first and then
        // selects its row. Within the mode it only toggles the row.
        if (!list.state().isSelectionMode)
            list.toggleSelectionMode();
        list.toggleSelection(medicine.id);
        break;
    case MedicineCardPart::Card:
        // Outside selection mode a click on the card body does nothing; editing has its own part
        // of the card.
        if (list.state().isSelectionMode)
            list.toggleSelection(medicine.id);
        break;
    case MedicineCardPart::AllowBilling:
        setAllowBilling(medicine.id, !medicine.allowBilling);
        break;
    case MedicineCardPart::History:
        openPriceHistory(medicine);
        break;
    case MedicineCardPart::Edit:
        openMedicineForm(medicine.id);
        break;
    case MedicineCardPart::Delete:
        confirmDelete(medicine);
        break;
    case MedicineCardPart::None:
        break;
    }
}

void InventoryScreen::onLongPress(int row)
{
    if (row < 0 || row >= m_model->medicineCount())
        return;
    InventoryNotifier& list = m_scope.read(inventoryProvider);
    // Returns early because toggleSelectionMode() would otherwise switch the running mode off. A
    // long press only starts a selection, with the pressed row as its first member.
    if (list.state().isSelectionMode)
        return;
    list.toggleSelectionMode();
    list.toggleSelection(m_model->medicine(row).id);
}

void InventoryScreen::openPage(QWidget* screen, const QString& title)
{
    PageWindow* page = PageWindow::open(screen, title, this);
    // Refreshes on every closing, whether or not the page saved anything. `this` as the context
    // drops the connection with the screen, so a page that outlives it doesn't call into a deleted
    // object.
    connect(page, &PageWindow::closed, this, [this] { m_scope.read(inventoryProvider).refresh(); });
}

// "Add" passes an empty id, while a card's edit part passes the id of its medicine.
void InventoryScreen::openMedicineForm(const QString& medicineId)
{
    PageWindow* page = MedicineFormScreen::open(m_scope, this, medicineId);
    connect(page, &PageWindow::closed, this, [this] { m_scope.read(inventoryProvider).refresh(); });
}

void InventoryScreen::openPriceHistory(const MedicineListItemDto& medicine)
{
    MedicinePriceHistoryDialog::open(m_scope, medicine.id, medicine.name, this);
}

void InventoryScreen::openAlerts()
{
    m_drawer->setGeometry(rect());
    m_drawer->open();
}

void InventoryScreen::openFilters()
{
    AdvancedFiltersDialog::open(m_scope.read(inventoryProvider), this);
}

void InventoryScreen::hardRefresh()
{
    // The list starts afresh (filters, page, cache, selection), but what the field shows is searched.
    m_searchTimer->stop();
    // Stopping the timer first keeps a pending timeout from sending the same text a second time.
    // After invalidate() a reference to the former holder must not be used, so the list is read
    // from the scope again below.
    m_scope.invalidate(inventoryProvider);
    InventoryNotifier& list = m_scope.read(inventoryProvider);
    list.setSearchText(m_search->text());
}

// The id is taken by value because the coroutine goes on after its caller has returned, when a
// reference to the caller's copy would be dead.
QCoro::Task<void> InventoryScreen::setAllowBilling(QString medicineId, bool allow)
{
    const Guarded<InventoryScreen> self(this);
    co_await m_scope.read(databaseServiceProvider).setAllowBilling(medicineId, allow);
    // The screen may have been destroyed during the wait, and m_scope is one of its members, so
    // this check must come before the next use of it. The card isn't flipped by hand: the refresh
    // brings the new value.
    if (!self)
        co_return;
    co_await m_scope.read(inventoryProvider).refresh();
}

// Takes its own copy of the medicine, as the list can be replaced while the question is open, and
// both the name and the id are needed across the waits.
QCoro::Task<void> InventoryScreen::confirmDelete(MedicineListItemDto medicine)
{
    const Guarded<InventoryScreen> self(this);
    ConfirmText text;
    text.title = QStringLiteral("Delete Medicine");
    text.message = QStringLiteral("Are you sure you want to delete \"%1\"?").arg(medicine.name);
    text.confirmLabel = QStringLiteral("Delete");
    text.confirmStyle = kRedButton;
    text.objectName = QStringLiteral("deleteMedicineDialog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    // Tested after the answer, because the screen can go away while the question is open; a "no"
    // ends here with nothing changed.
    if (!self || !yes)
        co_return;
    const bool deleted = co_await m_scope.read(inventoryProvider).deleteMedicine(medicine.id);
    if (self && !deleted)
        AppNotification::show(this, QStringLiteral("Failed to delete medicine."), AppNotificationType::Error);
}

// Asks first, then deletes the selected ids chunk by chunk through the service, so that progress
// can be shown between the calls. The holder is told only at the end, by clearing the selection
// and refreshing once.
QCoro::Task<void> InventoryScreen::confirmBulkDelete()
{
    const Guarded<InventoryScreen> self(this);
    const qsizetype asked = m_scope.read(inventoryProvider).state().selectedIds.size();
    ConfirmText text;
    text.title = QStringLiteral("Delete Selected Medicines");
    text.message = QStringLiteral("Are you sure you want to delete %1 medicine(s)? This action cannot be undone.")
                       .arg(asked);
    text.confirmLabel = QStringLiteral("Delete %1").arg(asked);
    text.confirmStyle = kRedButton;
    text.objectName = QStringLiteral("deleteMedicinesDialog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    if (!self || !yes)
        co_return;
    // A copy of the ids, so changes to the selection during the waits below don't shift the chunks
    // or the total.
    const QStringList ids = m_scope.read(inventoryProvider).state().selectedIds;
    const int total = int(ids.size());
    int done = 0;
    // Held in a QPointer because the dialog can be destroyed during a wait, for example together
    // with the screen; the pointer then turns null and is tested before use.
    QPointer<ProgressDialog> progress = ProgressDialog::open(QStringLiteral("Deleting medicines..."), this);
    progress->setObjectName(QStringLiteral("deleteMedicinesProgress"));
    // Capturing by reference works here because `progress`, `done` and `total` live in the
    // coroutine's frame, which lasts across the waits, and the lambda isn't used outside it.
    const auto showProgress = [&] {
        if (!progress)
            return;
        progress->setMessage(QStringLiteral("Deleting medicines..."));
        progress->setProgress(done, total);
        progress->setDetail(QStringLiteral("%1 of %2").arg(done).arg(total));
    };
    showProgress();
    // Fetched once before the loop, so the loop itself needs no member of the screen and can go on
    // without it.
    InventoryService& service = m_scope.read(inventoryServiceProvider);
    bool failed = false;
    // mid() cuts the last chunk short by itself. If deleteChunk were 50, 120 ids would go out as
    // 50, 50 and 20, and `done` would read 50, 100 and 120.
    for (int start = 0; start < total; start += deleteChunk) {
        const QStringList chunk = ids.mid(start, deleteChunk);
        const Result<bool> result = co_await service.bulkDeleteMedicines(chunk);
        // The first failure ends the loop. Chunks deleted before it stay deleted, and the failed
        // one isn't added to `done`.
        if (result.isFailure()) {
            failed = true;
            break;
        }
        done += int(chunk.size());
        // Only the display depends on the screen: if it is gone, the remaining chunks are still
        // deleted.
        if (self)
            showProgress();
    }
    // From here on members are needed, so without the screen the only thing left to do is to close
    // the progress dialog, if it still exists.
    if (!self) {
        if (progress)
            progress->finish();
        co_return;
    }
    InventoryNotifier& list = m_scope.read(inventoryProvider);
    // Done after a failure too, because earlier chunks may already be deleted and their ids must
    // not stay selected. The refresh isn't awaited, so the progress dialog closes without waiting
    // for the new list.
    list.clearSelection();
    list.refresh();
    if (progress)
        progress->finish();
    if (failed)
        AppNotification::show(this, QStringLiteral("Error occurred after deleting medicines."), AppNotificationType::Error);
    else
        AppNotification::show(this, QStringLiteral("Successfully deleted medicine(s)."), AppNotificationType::Success);
}

} // namespace kelvora
