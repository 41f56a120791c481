#include "providers/tab_scopes.h"

#include "providers/app_providers.h"
#include "providers/api_config_provider.h"

#include <algorithm>

namespace kelvora {

const Provider<TabScopes> tabScopesProvider{"tabScopes", [](Ref& ref) {
    // A restart, a sign-out and a sign-in (or a move to another server) start every tab's forms afresh;
    // a new access token for the same session does not. The scopes go with the tabs (sign-out ends them).
    ref.watchState(appRestartProvider);
    ref.watchSelect(apiConfigProvider, [](const ApiConfig& config) {
        return config.hasToken() ? config.baseUrl : QString();
    });
    return std::make_unique<TabScopes>(ref.container(), ref.watch(tabsProvider));
}};

TabScopes::TabScopes(ProviderContainer& root, TabsNotifier& tabs)
    : m_root(root), m_tabs(&tabs)
{
    connect(&tabs, &StateNotifierBase::changed, this, &TabScopes::dropClosedTabs);
}

TabScopes::~TabScopes()
{
    while (!m_order.empty()) {
        const QString id = m_order.back();
        m_order.pop_back();
        m_scopes.erase(id);
    }
}

ProviderContainer& TabScopes::scopeFor(const QString& tabId)
{
    auto it = m_scopes.find(tabId);
    if (it == m_scopes.end()) {
        it = m_scopes.emplace(tabId, std::make_unique<ProviderContainer>(std::vector<Override>{}, &m_root, Lifetime::perTab)).first;
        m_order.push_back(tabId);
    }
    return *it->second;
}

void TabScopes::dropClosedTabs()
{
    if (!m_tabs)
        return;
    const TabsState& state = m_tabs->state();
    std::vector<QString> closed;
    for (const auto& [id, scope] : m_scopes) {
        if (state.indexOf(id) < 0)
            closed.push_back(id);
    }
    for (const QString& id : closed) {
        // Taken out of the map first, so that a disposal callback never finds a half-destroyed scope.
        auto scope = std::move(m_scopes.at(id));
        m_scopes.erase(id);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
        scope.reset();
    }
}

} // namespace kelvora
