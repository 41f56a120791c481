/*
 * Builds the notification page and connects it to the notifier that holds its state. States come
 * in through the follower to show(), which fills the model and chooses between loading, error,
 * empty text and list. Clicks, swipes and pulls go the other way, as calls on the notifier that
 * holder() returns at that moment. Further pages load through a loop: when the spinner row is in
 * view, loadNextWhenInView queues a request, and the state that follows comes back through show(),
 * which checks the view again.
 */
#include "features/notifications/screens/notification_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/notifications/screens/notification_list.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Plain text is set explicitly because QLabel otherwise guesses the format and would render text
// that looks like markup.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// One filter chip. The filter is the type to ask for, with none meaning every type; the name
// becomes the button's object name.
struct ChipChoice {
    const char* text;
    const char* icon;
    std::optional<QString> filter;
    const char* name;
};

} // namespace

NotificationScreen::NotificationScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("notificationScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute. The selector by
    // object name keeps the rule off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#notificationScreen { background: %1; }").arg(AppColors::pageBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("notificationHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#notificationHeader { background: " CSS_PRIMARY "; }"));
    header->setFixedHeight(56);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 12, 0);
    auto* back = new QPushButton(header);
    back->setObjectName(QStringLiteral("notificationBack"));
    back->setIcon(shellIcon(QStringLiteral("back"), Qt::white, 22));
    back->setIconSize(QSize(22, 22));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(QStringLiteral("Back"));
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px; }"));
    connect(back, &QPushButton::clicked, this, &NotificationScreen::backRequested);
    auto* title = plainLabel(QStringLiteral("Notifications"), header,
                             QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
    m_markAll = new QPushButton(QStringLiteral("Mark All Read"), header);
    m_markAll->setObjectName(QStringLiteral("notificationMarkAll"));
    m_markAll->setIcon(shellIcon(QStringLiteral("doneAll"), Qt::white, 18));
    m_markAll->setCursor(Qt::PointingHandCursor);
    m_markAll->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-weight: 600;"
                                            " padding: 6px 10px; } QPushButton:hover { background: " CSS_PRIMARY_DARK ";"
                                            " border-radius: 6px; }"));
    connect(m_markAll, &QPushButton::clicked, this, [this] {
        // The notifier is looked up at each click, not captured, because there may be none at that
        // moment.
        if (auto* h = holder())
            h->markAllAsRead();
    });
    headerRow->addWidget(back);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_markAll);
    column->addWidget(header);

    // The chips, in a row that scrolls sideways when the page is narrow.
    auto* chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    // The row fills the width when there is room and keeps its minimum width when there is not,
    // which is when the scroll bar appears.
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setFixedHeight(56);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* chipRowHolder = new QWidget(chipScroll);
    chipRowHolder->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* chipRow = new QHBoxLayout(chipRowHolder);
    chipRow->setContentsMargins(16, 10, 16, 10);
    chipRow->setSpacing(8);
    const ChipChoice choices[] = {{"All", "bell", std::nullopt, "notificationChipAll"},
                                  {"Expiry Alerts", "clock", QStringLiteral("Expiry"), "notificationChipExpiry"},
                                  {"Low Stock", "inventory", QStringLiteral("LowStock"), "notificationChipLowStock"}};
    for (const ChipChoice& c : choices) {
        auto* chip = new QPushButton(QString::fromLatin1(c.text), chipRowHolder);
        chip->setObjectName(QString::fromLatin1(c.name));
        chip->setCursor(Qt::PointingHandCursor);
        // Kept on the button because show() draws the icon anew in white or grey whenever the
        // state changes.
        chip->setProperty("icon-name", QString::fromLatin1(c.icon));
        chipRow->addWidget(chip);
        const std::optional<QString> filter = c.filter;
        connect(chip, &QPushButton::clicked, this, [this, filter] {
            if (auto* h = holder())
                h->setFilter(filter);
        });
        // show() uses this pair to find the chip that matches the active filter.
        m_chips.emplace_back(c.filter, chip);
    }
    chipRow->addStretch(1);
    chipScroll->setWidget(chipRowHolder);
    column->addWidget(chipScroll);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    column->addWidget(divider);

    m_body = new LoadStateStack(QStringLiteral("notification"), this);
    m_body->errorLabel()->setTextFormat(Qt::PlainText);
    // Shown when the list is empty, so this retry starts at page 1; the one in the end row asks
    // for the next page only.
    m_body->setRetry([this] {
        if (auto* h = holder())
            h->loadNotifications(true);
    });
    m_content = new QStackedWidget(m_body);
    auto* empty = new QWidget(m_content);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* bell = new QLabel(empty);
    bell->setPixmap(shellIconPixmap(QStringLiteral("bell"), AppColors::border, 72));
    bell->setAlignment(Qt::AlignCenter);
    m_emptyTitle = plainLabel(QString(), empty, QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 16px; font-weight: 600;"));
    m_emptyTitle->setObjectName(QStringLiteral("notificationEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    auto* emptyText = plainLabel(QStringLiteral("Notifications will appear here when there are alerts."), empty,
                                 QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 13px;"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(bell);
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);

    m_list = new NotificationListView(m_content);
    m_list->setObjectName(QStringLiteral("notificationList"));
    m_model = new NotificationListModel(m_list);
    // The delegate learns the time and the drag offset through callables and needs to know neither
    // the clock nor the view. It is a child of the list whose pointer it captures, so it does not
    // outlive it.
    m_delegate = new NotificationCardDelegate([] { return Clock::now(); },
                                              [list = m_list](int row) { return list->swipeOffset(row); }, m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // A child of the list but in no layout: it floats over the cards, and refresh() places it.
    m_refreshing = new BusyMark(m_list, 22);
    m_refreshing->hide();
    // Returns a copy of the id, not a reference into the model. The notifier changes its state
    // first and uses the id afterwards, and by then the model's items may have been replaced.
    const auto idOf = [this](int row) -> QString {
        const NotificationItem* n = m_model->item(row);
        return n ? n->id : QString();
    };
    connect(m_list, &NotificationListView::cardClicked, this, [this, idOf](int row) {
        const NotificationItem* n = m_model->item(row);
        // A card already read asks nothing of the notifier.
        if (n && !n->isRead)
            if (auto* h = holder())
                h->markAsRead(idOf(row));
    });
    // Serves both the close mark and the swipe. Rows without an item, such as the end row, are
    // ignored.
    const auto remove = [this, idOf](int row) {
        if (m_model->item(row))
            if (auto* h = holder())
                h->deleteNotification(idOf(row));
    };
    connect(m_list, &NotificationListView::closeClicked, this, remove);
    connect(m_list, &NotificationListView::swiped, this, remove);
    connect(m_list, &NotificationListView::retryClicked, this, [this] {
        if (auto* h = holder())
            h->loadNotifications(false);
    });
    connect(m_list, &NotificationListView::pulledDown, this, &NotificationScreen::refresh);
    connect(m_list, &NotificationListView::viewMoved, this, &NotificationScreen::loadNextWhenInView);
    // The order fixes the indexes show() uses: 0 is the empty text, 1 the list.
    m_content->addWidget(empty);
    m_content->addWidget(m_list);
    m_body->setContent(m_content);
    column->addWidget(m_body, 1);

    // Comes last because show() uses the chips, model, list and body, which must exist before the
    // first state arrives.
    m_follower = HolderFollower::follow(
        container, notificationProvider, [this](const NotificationState& s) { show(s); }, this);
}

NotificationNotifier* NotificationScreen::holder() const
{
    // The cast relies on the follower having been made for notificationProvider, whose notifier
    // has this type. Callers must expect null.
    return static_cast<NotificationNotifier*>(m_follower ? m_follower->holder() : nullptr);
}

void NotificationScreen::show(const NotificationState& s)
{
    m_markAll->setVisible(s.unreadCount > 0);
    for (const auto& [filter, chip] : m_chips) {
        // Two empty optionals compare equal, so the "All" chip is lit when no filter is set.
        const bool on = filter == s.activeFilter;
        chip->setIcon(shellIcon(chip->property("icon-name").toString(), on ? Qt::white : AppColors::textGrey, 16));
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; font-weight: 700;"
                                                " border: 1px solid " CSS_PRIMARY "; border-radius: 14px; padding: 5px 14px; }")
                               : QStringLiteral("QPushButton { background: " CSS_GREY_BAR "; color: " CSS_TEXT ";"
                                                " border: 1px solid " CSS_GREY_300 "; border-radius: 14px; padding: 5px 14px; }"));
    }
    using End = NotificationListModel::EndRow;
    // With more pages left, a failed next page gives Retry and everything else gives Spinner. This
    // holds for an empty list too, where the body shows one of its other pages instead of the
    // list.
    const End end = !s.hasMore ? End::None : s.nextPageFailed() ? End::Retry : End::Spinner;
    m_model->setItems(s.items, end);
    // Loading and error take over the body only while there are no rows. With rows held the list
    // stays up, and its end row reports a failed page.
    if (s.items.empty() && s.isLoading) {
        m_body->showLoading();
    } else if (s.items.empty() && s.errorMessage) {
        m_body->showError(*s.errorMessage);
    } else {
        m_body->showContent();
        // Here nothing is loading and nothing failed, so the list really is empty and the text
        // depends on the filter. Any filter other than "Expiry" reads as low stock, so a further
        // chip needs its own words here.
        if (s.items.empty()) {
            m_emptyTitle->setText(!s.activeFilter ? QStringLiteral("You're all caught up!")
                                  : QStringLiteral("No %1 alerts")
                                        .arg(*s.activeFilter == QLatin1String("Expiry") ? QStringLiteral("expiry")
                                                                                        : QStringLiteral("low stock")));
            m_content->setCurrentIndex(0);
        } else {
            m_content->setCurrentIndex(1);
        }
    }
    if (end == End::Spinner)
        m_list->viewport()->update();
    // A new page may leave the end row in view without any scrolling to report it. 30 cards of 84
    // pixels are 2520 high, so a viewport of 3000 still shows the spinner and has to ask for the
    // next page from here.
    loadNextWhenInView();
}

void NotificationScreen::loadNextWhenInView()
{
    // After the frame that shows the end row; never while the last page failed (then "Retry" asks).
    if (m_nextQueued || !m_list->isVisible() || !m_list->endRowInView()
        || m_model->endRow() != NotificationListModel::EndRow::Spinner)
        return;
    // Scrolling calls this many times in a row; the flag lets only one request wait at a time.
    m_nextQueued = true;
    Clock::singleShot(std::chrono::milliseconds(0), this, [this] {
        m_nextQueued = false;
        // Checked again because the state or the scroll position may have changed since the
        // request was queued.
        if (m_model->endRow() != NotificationListModel::EndRow::Spinner || !m_list->endRowInView())
            return;
        if (auto* h = holder())
            h->loadNotifications(false);
    });
}

// Asks for page 1 again and shows the busy mark until that call is finished. If a load is already
// running, loadNotifications returns at once and the mark is hidden again straight away.
void NotificationScreen::refresh()
{
    auto* h = holder();
    if (!h)
        return;
    // Centres the 22-pixel mark: in a viewport 400 wide it starts at 189.
    m_refreshing->move(m_list->viewport()->width() / 2 - 11, 8);
    m_refreshing->show();
    m_refreshing->raise();
    // The lambda captures nothing and takes both pointers as parameters. Parameters are copied
    // into the coroutine's frame, while captures would live in the lambda object, which is
    // destroyed at the end of this statement, before the load returns.
    [](NotificationScreen* screen, NotificationNotifier* h) -> QCoro::Task<void> {
        // Made before the wait, since the page may be closed while the load runs; the mark is
        // touched only if the screen is still there.
        const Guarded<NotificationScreen> self(screen);
        co_await h->loadNotifications(true);
        if (self)
            self->m_refreshing->hide();
    }(this, h);
}

} // namespace kelvora
