/*
 * Puts the three tabs of returns work under one header and keeps the tab bar and the page stack on
 * the same index. Tab clicks, swipes and the request from the sales tab all change the tab bar;
 * its currentChanged signal then moves the stack and, for a history that is still empty, starts
 * its first read. The width of the screen picks between two looks, which are applied only when the
 * limit is crossed.
 */
#include "features/returns/screens/returns_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/returns/providers/note_list_provider.h"
#include "features/returns/screens/credit_note_history_tab.h"
#include "features/returns/screens/debit_note_tab.h"
#include "features/returns/screens/sales_return_tab.h"
#include "features/returns/widgets/returns_icons.h"
#include "features/returns/widgets/returns_ui.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cstdlib>

namespace kelvora {

ReturnsScreen::ReturnsScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("returnsScreen"));
    // A subclass of QWidget doesn't paint its style sheet background without this attribute, so
    // the page colour set next would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#returnsScreen { background: " CSS_PAGE_BACKGROUND "; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("returnsHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#returnsHeader { background: " CSS_PRIMARY "; }"));
    auto* band = new QVBoxLayout(header);
    band->setContentsMargins(20, 14, 20, 0);
    band->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* icon = returns_ui::iconLabel(QStringLiteral("return"), AppColors::white, 24, header);
    icon->setFixedSize(42, 42);
    icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 12px;"));
    top->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(QStringLiteral("Returns & Notes"), header);
    m_title->setObjectName(QStringLiteral("returnsTitle"));
    setTextColour(m_title, AppColors::white);
    m_subtitle = new QLabel(QStringLiteral("Process returns, credit notes & debit notes"), header);
    m_subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    top->addLayout(titles, 1);
    band->addLayout(top);

    m_tabs = new QTabBar(header);
    m_tabs->setObjectName(QStringLiteral("returnsTabs"));
    m_tabs->setDrawBase(false);
    // The order here is the order of the pages added to the stack below, and onTabChanged,
    // refreshShownHistory and the history request use the indexes 1 and 2 directly. Moving a tab
    // means changing all of these together.
    const struct {
        const char* icon;
        const char* label;
    } tabs[] = {{"return", "Process Return"}, {"receipt", "Credit Notes"}, {"note", "Debit Notes"}};
    for (const auto& t : tabs) {
        // An idle tab gets a white icon at alpha 138 of 255, about 0.54, the same as its text
        // colour in applyCompact's sheet. The selected tab gets full white; it is supplied both as
        // the On state and as the Selected mode.
        QIcon drawn;
        drawn.addPixmap(returnsIcon(QString::fromLatin1(t.icon), QColor(255, 255, 255, 138), 16), QIcon::Normal, QIcon::Off);
        drawn.addPixmap(returnsIcon(QString::fromLatin1(t.icon), AppColors::white, 16), QIcon::Normal, QIcon::On);
        drawn.addPixmap(returnsIcon(QString::fromLatin1(t.icon), AppColors::white, 16), QIcon::Selected, QIcon::Off);
        m_tabs->addTab(drawn, QString::fromLatin1(t.label));
    }
    band->addWidget(m_tabs);
    column->addWidget(header);

    m_content = new QStackedWidget(this);
    m_sales = new SalesReturnTab(scope, m_content);
    m_credit = new CreditNoteHistoryTab(scope, m_content);
    m_debit = new DebitNoteTab(scope, m_content);
    m_content->addWidget(m_sales);
    m_content->addWidget(m_credit);
    m_content->addWidget(m_debit);
    column->addWidget(m_content, 1);

    // Connected once the stack is filled. Adding the first tab already makes it current, and a
    // handler connected before that would run without its pages.
    connect(m_tabs, &QTabBar::currentChanged, this, &ReturnsScreen::onTabChanged);
    connect(m_sales, &SalesReturnTab::historyRequested, this, [this] {
        // Switching alone would leave a history that already holds notes unread, so the first page
        // is asked for here to bring in the note just made.
        setCurrentTab(1);
        m_scope.read(creditNoteListProvider).loadFirstPage();
    });
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on this screen or inside it, and leaves the key to the other
    // screens of the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &ReturnsScreen::refreshShownHistory);
    // Last, because it writes to the title, the tab bar and the debit tab. It also agrees with
    // m_compact starting as false, so the first narrow resize is seen as a change.
    applyCompact(false);
}

void ReturnsScreen::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

void ReturnsScreen::onTabChanged(int index)
{
    m_content->setCurrentIndex(index);
    // A history is read the first time its tab is shown empty; one that holds notes is read again only
    // when the user refreshes it (F5 or its Refresh).
    if (index == 1) {
        auto& list = m_scope.read(creditNoteListProvider);
        // The loading test keeps quick switching between tabs from starting a second read while
        // the first is still under way.
        if (list.state().items.empty() && !list.state().isLoading)
            list.loadFirstPage();
    } else if (index == 2) {
        auto& list = m_scope.read(debitNoteListProvider);
        if (list.state().items.empty() && !list.state().isLoading)
            list.loadFirstPage();
    }
}

// On "Process Return" nothing happens, since that tab has no history.
void ReturnsScreen::refreshShownHistory()
{
    if (m_tabs->currentIndex() == 1)
        m_scope.read(creditNoteListProvider).loadFirstPage();
    else if (m_tabs->currentIndex() == 2)
        m_scope.read(debitNoteListProvider).loadFirstPage();
}

void ReturnsScreen::applyCompact(bool compact)
{
    m_compact = compact;
    m_title->setFont(interFont(compact ? 18 : 22, QFont::Bold));
    m_subtitle->setFont(interFont(compact ? 11 : 12, QFont::Normal));
    // At full width the tabs stretch to fill the bar; when compact they keep their natural width
    // and scroll buttons reach those that don't fit.
    m_tabs->setExpanding(!compact);
    m_tabs->setUsesScrollButtons(compact);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar { background: transparent; }"
                                         "QTabBar::tab { color: rgba(255,255,255,0.54); background: transparent; border: none;"
                                         " padding: 10px 14px; font-size: %1px; font-weight: 600;"
                                         " border-bottom: 3px solid transparent; }"
                                         "QTabBar::tab:selected { color: white; border-bottom: 3px solid white; }")
                              .arg(compact ? 12 : 13));
    m_debit->setCompact(compact);
}

void ReturnsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < compactBelow;
    // Resizing sends many events, and setting fonts and a style sheet on each would be wasteful.
    // Going from 820 to 799 pixels applies the compact look once; going on to 700 does nothing.
    if (compact != m_compact)
        applyCompact(compact);
}

void ReturnsScreen::mousePressEvent(QMouseEvent* event)
{
    // Presses a child control accepts don't reach this handler, so a drag begun on a button or in
    // a text field isn't a swipe. The geometry test leaves out the header.
    m_pressed = event->button() == Qt::LeftButton && m_content->geometry().contains(event->position().toPoint());
    m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void ReturnsScreen::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        const QPoint moved = event->position().toPoint() - m_pressAt;
        // The sideways part must be at least 80 pixels and more than twice the vertical part: 100
        // across and 40 down counts, 100 across and 50 down doesn't.
        if (std::abs(moved.x()) >= swipeDistance && std::abs(moved.y()) * 2 < std::abs(moved.x())) {
            // Dragging left goes to the next tab and dragging right to the one before. The ends
            // don't wrap: a drag to the right on the first tab gives -1 and is dropped.
            const int next = m_tabs->currentIndex() + (moved.x() < 0 ? 1 : -1);
            if (next >= 0 && next < m_tabs->count())
                setCurrentTab(next);
        }
    }
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace kelvora
