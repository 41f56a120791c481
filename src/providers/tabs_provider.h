#pragma once

// The workspace tabs: each shows the main screen of its own navigation index; the active tab follows the
// navigation index and the navigation index follows the active tab.

#include "core/container/provider_container.h"
#include "providers/navigation_provider.h"

#include <QPointer>
#include <QString>
#include <QVector>

namespace kelvora {

struct AppTab {
    QString id;       // a random version-4 UUID, fixed for the tab's life
    int navIndex = 0;
    QString title;

    bool operator==(const AppTab&) const = default;
};

struct TabsState {
    QVector<AppTab> tabs;  // never empty
    QString activeTabId;

    // The tab whose id is activeTabId; the first tab when none is.
    const AppTab& activeTab() const;
    int activeIndex() const;  // its place in tabs
    int indexOf(const QString& id) const;  // -1 when no tab has this id

    bool operator==(const TabsState&) const = default;
};

class TabsNotifier : public StateNotifier<TabsState> {
    Q_OBJECT
public:
    explicit TabsNotifier(NavigationIndexController& navigation);

    void switchTab(const QString& id);
    void closeTab(const QString& id);
    void openNewTab();

    static QString newTabId();

private:
    static TabsState initialState();
    void updateCurrentTab(int index);
    void syncNavigation(int index);

    QPointer<NavigationIndexController> m_navigation;
};

// Made when the main shell is first drawn; a token refresh and the restart keep the tabs. They belong to
// the signed-in user: sign-out ends them with their scopes, and the next user starts with one new tab.
inline const Provider<TabsNotifier> tabsProvider{"tabs", [](Ref& ref) {
    return std::make_unique<TabsNotifier>(ref.watch(navigationIndexProvider));
}, Lifetime::signedIn};

} // namespace kelvora
