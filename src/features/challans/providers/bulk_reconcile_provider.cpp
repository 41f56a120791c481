/*
 * Carries out the state changes behind bulk reconciliation. An opening replaces the whole state
 * and loads the details, and the merged lines are rebuilt from selection and details whenever
 * either changes. A comparison sets bill lines against those merged lines, and the run splits the
 * compared rows back over the selected challans. Coroutines copy what they need from the state
 * before suspending, and after each wait check that the holder and the opening are still current
 * before writing.
 */
#include "features/challans/providers/bulk_reconcile_provider.h"

#include "core/clock.h"
#include "core/guarded.h"
#include "core/settled_result.h"

#include <algorithm>

namespace kelvora {

bool BulkReconcileState::isSelected(const QString& id) const
{
    return std::find(selectedChallanIds.begin(), selectedChallanIds.end(), id) != selectedChallanIds.end();
}

// The explicit empty check matters because all_of over an empty selection would be true.
bool BulkReconcileState::allDetailsLoaded() const
{
    if (challanDetails.isEmpty())
        return false;
    return std::all_of(selectedChallanIds.begin(), selectedChallanIds.end(), [this](const QString& id) { return challanDetails.contains(id); });
}

// Sums the list rows' totals, so the figure does not depend on the details having loaded.
double BulkReconcileState::selectedTotalValue() const
{
    double sum = 0;
    for (const IncomingChallanListItem& c : challans)
        if (isSelected(c.id))
            sum += c.totalValue;
    return sum;
}

QString BulkReconcileState::selectedDetailFailures() const
{
    QStringList lines;
    for (const auto& [id, why] : detailFailures)
        if (isSelected(id))
            lines << why;
    return lines.join(QLatin1Char('\n'));
}

BulkReconcileNotifier::Sources BulkReconcileNotifier::liveSources(Ref& ref)
{
    return ChallanReconcileCalls::live(ref);
}

std::unique_ptr<BulkReconcileNotifier> createBulkReconcileNotifier(Ref& ref)
{
    return std::make_unique<BulkReconcileNotifier>(BulkReconcileNotifier::liveSources(ref));
}

BulkReconcileNotifier::BulkReconcileNotifier(Sources sources) : m_sources(std::move(sources)) {}

// Lets a coroutine that resumes later find its guard false and leave without touching members.
BulkReconcileNotifier::~BulkReconcileNotifier()
{
    endGuards(this);
}

void BulkReconcileNotifier::initialize(const QString& supplierName, std::vector<IncomingChallanListItem> challans)
{
    const quint64 generation = m_generation.next();
    m_scanRun.invalidate();
    BulkReconcileState fresh;
    fresh.supplierName = supplierName;
    // The ids must be collected before the list is moved into the state below.
    for (const IncomingChallanListItem& c : challans)
        fresh.selectedChallanIds.push_back(c.id);
    fresh.challans = std::move(challans);
    setState(std::move(fresh));
    // The task is not awaited: a QCoro coroutine starts at once and runs on after its Task object
    // is dropped.
    loadAllDetails(generation);
}

QCoro::Task<void> BulkReconcileNotifier::loadAllDetails(quint64 generation)
{
    const Guarded<BulkReconcileNotifier> self(this);
    change([](BulkReconcileState& s) { s.isLoadingDetails = true; });
    // Covers every challan, selected or not, so a later toggle needs no load. The copy keeps the
    // loop valid if the state is replaced during a wait.
    const std::vector<IncomingChallanListItem> challans = state().challans;
    QHash<QString, ChallanDetail> details;
    std::vector<std::pair<QString, QString>> failures;
    for (const IncomingChallanListItem& c : challans) {
        Result<ChallanDetail> reply = co_await settled(m_sources.load(c.id));
        // `self` is tested first, since m_generation is itself a member of the holder.
        if (!self || !m_generation.isCurrent(generation))
            co_return; // a newer opening has begun
        if (reply.isSuccess())
            details.insert(c.id, std::move(reply.data()));
        else
            failures.emplace_back(c.id, QStringLiteral("Could not load challan %1: %2").arg(c.challanNumber, reply.failure().message));
    }
    change([&](BulkReconcileState& s) {
        s.challanDetails = std::move(details);
        s.detailFailures = std::move(failures);
        s.isLoadingDetails = false;
    });
    // Reads the selection as it stands now, so toggles made during the load are taken into
    // account.
    rebuildAggregation();
}

void BulkReconcileNotifier::rebuildAggregation()
{
    std::vector<AggregatedChallanItem> items = aggregateChallanLines(state().selectedChallanIds, state().challanDetails);
    change([&](BulkReconcileState& s) { s.aggregatedItems = std::move(items); });
}

// Drops the comparison rows because they were built from the previous selection's merged lines.
// The bill's header stays.
void BulkReconcileNotifier::selectionChanged(std::vector<QString> ids, bool resetProgress)
{
    change([&](BulkReconcileState& s) {
        s.selectedChallanIds = std::move(ids);
        s.comparisonItems.clear();
        s.scanCompleted = false;
        s.reconciledIds.clear(); // another selection is another split
        if (resetProgress) {
            s.scanProgress = 0;
            s.scanStage.clear();
        }
    });
    rebuildAggregation();
}

// A challan taken again goes to the end: with A, B, C selected, toggling A twice gives B, C, A,
// which also changes the order of the run.
void BulkReconcileNotifier::toggleChallanSelection(const QString& id)
{
    std::vector<QString> ids = state().selectedChallanIds;
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        ids.push_back(id);
    else if (ids.size() > 1)
        ids.erase(found);
    else
        return; // the last selected challan stays
    selectionChanged(std::move(ids), true);
}

// Puts the selection back into list order, whatever order toggling had left.
void BulkReconcileNotifier::selectAll()
{
    std::vector<QString> ids;
    for (const IncomingChallanListItem& c : state().challans)
        ids.push_back(c.id);
    selectionChanged(std::move(ids), false);
}

void BulkReconcileNotifier::deselectAll()
{
    if (state().challans.empty())
        return;
    selectionChanged({state().challans.front().id}, false);
}

ComparisonRows BulkReconcileNotifier::buildBulkComparison(const std::vector<json>& billLines) const
{
    std::vector<ChallanLineForMatching> lines;
    lines.reserve(state().aggregatedItems.size());
    for (const AggregatedChallanItem& item : state().aggregatedItems)
        lines.push_back(item.asChallanLine());
    return buildComparison(lines, billLines);
}

QCoro::Task<bool> BulkReconcileNotifier::reconcileAll()
{
    const std::vector<QString> ids = state().selectedChallanIds;
    if (ids.empty())
        co_return false;
    const Guarded<BulkReconcileNotifier> self(this);
    const quint64 generation = m_generation.current();
    const auto current = [this, self, generation] { return self && m_generation.isCurrent(generation); };
    // A copy, so the skip test stays fixed while the loop adds to reconciledIds.
    const std::vector<QString> done = state().reconciledIds;
    const auto wasDone = [&done](const QString& id) { return std::find(done.begin(), done.end(), id) != done.end(); };
    // With three challans selected and one already reconciled, progress counts to 2.
    const int toPost = int(std::count_if(ids.begin(), ids.end(), [&](const QString& id) { return !wasDone(id); }));
    change([&](BulkReconcileState& s) {
        s.isReconciling = true;
        s.reconciledCount = 0;
        s.totalToReconcile = toPost;
    });
    // The split is over every selected challan, so a second run gives the others the same shares.
    const std::vector<std::pair<QString, std::vector<json>>> shares =
        splitBillOverChallans(ids, state().aggregatedItems, state().comparisonItems);
    // Copied, like the shares, so header edits made during the run do not reach the later
    // requests.
    const BillHeader bill = state().bill;
    bool failed = false;
    int posted = 0;
    std::optional<QString> error;
    for (size_t p = 0; p < shares.size(); ++p) {
        const QString& id = shares[p].first;
        const std::vector<json>& items = shares[p].second;
        if (wasDone(id))
            continue;
        json list = json::array();
        for (const json& item : items)
            list.push_back(item);
        // The total sent is that of this challan's share, not of the whole bill.
        json body = reconcileRequestBody(bill, billItemsTotal(items), std::move(list), Clock::nowUtc());
        const Result<ReconcileResponse> reply = co_await settled(m_sources.reconcile(id, std::move(body)));
        if (!current())
            co_return false;
        // Counts answered requests, failed ones included, so progress reaches the total even when
        // some fail.
        ++posted;
        if (reply.isFailure()) {
            // The run goes on after a failure; a later failure replaces this text. With A, B, C
            // selected and A already done, a failure of B reads "Failed challan 2".
            failed = true;
            // The challan's place among the selected ones, the same in a first run and a second.
            error = QStringLiteral("Failed challan %1: %2").arg(p + 1).arg(reply.failure().message);
        }
        // Uses update because change would clear the error first; a success after a failure writes
        // the earlier error again.
        update([&](BulkReconcileState& s) {
            s.reconciledCount = posted;
            s.errorMessage = error;
            if (reply.isSuccess())
                s.reconciledIds.push_back(id);
        });
    }
    // Sets the error once more, since an edit made during a wait clears it through change.
    update([&](BulkReconcileState& s) {
        s.isReconciling = false;
        s.errorMessage = error;
    });
    // Also true when every selected challan was already reconciled and nothing was posted.
    co_return !failed;
}

} // namespace kelvora
