/*
 * Keeps the tabs and the navigation index in step in both directions. A new index rewrites the
 * active tab; switching, opening or closing changes the tabs first and then passes the active
 * tab's index to the controller.
 */
#include "providers/tabs_provider.h"

#include <QUuid>

namespace kelvora {

const AppTab& TabsState::activeTab() const
{
    return tabs.at(activeIndex());
}

int TabsState::activeIndex() const
{
    const int index = indexOf(activeTabId);
    return index < 0 ? 0 : index;
}

int TabsState::indexOf(const QString& id) const
{
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).id == id)
            return i;
    }
    return -1;
}

QString TabsNotifier::newTabId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TabsState TabsNotifier::initialState()
{
    const AppTab first{newTabId(), NavigationIndex::dashboard, navigationTitle(NavigationIndex::dashboard)};
    return TabsState{{first}, first.id};
}

TabsNotifier::TabsNotifier(NavigationIndexController& navigation)
    : StateNotifier<TabsState>(initialState()), m_navigation(&navigation)
{
    connect(&navigation, &StateNotifierBase::changed, this, [this] {
        if (m_navigation)
            updateCurrentTab(m_navigation->state());
    });
    // The shell may have chosen the start screen before the tabs existed (the inventory module).
    if (navigation.state() != NavigationIndex::dashboard)
        updateCurrentTab(navigation.state());
}

void TabsNotifier::updateCurrentTab(int index)
{
    const TabsState& current = state();
    const int active = current.activeIndex();
    // Ends the round trip: an index that came from the active tab itself finds nothing to change.
    if (current.tabs.at(active).navIndex == index)
        return;
    update([&](TabsState& s) {
        s.tabs[active].navIndex = index;
        s.tabs[active].title = navigationTitle(index);
    });
}

void TabsNotifier::syncNavigation(int index)
{
    if (m_navigation && m_navigation->state() != index)
        m_navigation->setState(index);
}

void TabsNotifier::switchTab(const QString& id)
{
    const int index = state().indexOf(id);
    const AppTab& target = state().tabs.at(index < 0 ? 0 : index);
    // Copied out first, since `target` refers into the state that the update changes.
    const int navIndex = target.navIndex;
    // The tab must be active before the index moves, or the change of index would rewrite the tab
    // being left. An unknown id falls back to the first tab, here and in activeIndex.
    update([&](TabsState& s) { s.activeTabId = id; });
    syncNavigation(navIndex);
}

void TabsNotifier::openNewTab()
{
    const AppTab tab{newTabId(), NavigationIndex::dashboard, navigationTitle(NavigationIndex::dashboard)};
    update([&](TabsState& s) {
        s.tabs.append(tab);
        s.activeTabId = tab.id;
    });
    syncNavigation(tab.navIndex);
}

void TabsNotifier::closeTab(const QString& id)
{
    const TabsState& current = state();
    // The last tab cannot be closed, which keeps the list non-empty as activeTab requires.
    if (current.tabs.size() <= 1)
        return;
    const int closing = current.indexOf(id);
    if (closing < 0)
        return;

    int navIndex = 0;
    update([&](TabsState& s) {
        s.tabs.removeAt(closing);
        // `closing` is a place in the old list. With A, B, C and B active, closing B (1) activates
        // A (0); closing an active A (0) activates B, which has moved to 0. Closing an inactive
        // tab leaves the active one as it was.
        if (s.activeTabId == id)
            s.activeTabId = s.tabs.at(closing == 0 ? 0 : closing - 1).id;
        navIndex = s.activeTab().navIndex;
    });
    syncNavigation(navIndex);
}

} // namespace kelvora
