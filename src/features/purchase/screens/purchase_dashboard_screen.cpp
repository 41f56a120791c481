/*
 * Draws a purchase list whose data lives in a shared list holder. User actions go to that holder
 * (search text, filter, next page, first page), and its changed signal comes back to showState(),
 * which redraws the figures, chips and rows from the new state. The constructor builds the widgets
 * before it connects to the holder, because showState() uses them without null checks. Pages
 * opened from here receive a callback that reloads the list when they close.
 */
#include "features/purchase/screens/purchase_dashboard_screen.h"

#include "core/container/provider_container.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/busy_mark.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "features/purchase/screens/purchase_overview_screen.h"
#include "features/purchase/widgets/purchase_list_view.h"
#include "providers/navigation_provider.h"
#include "providers/purchase_dashboard_provider.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// These texts serve as the chip captions, as part of their object names and as the value given to
// setFilter(), and showState() compares them with selectedFilter. m_chips is filled in this order,
// so an index into one list is valid in the other.
const QStringList kFilters{QStringLiteral("All"), QStringLiteral("Pending"), QStringLiteral("Overdue"), QStringLiteral("Paid")};

PurchaseDashboardScreen::Deps depsFrom(ProviderContainer& scope)
{
    // Pages above the whole window work on the application-wide purchase form, outside every tab.
    ProviderContainer* app = &scope.root();
    // The initialisers are positional and must follow the member order of Deps. Both page
    // callbacks keep a pointer to the root container, which therefore has to outlive them.
    return PurchaseDashboardScreen::Deps{
        scope.read(purchaseDashboardProvider), &scope.read(navigationIndexProvider),
        [app](QWidget* over, std::function<void()> closed) {
            // The entry page's result is dropped, so the list is reloaded after a save and after
            // an abandoned page alike. The wrapper calls closed without testing it, so callers
            // must pass a callable one.
            PurchaseEntryScreen::open(*app, std::nullopt, over, [closed = std::move(closed)](const QVariant&) { closed(); });
        },
        [app](QString id, QWidget* over, std::function<void()> closed) {
            PurchaseOverviewScreen::open(*app, std::move(id), over, std::move(closed));
        }};
}

QString chipStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; font-weight: 700; border: none;"
                                     " border-radius: 16px; padding: 6px 16px; }")
                    : QStringLiteral("QPushButton { background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY_DARK "; font-weight: 500; border: none;"
                                     " border-radius: 16px; padding: 6px 16px; }");
}

} // namespace

PurchaseDashboardScreen::PurchaseDashboardScreen(ProviderContainer& scope, QWidget* parent)
    : PurchaseDashboardScreen(depsFrom(scope), parent)
{
}

PurchaseDashboardScreen::PurchaseDashboardScreen(Deps deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("purchaseDashboardScreen"));
    setBackgroundColour(this, AppColors::pageBackground);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildTitleBar());

    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(12);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // summaryCard() fills the label pointers through its reference parameters and uses m_content
    // as parent, so it must run after m_content is made and before the two colour calls. The first
    // card's small line starts empty and gets its text from showState().
    cards->addWidget(summaryCard(QStringLiteral("Outstanding"), m_outstanding, m_count, QString()));
    cards->addWidget(summaryCard(QStringLiteral("Overdue"), m_overdue, m_overdueLine, QStringLiteral("need attention")));
    setTextColour(m_outstanding, AppColors::amber600);
    setTextColour(m_overdue, AppColors::error);
    column->addLayout(cards);

    // The search hangs on textEdited, which Qt emits for the user's typing but not for setText(),
    // so text set from code starts no search.
    m_search = new QLineEdit(m_content);
    m_search->setObjectName(QStringLiteral("purchaseSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by number, supplier..."));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 16), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px;"
                                           " padding: 8px; font-size: 14px; }"));
    // The server searches: the whole text goes with each keystroke.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_deps.list.setSearchQuery(text); });
    column->addWidget(m_search);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString& filter : kFilters) {
        auto* chip = new QPushButton(filter, m_content);
        chip->setObjectName(QStringLiteral("chip") + filter);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, filter] { m_deps.list.setFilter(filter); });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    m_body = new QStackedWidget(m_content);
    m_body->setObjectName(QStringLiteral("purchaseBody"));
    m_loading = new QWidget(m_body);
    m_loading->setObjectName(QStringLiteral("purchaseLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new BusyMark(m_loading, 32), 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("No purchases found."), m_body);
    m_empty->setObjectName(QStringLiteral("purchaseEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(interFont(15, QFont::Medium));
    setTextColour(m_empty, AppColors::textGrey);
    m_model = new PurchaseListModel(this);
    m_view = new PurchaseListView(m_model, m_body);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_view);
    column->addWidget(m_body, 1);
    page->addWidget(m_content, 1);

    connect(m_view, &CardListView::cardClicked, this, [this](int row, int) { openCard(row); });
    // Near the end of a list that scrolls, as the user moves it (not as new rows are put in).
    connect(m_view, &CardListView::scrolled, this, [this](int pixelsToEnd) {
        // A maximum of 0 means the cards all fit, so there is nothing to scroll and no page is
        // asked for here. With kLoadMoreWithin at 200, a position 150 pixels from the end asks for
        // the next page and one 201 pixels away does not.
        if (!m_showing && m_view->verticalScrollBar()->maximum() > 0 && pixelsToEnd <= kLoadMoreWithin)
            m_deps.list.loadNextPage();
    });
    connect(&m_deps.list, &StateNotifierBase::changed, this, &PurchaseDashboardScreen::showState);
    // Navigation may be null, and then the list reloads through the page callbacks alone. The test
    // on the new index keeps a switch to another screen from reloading this one.
    if (StateController<int>* navigation = m_deps.navigation) {
        connect(navigation, &StateNotifierBase::changed, this, [this, navigation] {
            if (navigation->state() == NavigationIndex::purchases)
                m_deps.list.loadFirstPage();
        });
    }
    // The changed signal reports later changes only, so the state already held is painted once by
    // hand. This requests no rows.
    showState();
}

// Returns a holder with the bar and a one pixel divider under it. The bar starts as a child of the
// screen and becomes the holder's child when it is added to the holder's layout.
QWidget* PurchaseDashboardScreen::buildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("purchaseTitleBar"));
    bar->setFixedHeight(60);
    setBackgroundColour(bar, AppColors::white);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    auto* logo = new QLabel(bar);
    logo->setPixmap(appLogo(32));
    row->addWidget(logo);
    auto* title = new QLabel(QStringLiteral("Purchases"), bar);
    title->setObjectName(QStringLiteral("screenTitle"));
    title->setFont(interFont(20, QFont::Bold));
    row->addWidget(title, 1);
    m_add = new QPushButton(shellIcon(QStringLiteral("add"), Qt::white, 16), QStringLiteral("Add"), bar);
    m_add->setObjectName(QStringLiteral("addPurchase"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; font-weight: 600; border: none;"
                                        " border-radius: 8px; padding: 8px 16px; }")
                         + AppTheme::disabledButtonRules());
    // The callback given to the page captures the list holder and not this screen, so it does not
    // depend on the screen still existing when the page closes.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_deps.addPurchase)
            m_deps.addPurchase(this, [list = &m_deps.list] { list->loadFirstPage(); });
    });
    row->addWidget(m_add);

    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    auto* divider = new QWidget(holder);
    divider->setFixedHeight(1);
    setBackgroundColour(divider, AppColors::border);
    column->addWidget(divider);
    return holder;
}

// Builds one card and hands its two changing labels back through figure and line. The label text
// also forms the object name and the style selector, for example "#summaryOverdue", so it must be
// valid as a selector without spaces. The selector limits the border to the card and keeps it off
// the labels inside.
QWidget* PurchaseDashboardScreen::summaryCard(const QString& label, QLabel*& figure, QLabel*& line, const QString& lineText)
{
    auto* card = new QWidget(m_content);
    card->setObjectName(QStringLiteral("summary") + label);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#summary%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 12px; }").arg(label));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(2);
    auto* title = new QLabel(label, card);
    title->setFont(interFont(12, QFont::Medium));
    setTextColour(title, AppColors::textGrey);
    column->addWidget(title);
    figure = new QLabel(card);
    figure->setObjectName(QStringLiteral("figure") + label);
    figure->setFont(interFont(22, QFont::Bold));
    column->addWidget(figure);
    line = new QLabel(lineText, card);
    line->setObjectName(QStringLiteral("line") + label);
    line->setFont(interFont(12, QFont::Normal));
    setTextColour(line, AppColors::textGrey);
    column->addWidget(line);
    return card;
}

// The match is exact and case sensitive: "Paid" is index 3 and gives the fourth chip, while an
// unknown text gives null.
QPushButton* PurchaseDashboardScreen::chip(const QString& filter) const
{
    const int at = int(kFilters.indexOf(filter));
    return at >= 0 ? m_chips[size_t(at)] : nullptr;
}

QWidget* PurchaseDashboardScreen::shownBody() const
{
    return m_body->currentWidget();
}

void PurchaseDashboardScreen::showState()
{
    const PurchaseDashboardState& s = m_deps.list.state();
    m_outstanding->setText(formatRupeesThousands(s.totalOutstanding()));
    // This counts the purchases loaded so far, so it grows as further pages arrive.
    m_count->setText(QString::number(s.items.size()) + QStringLiteral(" purchases"));
    m_overdue->setText(QString::number(s.overdueCount()));
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setStyleSheet(chipStyle(kFilters[int(i)] == s.selectedFilter));

    // A next page (or the spinner after the cards) adds below the cards being read: the list stays
    // where it was. Other rows (a filter, a search, a reload) start from the top.
    QScrollBar* bar = m_view->verticalScrollBar();
    // The position is read before the model changes, because new rows can move the scroll bar.
    const int top = bar->value();
    // With 20 cards shown, 40 items that begin with the same id count as an appended page and keep
    // the position. Five items, or a different first id, go back to the top. The card count is
    // tested first, so row(0) and front() are not reached on empty lists.
    const bool sameStart = m_model->cardCount() > 0 && int(s.items.size()) >= m_model->cardCount()
                           && s.items.front().id == m_model->row(0).id;
    // Filling the model and moving the bar can both emit scrolled before they return. The flag
    // stays up across the two calls, so that redrawing does not itself ask for another page.
    m_showing = true;
    m_model->show(s.items, s.isLoading && !s.items.empty());
    bar->setValue(sameStart ? top : 0);
    m_showing = false;
    // Rows already loaded stay visible during a reload; the lone spinner and the empty text are
    // for a state without items.
    if (s.items.empty())
        m_body->setCurrentWidget(s.isLoading ? m_loading : static_cast<QWidget*>(m_empty));
    else
        m_body->setCurrentWidget(m_view);
}

// A row outside the model, or a missing openPurchase callback, is ignored. The id is read from the
// model, so it belongs to the card as drawn.
void PurchaseDashboardScreen::openCard(int row)
{
    if (row < 0 || row >= m_model->cardCount() || !m_deps.openPurchase)
        return;
    m_deps.openPurchase(m_model->row(row).id, this, [list = &m_deps.list] { list->loadFirstPage(); });
}

// Work is done only when the width crosses the limit: 599 is compact, 600 is not. m_compact starts
// false, which matches the margins and font sizes set while building, so a first wide resize has
// nothing to change.
void PurchaseDashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < kCompactBelow;
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_content->layout()->setContentsMargins(compact ? 10 : 16, compact ? 10 : 16, compact ? 10 : 16, 0);
    m_outstanding->setFont(interFont(compact ? 18 : 22, QFont::Bold));
    m_overdue->setFont(interFont(compact ? 18 : 22, QFont::Bold));
    m_view->cardDelegate()->setCompact(compact);
    m_view->viewport()->update();
}

} // namespace kelvora
