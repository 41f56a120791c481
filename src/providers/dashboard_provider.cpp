/*
 * Loads the home screen's statistics through the dashboard service and publishes the outcome as
 * notifier state; a guard tells a load that its notifier was destroyed while it waited.
 */
#include "providers/dashboard_provider.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "services/dashboard_service.h"

namespace kelvora::dashboard {

std::unique_ptr<DashboardNotifier> createDashboardNotifier(Ref& ref)
{
    DashboardService& service = ref.watch(dashboardServiceProvider);
    // The fetch holds the service by reference, so the service must outlive the notifier.
    auto notifier = std::make_unique<DashboardNotifier>([&service] { return service.getDashboardStats(); });
    notifier->load();
    return notifier;
}

DashboardNotifier::~DashboardNotifier() { endGuards(this); }

QCoro::Task<void> DashboardNotifier::load()
{
    // Made before the wait, because afterwards the notifier may be gone and neither its state nor
    // its members may be touched.
    const Guarded<DashboardNotifier> self(this);
    update([](DashboardState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    Result<DashboardStats> reply = co_await settled(m_fetch());
    if (!self)
        co_return;
    if (reply.isSuccess()) {
        update([&](DashboardState& s) {
            s.isLoading = false;
            s.stats = std::make_shared<const DashboardStats>(std::move(reply.data()));
            s.lastRefreshed = Clock::now();
            s.errorMessage.reset();
        });
    } else {
        update([&](DashboardState& s) {
            s.isLoading = false;
            s.errorMessage = reply.failure().message;
        });
    }
}

} // namespace kelvora::dashboard
