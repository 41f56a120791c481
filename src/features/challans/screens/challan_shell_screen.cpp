/*
 * Puts the outgoing and incoming challan lists behind two tabs and keeps one of them in the stack
 * at a time. A change of tab runs showTab(), which takes the old list out of m_pages, builds the
 * one for the new index and makes it current. The incoming list is also handed a callback that
 * opens a reconcile page for the challans passed to it.
 */
#include "features/challans/screens/challan_shell_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/challans/screens/outgoing_challan_list_screen.h"
#include "features/challans/screens/bulk_reconcile_screen.h"
#include "features/challans/screens/incoming_challan_list_screen.h"
#include "features/challans/screens/reconcile_screen.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelvora {

ChallanShellScreen::ChallanShellScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("challanShell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget(this);
    setBackgroundColour(strip, AppColors::white);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(12, 0, 12, 0);
    m_tabs = new QTabBar(strip);
    m_tabs->setObjectName(QStringLiteral("challanTabs"));
    m_tabs->addTab(QStringLiteral("Outgoing"));
    m_tabs->addTab(QStringLiteral("Incoming"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 10px 22px; color: " CSS_TEXT_GREY "; border: none; border-bottom: 3px solid transparent; }"
        "QTabBar::tab:selected { color: " CSS_PRIMARY "; border-bottom: 3px solid " CSS_PRIMARY "; }"));
    stripLayout->addWidget(m_tabs);
    column->addWidget(strip);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    setTextColour(divider, AppColors::border);
    column->addWidget(divider);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    // Connected only after both tabs are in: QTabBar emits currentChanged when its first tab is
    // added, and showTab() needs m_pages, which is made later. The first list is therefore shown
    // by the direct call that follows.
    connect(m_tabs, &QTabBar::currentChanged, this, &ChallanShellScreen::showTab);
    showTab(0);
}

QWidget* ChallanShellScreen::currentList() const
{
    return m_pages->currentWidget();
}

void ChallanShellScreen::showTab(int index)
{
    // Each list is made anew when its tab is shown; its rows live in its holder.
    if (QWidget* old = m_pages->currentWidget()) {
        // removeWidget() only takes the page out of the stack and leaves it alive, so it is
        // deleted separately, once control is back in the event loop.
        m_pages->removeWidget(old);
        old->deleteLater();
    }
    // Expects at least one challan, as it reads the first. One challan opens the single page by
    // its id; three open the bulk page with all three and the supplier name of the first.
    const auto reconcile = [this](const std::vector<IncomingChallanListItem>& challans, QWidget* over, std::function<void()> closed) {
        if (challans.size() == 1) {
            ReconcileScreen::open(m_scope, challans.front().id, over, std::move(closed));
            return;
        }
        BulkReconcileScreen::open(m_scope, challans.front().supplierName, challans, over, std::move(closed));
    };
    QWidget* page = index == 0 ? static_cast<QWidget*>(new OutgoingChallanListScreen(m_scope, m_pages))
                               : new IncomingChallanListScreen(m_scope, m_pages, reconcile);
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

} // namespace kelvora
