#include "screens/shell/workspace.h"

#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"
#include "screens/shell/main_screens.h"

#include <QVBoxLayout>

namespace kelvora {

ShellWorkspace::ShellWorkspace(ProviderContainer& container, TabsNotifier& tabs, QWidget* parent)
    : QStackedWidget(parent), m_container(container), m_tabs(&tabs)
{
    setObjectName(QStringLiteral("shellWorkspace"));
    connect(&tabs, &StateNotifierBase::changed, this, &ShellWorkspace::sync);
    connect(&container, &ProviderContainer::disposed, this, [this](const QString& name) {
        if (name != tabScopesProvider.name())
            return;
        // The screens still point into the old scopes: they go now, and come back in the new scopes
        // once the disposal has finished.
        dropAllPages();
        QMetaObject::invokeMethod(this, &ShellWorkspace::sync, Qt::QueuedConnection);
    });
    sync();
}

void ShellWorkspace::dropAllPages()
{
    for (auto& [id, page] : m_pages) {
        if (!page.frame)
            continue;
        removeWidget(page.frame);
        page.frame->hide();
        page.frame->setParent(nullptr);
        page.frame->deleteLater();
    }
    m_pages.clear();
    m_scopes = nullptr;
}

QWidget* ShellWorkspace::pageOf(const QString& tabId) const
{
    auto it = m_pages.find(tabId);
    return it == m_pages.end() ? nullptr : it->second.frame;
}

QWidget* ShellWorkspace::screenOf(const QString& tabId) const
{
    auto it = m_pages.find(tabId);
    return it == m_pages.end() ? nullptr : it->second.screen;
}

void ShellWorkspace::buildScreen(const QString& tabId, Page& page, int navIndex)
{
    if (page.screen) {
        // A screen may be replaced from inside one of its own handlers: let it finish first.
        page.screen->hide();
        page.screen->setParent(nullptr);
        page.screen->deleteLater();
        page.screen = nullptr;
    }
    page.navIndex = navIndex;
    ProviderContainer& scope = m_scopes->scopeFor(tabId);
    page.screen = mainScreenFor(navIndex).create(scope, page.frame.data());
    page.frame->layout()->addWidget(page.screen);
    // Shown now rather than on the next turn of the event loop (as a layout would): the key that chose
    // the screen is followed at once by keys meant for it.
    page.screen->show();
}

void ShellWorkspace::sync()
{
    if (!m_tabs)
        return;
    TabScopes& scopes = m_container.read(tabScopesProvider);
    if (m_scopes != &scopes) {
        dropAllPages();
        m_scopes = &scopes;
    }
    const TabsState& state = m_tabs->state();

    // Pages of closed tabs go (their scopes go with the tabs).
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (state.indexOf(it->first) < 0 || !it->second.frame) {
            if (QWidget* frame = it->second.frame) {
                removeWidget(frame);
                frame->deleteLater();
            }
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }

    for (int place = 0; place < state.tabs.size(); ++place) {
        const AppTab& tab = state.tabs.at(place);
        auto it = m_pages.find(tab.id);
        if (it == m_pages.end()) {
            Page page;
            page.frame = new QWidget(this);
            page.frame->setObjectName(QStringLiteral("workspacePage"));
            page.frame->setProperty("tabId", tab.id);
            auto* layout = new QVBoxLayout(page.frame);
            layout->setContentsMargins(0, 0, 0, 0);
            it = m_pages.emplace(tab.id, page).first;
        }
        if (it->second.navIndex != tab.navIndex || !it->second.screen)
            buildScreen(tab.id, it->second, tab.navIndex);
        // Keep the stack in tab order.
        if (indexOf(it->second.frame) != place) {
            removeWidget(it->second.frame);
            insertWidget(place, it->second.frame);
        }
    }

    if (QWidget* active = pageOf(state.activeTab().id))
        setCurrentWidget(active);
}

} // namespace kelvora
