#pragma once

// One state scope per workspace tab, found by the tab's id: it holds the tab's own instances of the
// providers tagged Lifetime::perTab (the unfinished documents and forms); everything else is shared.
//
// The scopes live here, in the application-wide container, and not in the views: the signed-in view is
// rebuilt for every new access token, and a silent token refresh must not throw away a half-made sale.
// A scope goes when its tab is closed, and all of them go when the signed-in session ends or the
// title bar's restart runs (the provider below is disposed then). Sign-out also ends the tabs.

#include "core/container/provider_container.h"
#include "providers/tabs_provider.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

namespace kelvora {

class TabScopes : public QObject {
    Q_OBJECT
public:
    TabScopes(ProviderContainer& root, TabsNotifier& tabs);
    ~TabScopes() override;

    // The tab's scope, made on first use.
    ProviderContainer& scopeFor(const QString& tabId);
    bool hasScope(const QString& tabId) const { return m_scopes.count(tabId) > 0; }
    int scopeCount() const { return static_cast<int>(m_scopes.size()); }

private:
    void dropClosedTabs();

    ProviderContainer& m_root;
    QPointer<TabsNotifier> m_tabs;
    std::map<QString, std::unique_ptr<ProviderContainer>> m_scopes;
    std::vector<QString> m_order;  // creation order, for disposal newest first
};

// The scopes of the signed-in session. Disposed (with every tab's form state) by the restart and when
// the session ends; a new access token alone keeps them.
extern const Provider<TabScopes> tabScopesProvider;

} // namespace kelvora
