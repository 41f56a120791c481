/*
 * Loads the outgoing challans page by page, the incoming ones as a single list, and one outgoing
 * challan in detail. The outgoing list leaves paging to PagedList and supplies only the fetch and
 * the filter. The incoming list sends every load through m_gate, which folds overlapping requests
 * into one loop, while the detail numbers its loads and keeps only the newest reply. Updating,
 * deleting or unreconciling an incoming challan and cancelling an outgoing one start a reload once
 * the server agrees.
 */
#include "features/challans/providers/challan_list_provider.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "features/challans/services/challan_service.h"

#include <algorithm>

namespace kelvora {

namespace {

// Case is ignored, so "Active" and "ACTIVE" count as well; any other status does not.
bool isActiveStatus(const QString& status)
{
    return status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0;
}

} // namespace

// --- Outgoing list -------------------------------------------------------------------------------------

std::unique_ptr<ChallanListNotifier> createChallanListNotifier(Ref& ref)
{
    ProviderHandle<ChallanRepository> repository = ref.read(challanRepositoryProvider);
    return std::make_unique<ChallanListNotifier>([repository](int page, QString search, QString status) {
        return repository->getChallans(page, std::move(search), std::move(status));
    });
}

// Counts the rows held in the state, not what the server has in total: "active", "Active" and
// "cancelled" give 2.
int ChallanListState::totalChallans() const
{
    return int(std::count_if(items.begin(), items.end(), [](const ChallanListItem& row) { return isActiveStatus(row.status); }));
}

// Uses the same test as totalChallans(), so both figures cover the same rows: an active 500 and a
// cancelled 300 give 500.
double ChallanListState::totalValue() const
{
    double value = 0;
    for (const ChallanListItem& row : items)
        if (isActiveStatus(row.status))
            value += row.totalValue;
    return value;
}

// The filter is read from the state at each request and not captured once, which is why setFilter
// only has to store it before loading.
ChallanListNotifier::ChallanListNotifier(Fetch fetch)
    : PagedList([this, fetch = std::move(fetch)](Ask ask) { return pageOf(fetch, ask.page, ask.search, state().selectedFilter); },
                {.end = PageEnd::anyRows, .oneAtATime = true})
{
}

// The arguments are taken by value because a coroutine keeps its parameters in its own frame,
// where they outlast the await; references might not.
QCoro::Task<Result<PageReply<ChallanListItem>>> ChallanListNotifier::pageOf(Fetch fetch, int page, QString search,
                                                                           QString status)
{
    Result<std::vector<ChallanListItem>> reply = co_await settled(fetch(page, std::move(search), std::move(status)));
    Result<PageReply<ChallanListItem>> read = reply.isFailure()
        ? Result<PageReply<ChallanListItem>>(reply.failure())
        : Success{PageReply<ChallanListItem>{.items = std::move(reply.data())}};
    co_return read;
}

QCoro::Task<void> ChallanListNotifier::setFilter(QString filter)
{
    if (filter == state().selectedFilter)
        co_return;
    // Must come before loadFirstPage(), which would otherwise ask with the old filter.
    update([&](ChallanListState& s) { s.selectedFilter = filter; });
    co_await loadFirstPage();
}

// --- Incoming list -------------------------------------------------------------------------------------

IncomingChallanNotifier::Sources IncomingChallanNotifier::liveSources(std::function<ChallanRepository&()> repository)
{
    // Each source calls repository() when it is used, not while the set is being put together.
    Sources s;
    s.list = [repository](QString status) { return repository().getIncomingChallans(std::move(status)); };
    s.update = [repository](QString id, json body) { return repository().updateIncomingChallan(std::move(id), std::move(body)); };
    s.remove = [repository](QString id) { return repository().deleteIncomingChallan(std::move(id)); };
    s.unreconcile = [repository](QString id) { return repository().unreconcileIncomingChallan(std::move(id)); };
    return s;
}

std::unique_ptr<IncomingChallanNotifier> createIncomingChallanNotifier(Ref& ref)
{
    ProviderHandle<ChallanRepository> repository = ref.read(challanRepositoryProvider);
    return std::make_unique<IncomingChallanNotifier>(
        IncomingChallanNotifier::liveSources([repository]() -> ChallanRepository& { return *repository; }));
}

IncomingChallanNotifier::IncomingChallanNotifier(Sources sources) : m_sources(std::move(sources))
{
    // Not awaited: a QCoro task starts at once and runs on when its handle is dropped.
    load();
}

// When a load is already running, load() returns at once, so this can finish before the new rows
// are there.
QCoro::Task<void> IncomingChallanNotifier::refresh()
{
    co_await load();
}

QCoro::Task<void> IncomingChallanNotifier::setFilter(QString filter)
{
    if (filter == state().selectedFilter)
        co_return;
    update([&](IncomingChallanState& s) { s.selectedFilter = filter; });
    co_await load();
}

QCoro::Task<Result<ChallanDetail>> IncomingChallanNotifier::updateIncomingChallan(QString id, json body)
{
    const Guarded<IncomingChallanNotifier> self(this);
    Result<ChallanDetail> result = co_await settled(m_sources.update(std::move(id), std::move(body)));
    // The reload is started but not awaited, so the caller gets its result before the list is
    // fresh. After a failure nothing is reloaded. Deleting and unreconciling follow the same
    // pattern.
    if (self && result.isSuccess())
        load();
    co_return result;
}

QCoro::Task<Result<bool>> IncomingChallanNotifier::deleteIncomingChallan(QString id)
{
    const Guarded<IncomingChallanNotifier> self(this);
    Result<bool> result = co_await settled(m_sources.remove(std::move(id)));
    if (self && result.isSuccess())
        load();
    co_return result;
}

QCoro::Task<Result<bool>> IncomingChallanNotifier::unreconcileIncomingChallan(QString id)
{
    const Guarded<IncomingChallanNotifier> self(this);
    Result<bool> result = co_await settled(m_sources.unreconcile(std::move(id)));
    if (self && result.isSuccess())
        load();
    co_return result;
}

QCoro::Task<void> IncomingChallanNotifier::load()
{
    // When a load is running, the request is left to that one. If the filter changes from A to B
    // during a request for A, finish() reports it once A's reply is in, that reply is dropped, and
    // the loop asks again with B.
    if (!m_gate.start())
        co_return;
    const Guarded<IncomingChallanNotifier> self(this);
    update([](IncomingChallanState& s) { s.isLoading = true; });
    for (;;) {
        Result<std::vector<IncomingChallanListItem>> reply = co_await settled(m_sources.list(state().selectedFilter));
        // Has to precede m_gate.finish(), since the gate is a member and goes with the notifier.
        if (!self)
            co_return;
        if (m_gate.finish())
            continue; // asked for again meanwhile: the rows may be from before a change
        if (reply.isFailure()) {
            // The earlier rows and figures stay on show; only the loading flag is taken back.
            update([](IncomingChallanState& s) { s.isLoading = false; });
            co_return;
        }
        std::vector<IncomingChallanListItem>& rows = reply.data();
        update([&](IncomingChallanState& s) {
            // Both figures are worked out afresh before the rows are moved into the state. A
            // pending row of 100 and a reconciled one of 250 give pendingCount 1 and totalValue
            // 350, as the value covers every row.
            s.pendingCount = 0;
            s.totalValue = 0;
            for (const IncomingChallanListItem& row : rows) {
                s.pendingCount += row.reconciliationStatus == ReconciliationStatus::pending ? 1 : 0;
                s.totalValue += row.totalValue;
            }
            s.challans = std::move(rows);
            s.isLoading = false;
        });
        co_return;
    }
}

// --- Outgoing detail -----------------------------------------------------------------------------------

std::unique_ptr<ChallanDetailNotifier> createChallanDetailNotifier(Ref& ref, const QString& id)
{
    ProviderHandle<ChallanRepository> repository = ref.read(challanRepositoryProvider);
    return std::make_unique<ChallanDetailNotifier>(id, [repository]() -> ChallanRepository& { return *repository; });
}

ChallanDetailNotifier::ChallanDetailNotifier(QString id, std::function<ChallanRepository&()> repository)
    : m_id(std::move(id)), m_repository(std::move(repository))
{
    loadChallan();
}

QCoro::Task<void> ChallanDetailNotifier::loadChallan()
{
    const Guarded<ChallanDetailNotifier> self(this);
    // If a cancel starts load 2 while load 1 is still out, the reply to load 1 is ignored whenever
    // it comes.
    const quint64 load = m_loads.next();
    update([](ChallanDetailState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    Result<ChallanDetail> reply = co_await settled(m_repository().getChallanById(m_id));
    // An outdated reply leaves isLoading set, because the newer load is still running and will
    // clear it.
    if (!self || !m_loads.isCurrent(load))
        co_return;
    update([&](ChallanDetailState& s) {
        s.isLoading = false;
        if (reply.isSuccess())
            s.challan = std::move(reply.data());
        else
            s.errorMessage = reply.failure().message;
    });
}

QCoro::Task<Result<bool>> ChallanDetailNotifier::cancelChallan()
{
    const Guarded<ChallanDetailNotifier> self(this);
    Result<bool> result = co_await settled(m_repository().cancelChallan(m_id));
    // Fetches the challan again so that its new status comes from the server.
    if (self && result.isSuccess())
        loadChallan();
    co_return result;
}

QCoro::Task<Result<bool>> ChallanDetailNotifier::deleteChallan()
{
    // No guard is needed, as nothing of the notifier is used after the await, and there is no
    // reload because the challan no longer exists.
    Result<bool> result = co_await settled(m_repository().deleteChallan(m_id));
    co_return result;
}

} // namespace kelvora
