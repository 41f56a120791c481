/*
 * Holds the chosen period and runs the two requests of the GST screen against the service. Each
 * load marks the state as loading and clears the old error, waits for the reply, then stores
 * either the figures or the failure's message. Both share one loading flag and one error text.
 * After each wait the notifier checks that it still exists before it touches the state.
 */
#include "features/gst_compliance/providers/gst_compliance_provider.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/gst_compliance/services/gst_compliance_service_provider.h"

namespace kelvora {

const Provider<GstComplianceNotifier> gstComplianceProvider{
    QStringLiteral("gstCompliance"),
    [](Ref& ref) { return std::make_unique<GstComplianceNotifier>(ref.watch(gstComplianceServiceProvider)); },
    Lifetime::signedIn};

QString GstComplianceState::periodString() const
{
    return GstComplianceService::gstr1Period(period());
}

QString GstComplianceState::usagePeriodString() const
{
    return GstComplianceService::usagePeriod(period());
}

GstComplianceNotifier::GstComplianceNotifier(GstComplianceService& service) : m_service(service)
{
    const QDate today = Clock::today();
    update([&](GstComplianceState& s) {
        s.selectedMonth = today.month();
        s.selectedYear = today.year();
    });
}

// Ends the guards first, so that a load still waiting for its reply finds `self` false and leaves
// the state alone.
GstComplianceNotifier::~GstComplianceNotifier()
{
    endGuards(this);
}

// The month has to be 1 to 12, as period() builds a QDate from it without a check.
void GstComplianceNotifier::setPeriod(int month, int year)
{
    update([&](GstComplianceState& s) {
        s.selectedMonth = month;
        s.selectedYear = year;
    });
}

QCoro::Task<void> GstComplianceNotifier::loadGstr1Preview()
{
    // loadUsage sets the same flag, so a preview asked for while the usage is loading is dropped,
    // not queued.
    if (state().isLoading)
        co_return;
    const Guarded<GstComplianceNotifier> self(this);
    // Read before the wait, so a later setPeriod does not change the request under way.
    const QDate period = state().period();
    update([](GstComplianceState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    Result<Gstr1PreviewResponse> reply = co_await settled(m_service.previewGstr1(period));
    if (!self)
        co_return;
    update([&](GstComplianceState& s) {
        s.isLoading = false;
        if (reply.isSuccess())
            s.gstr1Preview = reply.data();
        else
            s.errorMessage = reply.failure().message;
    });
}

QCoro::Task<void> GstComplianceNotifier::loadUsage()
{
    const Guarded<GstComplianceNotifier> self(this);
    const QDate period = state().period();
    update([](GstComplianceState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    Result<ApiUsageResponse> reply = co_await settled(m_service.getUsage(period));
    if (!self)
        co_return;
    update([&](GstComplianceState& s) {
        s.isLoading = false;
        if (reply.isSuccess())
            s.usageData = reply.data();
        else
            s.errorMessage = reply.failure().message;
    });
}

} // namespace kelvora
