/*
 * Builds the page of stock adjustments and keeps it in step with the state held by
 * stockAdjustmentProvider. Buttons, chips and scrolling ask the notifier for work; the new state
 * comes back through the follower to render(), which picks the loading, error, empty or list view.
 * After a render and on scrolling, the next page is asked for if the loader row is in view. A new
 * adjustment is typed in a sheet over the page. Screen and sheet each count as a view of the
 * holder, which is invalidated when the count falls to zero.
 */
#include "features/inventory/screens/stock_adjustment_screen.h"

#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/inventory/providers/stock_adjustment_provider.h"
#include "features/inventory/widgets/add_adjustment_sheet.h"
#include "features/inventory/widgets/stock_adjustment_list.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// A dynamic property on the container that owns the holder, carrying the number of live views.
// Unset it reads as 0, so the first view makes it 1.
const char* kViewsProperty = "kelvoraStockAdjustmentViews";

QString chipStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 12px;"
                                     " padding: 6px 14px; font-weight: 600; }")
                    : QStringLiteral("QPushButton { background: white; color: " CSS_TEXT_SECONDARY "; border: 1px solid " CSS_BORDER ";"
                                     " border-radius: 12px; padding: 6px 14px; font-weight: 500; }");
}

} // namespace

// The count sits on the owner of the holder, not on the container passed in, so views opened
// through different scopes with the same owner share it. A screen brings it to 1, its sheet to 2.
StockAdjustmentViews::StockAdjustmentViews(ProviderContainer& container)
    : m_owner(&container.ownerOf(stockAdjustmentProvider))
{
    m_owner->setProperty(kViewsProperty, m_owner->property(kViewsProperty).toInt() + 1);
}

// Closing the sheet takes 2 back to 1 and the holder stays; the screen's leaving makes it 0. If
// the screen is destroyed with its sheet open, the screen's view leaves first and the sheet,
// deleted later as a child, ends the holder.
StockAdjustmentViews::~StockAdjustmentViews()
{
    // The owner can be destroyed before its views; the QPointer is then null and there is no count
    // to keep.
    if (!m_owner)
        return;
    const int left = m_owner->property(kViewsProperty).toInt() - 1;
    m_owner->setProperty(kViewsProperty, left);
    if (left <= 0)
        m_owner->invalidate(stockAdjustmentProvider);
}

// The follower is started after the widgets are built, because render() uses the chips, the
// stacks, the model and the page-failed bar without checking for null.
StockAdjustmentScreen::StockAdjustmentScreen(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_views(scope)
{
    setObjectName(QStringLiteral("stockAdjustmentScreen"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#stockAdjustmentScreen { background: " CSS_PAGE_BACKGROUND "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("stockAdjustmentBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#stockAdjustmentBar { background: " CSS_PRIMARY "; }"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 12, 20, 12);
    auto* title = new QLabel(QStringLiteral("Stock Adjustments"), bar);
    title->setFont(interFont(19, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto* add = new QPushButton(QStringLiteral("New Adjustment"), bar);
    add->setObjectName(QStringLiteral("newAdjustment"));
    add->setIcon(shellIcon(QStringLiteral("add"), AppColors::primary, 16));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { background: white; color: " CSS_PRIMARY "; border: none; border-radius: 8px;"
                                      " padding: 7px 14px; font-weight: 600; }"));
    // Read again from the first page, also once rows are held (F5 too).
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), bar);
    refresh->setObjectName(QStringLiteral("adjustmentsRefresh"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::white, 16));
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: 1px solid white;"
                                          " border-radius: 8px; padding: 7px 14px; font-weight: 600; }"));
    connect(refresh, &QPushButton::clicked, this, [this] {
        // F5 clicks this button too, and its shortcut also fires with the focus inside the sheet,
        // a child of this screen.
        if (!m_sheet) // the sheet is modal
            m_scope.read(stockAdjustmentProvider).loadAdjustments(true);
    });
    auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, refresh, &QPushButton::click);
    barRow->addWidget(title, 1);
    barRow->addWidget(refresh);
    barRow->addWidget(add);
    column->addWidget(bar);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(16, 10, 16, 10);
    chips->setSpacing(8);
    // render() finds a chip's type by its position, so this order and that of chipTypes there must
    // change together.
    const std::pair<const char*, std::optional<StockAdjustmentType>> chipSpecs[] = {
        {"All", std::nullopt},
        {"Purchase", StockAdjustmentType::purchase},
        {"Return", StockAdjustmentType::returnType},
        {"Damage", StockAdjustmentType::damage},
        {"Correction", StockAdjustmentType::manualCorrection}};
    for (const auto& [label, type] : chipSpecs) {
        auto* chip = new QPushButton(QString::fromLatin1(label), this);
        chip->setObjectName(QStringLiteral("adjustmentChip") + QString::fromLatin1(label));
        chip->setCursor(Qt::PointingHandCursor);
        const std::optional<StockAdjustmentType> filter = type;
        connect(chip, &QPushButton::clicked, this,
                [this, filter] { m_scope.read(stockAdjustmentProvider).setFilter(filter); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: " CSS_BORDER ";"));
    column->addWidget(divider);

    // Two stacks, one inside the other: the outer switches between loading, error and content, the
    // inner, in the content, between the empty notice and the list.
    m_body = new LoadStateStack(QStringLiteral("stockAdjustments"), this);
    m_body->setRetry([this] { m_scope.read(stockAdjustmentProvider).loadAdjustments(true); });
    auto* content = new QWidget(m_body);
    m_states = new QStackedLayout(content);
    m_empty = new QWidget(content);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto* icon = new QLabel(m_empty);
    icon->setPixmap(shellIconPixmap(QStringLiteral("inventory"), AppColors::hint, 56));
    icon->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("stockAdjustmentsEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 15px; font-weight: 600;"));
    auto* first = new QPushButton(QStringLiteral("Create First Adjustment"), m_empty);
    first->setObjectName(QStringLiteral("createFirstAdjustment"));
    first->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px;"
                                        " padding: 8px 18px; font-weight: 600; }")
                         + AppTheme::disabledButtonRules());
    emptyColumn->addWidget(icon);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addWidget(first, 0, Qt::AlignCenter);
    emptyColumn->addStretch(1);
    m_model = new StockAdjustmentListModel(this);
    m_list = new StockAdjustmentList(m_model, content);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_list);
    m_body->setContent(content);
    column->addWidget(m_body, 1);
    // A later page that failed: the rows stay, and the page is asked again only by this button.
    m_pageFailed = new QWidget(this);
    m_pageFailed->setObjectName(QStringLiteral("adjustmentsPageFailed"));
    auto* failedRow = new QHBoxLayout(m_pageFailed);
    failedRow->setContentsMargins(16, 6, 16, 6);
    m_pageFailedText = new QLabel(m_pageFailed);
    m_pageFailedText->setStyleSheet(QStringLiteral("color: " CSS_RED_600 ";"));
    auto* retryPage = new QPushButton(QStringLiteral("Retry"), m_pageFailed);
    retryPage->setObjectName(QStringLiteral("adjustmentsPageRetry"));
    connect(retryPage, &QPushButton::clicked, this, [this] { m_scope.read(stockAdjustmentProvider).loadAdjustments(false); });
    failedRow->addWidget(m_pageFailedText, 1);
    failedRow->addWidget(retryPage);
    m_pageFailed->hide();
    column->addWidget(m_pageFailed);
    // The sheet's place: a clear backdrop over the whole screen, the sheet at its foot, as wide as the
    // screen up to the sheet's widest, centred. Clicks on the backdrop reach nothing behind it.
    m_backdrop = new QWidget(this);
    m_backdrop->setObjectName(QStringLiteral("adjustmentSheetBackdrop"));
    auto* backdropColumn = new QVBoxLayout(m_backdrop);
    backdropColumn->setContentsMargins(0, 0, 0, 0);
    backdropColumn->addStretch(1);
    m_foot = new QHBoxLayout;
    m_foot->addStretch(1);
    m_foot->addStretch(1);
    backdropColumn->addLayout(m_foot);
    m_backdrop->hide();
    // While the sheet is open the focus stays in it.
    // (Let go in the destructor: closing the window while the screen is destroyed changes the focus too.)
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that leaves the application (null) or goes outside this screen is left alone.
        // Refocusing raises focusChanged again, but then the new widget lies inside the backdrop
        // and the check ends it.
        if (m_sheet && m_sheet->isVisible() && now && isAncestorOf(now) && !m_backdrop->isAncestorOf(now))
            m_sheet->focusFirstField();
    });

    connect(add, &QPushButton::clicked, this, [this] { showAddAdjustmentSheet(); });
    connect(first, &QPushButton::clicked, this, [this] { showAddAdjustmentSheet(); });
    connect(m_list, &CardListView::scrolled, this, [this] { askNextPageWhenLoaderShows(); });

    m_follower = HolderFollower::follow(
        m_scope, stockAdjustmentProvider, [this](const StockAdjustmentState& s) { render(s); }, this,
        [this] { return isVisible(); });
}

StockAdjustmentScreen::~StockAdjustmentScreen()
{
    // The lambda reads m_sheet and m_backdrop. Left to QObject's destructor, the connection would
    // outlast the members, and a focus change during the base class's teardown would reach them
    // after they are gone.
    disconnect(m_focusWatch);
}

// Loading and error take over the body only while no rows are held, so a refresh or a failed page
// over rows already read leaves them on screen.
void StockAdjustmentScreen::render(const StockAdjustmentState& s)
{
    // Same order as chipSpecs in the constructor: with activeFilter at damage, index 3 is the chip
    // drawn as selected.
    const std::optional<StockAdjustmentType> chipTypes[] = {std::nullopt, StockAdjustmentType::purchase,
                                                            StockAdjustmentType::returnType, StockAdjustmentType::damage,
                                                            StockAdjustmentType::manualCorrection};
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setStyleSheet(chipStyle(s.activeFilter == chipTypes[i]));

    if (s.isLoading && s.items.empty()) {
        m_body->showLoading();
        return;
    }
    if (s.errorMessage && s.items.empty()) {
        m_pageFailed->hide();
        m_body->showError(*s.errorMessage);
        return;
    }
    // A refused adjustment shows only through the error view above (no rows); paging goes on.
    const bool pageFailed = s.errorMessage.has_value() && !s.submitFailed;
    m_pageFailed->setVisible(pageFailed);
    if (pageFailed)
        m_pageFailedText->setText(*s.errorMessage);
    // Empty can also mean that rows are held but none passes the filter, hence the two texts
    // below.
    std::vector<StockAdjustment> shown = s.filteredAdjustments();
    if (shown.empty()) {
        m_emptyText->setText(s.activeFilter ? QStringLiteral("No %1 adjustments").arg(StockAdjustmentTypes::label(*s.activeFilter))
                                            : QStringLiteral("No stock adjustments yet"));
        m_model->show({}, false);
        m_states->setCurrentWidget(m_empty);
    } else {
        // setValue() clamps to the bar's current range and the view may put its layout off, so the
        // layout is forced before the position is restored. A list at 900 returns to 900 if the
        // new rows reach that far, else to the new maximum.
        const int scroll = m_list->verticalScrollBar()->value();
        m_model->show(std::move(shown), s.hasMore && !pageFailed);
        m_list->doItemsLayout();
        m_list->verticalScrollBar()->setValue(scroll);
        m_states->setCurrentWidget(m_list);
    }
    m_body->showContent();
    // The loader row asks for the next page right after the frame that shows it (never after a failed
    // page, which waits for Retry).
    if (!m_nextAsked && !pageFailed) {
        // Further renders before the timer fires share this one check. It also serves a first page
        // too short to scroll, where no scroll signal would come although the loader is in view.
        m_nextAsked = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared first, because a load may change the state and bring another render, which
            // must be free to queue its own check.
            m_nextAsked = false;
            askNextPageWhenLoaderShows();
        });
    }
}

// Called after scrolling and after a render. A scroll can come at any time, also while a failed
// page waits for its button, so the state is tested here again.
void StockAdjustmentScreen::askNextPageWhenLoaderShows()
{
    const StockAdjustmentState& s = m_scope.read(stockAdjustmentProvider).state();
    if (s.errorMessage && !s.submitFailed)
        return;
    // The list can be the current page of the inner stack while the outer one shows something else
    // or the whole screen is hidden, so visibility is tested as well.
    if (m_states->currentWidget() == m_list && m_list->isVisible() && m_list->loaderShown())
        m_scope.read(stockAdjustmentProvider).loadAdjustments(false);
}

void StockAdjustmentScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The backdrop lies in no layout, so its size is set by hand, here and when the sheet opens.
    m_backdrop->setGeometry(rect());
}

AddAdjustmentSheet* StockAdjustmentScreen::sheet() const
{
    return m_sheet;
}

AddAdjustmentSheet* StockAdjustmentScreen::showAddAdjustmentSheet()
{
    // One sheet at a time: asked again, the open one keeps what is typed and takes the focus.
    if (!m_sheet) {
        m_sheet = new AddAdjustmentSheet(m_scope, m_backdrop);
        // A closed sheet is gone for good (it is deleted a moment later): the next asks for a new one.
        connect(m_sheet, &AddAdjustmentSheet::closed, this, [this] {
            m_sheet = nullptr;
            m_backdrop->hide();
        });
        // Index 1 lies between the two stretches of m_foot. A factor of 100 against 1 and 1 gives
        // the sheet nearly the whole width until its maximum stops it; the stretches then share
        // the rest evenly, which centres it.
        m_foot->insertWidget(1, m_sheet, 100);
        m_backdrop->setGeometry(rect());
        m_backdrop->show();
        m_backdrop->raise();
        m_sheet->show();
    }
    m_sheet->focusFirstField();
    return m_sheet;
}

} // namespace kelvora
