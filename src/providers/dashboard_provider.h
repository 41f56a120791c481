#pragma once

// The home screen's figures and how they are loaded: the last statistics received stay through later
// loads and failures; a load that fails keeps them and records its message.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/dashboard_stats.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace kelvora::dashboard {

struct DashboardState {
    // Shared, so that a view tells a new reply from the one it shows by its address.
    std::shared_ptr<const DashboardStats> stats;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> lastRefreshed; // local time of the last load that worked
};

class DashboardNotifier : public StateNotifier<DashboardState> {
public:
    using Fetch = std::function<QCoro::Task<Result<DashboardStats>>()>;

    explicit DashboardNotifier(Fetch fetch) : m_fetch(std::move(fetch)) {}
    ~DashboardNotifier() override;

    // The first load and the screen's Retry. Loads are not queued: each sets the state when its reply
    // arrives, so the last reply decides.
    QCoro::Task<void> load();
    // The screen's Refresh, choosing the dashboard, and the server reachable again.
    QCoro::Task<void> refresh() { return load(); }

private:
    Fetch m_fetch;
};

std::unique_ptr<DashboardNotifier> createDashboardNotifier(Ref& ref);

// Loads when made. Discarded at sign-in and sign-out, by the restart and after every sale; saving or
// deleting a medicine discards it too.
inline const Provider<DashboardNotifier> dashboardProvider{
    QStringLiteral("dashboard"), createDashboardNotifier, Lifetime::signedIn | Lifetime::restart | Lifetime::sale};

} // namespace kelvora::dashboard
