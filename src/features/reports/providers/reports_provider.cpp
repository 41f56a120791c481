/*
 * Feeds the reports screen's state from three calls made together and from one download at a time
 * per call of downloadReport. The constructor sets the period and starts the first load; later
 * loads take the period from the state. A change of period during a load only raises a flag, and
 * the load that is running starts the next one when it ends. The coroutines hold a guard on the
 * notifier and look at it after awaiting, before they touch any member.
 */
#include "features/reports/providers/reports_provider.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/reports/services/reports_service.h"

#include <QCoro/QCoroTask>

namespace kelvora::reports {

std::unique_ptr<ReportsNotifier> createReportsNotifier(Ref& ref)
{
    // The sources keep a reference to the service, so it has to outlive the notifier.
    ReportsService& service = ref.watch(reportsServiceProvider);
    ReportsNotifier::Sources s;
    s.stats = [&service] { return service.getDashboardStats(); };
    s.profitLoss = [&service](QDateTime from, QDateTime to) { return service.getProfitLoss(from, to); };
    s.gstSummary = [&service](QDateTime from, QDateTime to) { return service.getGstr3bSummary(from, to); };
    return std::make_unique<ReportsNotifier>(std::move(s));
}

ReportsNotifier::ReportsNotifier(Sources sources) : m_sources(std::move(sources))
{
    const QDateTime now = Clock::now();
    update([&](ReportsState& s) {
        // 2,592,000 seconds back. The period is set before loadAll() reads it, and it keeps the
        // time of day rather than starting at midnight.
        s.fromDate = now.addSecs(-30 * 24 * 3600);
        s.toDate = now;
    });
    loadAll();
}

// Ends the guards, so that a load or download resumed later finds `self` false and leaves the
// state alone.
ReportsNotifier::~ReportsNotifier() { endGuards(this); }

QCoro::Task<void> ReportsNotifier::loadAll()
{
    if (state().isLoading)
        co_return;
    const Guarded<ReportsNotifier> self(this);
    // Cleared as the load begins: once raised again, it means that the period was changed while
    // this load ran.
    m_periodChanged = false;
    update([](ReportsState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    const QDateTime from = state().fromDate;
    const QDateTime to = state().toDate;
    // All three asked before any is awaited.
    QCoro::Task<Result<DashboardStats>> statsCall = settled(m_sources.stats());
    QCoro::Task<Result<ProfitLossData>> pnlCall = settled(m_sources.profitLoss(from, to));
    QCoro::Task<Result<Gstr3bSummary>> gstCall = settled(m_sources.gstSummary(from, to));
    Result<DashboardStats> stats = co_await std::move(statsCall);
    Result<ProfitLossData> pnl = co_await std::move(pnlCall);
    Result<Gstr3bSummary> gst = co_await std::move(gstCall);
    if (!self)
        co_return;

    if (m_periodChanged) {
        // Asked for the earlier period: only the figures of the day and month still hold.
        update([&](ReportsState& s) {
            s.isLoading = false;
            if (stats.isSuccess())
                s.stats = std::make_shared<const DashboardStats>(std::move(stats.data()));
        });
        // The update above has already cleared isLoading; otherwise this call would return at its
        // first check.
        loadAll();
        co_return;
    }
    const bool allFailed = stats.isFailure() && pnl.isFailure() && gst.isFailure();
    update([&](ReportsState& s) {
        s.isLoading = false;
        if (stats.isSuccess())
            s.stats = std::make_shared<const DashboardStats>(std::move(stats.data()));
        if (pnl.isSuccess())
            s.profitLoss = std::make_shared<const ProfitLossData>(std::move(pnl.data()));
        if (gst.isSuccess())
            s.gstSummary = std::make_shared<const Gstr3bSummary>(std::move(gst.data()));
        s.errorMessage = allFailed ? std::optional(loadFailed) : std::nullopt;
    });
}

void ReportsNotifier::setDateRange(QDateTime from, QDateTime to)
{
    // The state takes the period first, as loadAll() reads it from there. Several changes during
    // one load lead to a single reload, for the last period chosen.
    update([&](ReportsState& s) {
        s.fromDate = from;
        s.toDate = to;
    });
    if (state().isLoading) {
        m_periodChanged = true;
        return;
    }
    loadAll();
}

// Both parameters are taken by value and so live in the coroutine's frame: the downloader and its
// captures stay alive while its task is awaited.
QCoro::Task<void> ReportsNotifier::downloadReport(Downloader downloader, QString label)
{
    const Guarded<ReportsNotifier> self(this);
    update([](ReportsState& s) {
        s.isDownloading = true;
        s.downloadMessage.reset();
    });
    const Result<QString> outcome = co_await settled(downloader());
    if (!self)
        co_return;
    const QString message = outcome.isSuccess()
                                ? label + QStringLiteral(" saved to: ") + outcome.data()
                                : QStringLiteral("Failed to download ") + label + QStringLiteral(": ") + outcome.failure().message;
    update([&](ReportsState& s) {
        s.isDownloading = false;
        s.downloadMessage = message;
    });
}

} // namespace kelvora::reports
