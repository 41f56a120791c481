#pragma once

// The holders behind the challan lists and the outgoing challan's detail, one of each for the whole
// application (a detail per challan id), kept for the run.
//
// A list runs one load at a time. A load asked for while one runs (a new search or filter, a refresh
// after a change) is not lost: the running load's rows are set aside and the list loads once more with
// what is current when it ends, so the rows shown always belong to the latest search and filter.

#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/challans/models/challan_models.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

class ChallanRepository;

// One load at a time; asked for again while one runs, it runs once more when that one ends.
class ReloadGate {
public:
    // False when a load runs: the ask is noted instead.
    bool start()
    {
        if (m_running) {
            m_again = true;
            return false;
        }
        m_running = true;
        return true;
    }
    // Whether a load was asked for while this one ran (its reply is then stale).
    bool superseded() const { return m_again; }
    // Ends the running load; true when it must run once more (the gate stays taken).
    bool finish()
    {
        if (m_again) {
            m_again = false;
            return true;
        }
        m_running = false;
        return false;
    }
    bool running() const { return m_running; }

private:
    bool m_running = false;
    bool m_again = false;
};

// The rows are every page loaded; searchQuery goes with every load as typed.
struct ChallanListState : PagedListState<ChallanListItem> {
    QString selectedFilter = QStringLiteral("All"); // "All", "Active", "Cancelled"

    int totalChallans() const; // loaded rows that are active
    double totalValue() const; // their value
};

// One request at a time; a page that comes back empty ends the list; a failure is not shown.
// loadNextPage appends the next page, nothing while a load runs or after the last page;
// setSearchQuery loads page 1 even when the text has not changed.
class ChallanListNotifier : public PagedList<ChallanListItem, ChallanListState> {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<std::vector<ChallanListItem>>>(int page, QString search, QString status)>;

    // Starts loading page 1.
    explicit ChallanListNotifier(Fetch fetch);

    // Nothing when the filter is the one set.
    QCoro::Task<void> setFilter(QString filter);

private:
    static QCoro::Task<Result<PageReply<ChallanListItem>>> pageOf(Fetch fetch, int page, QString search, QString status);
};

struct IncomingChallanState {
    std::vector<IncomingChallanListItem> challans;
    bool isLoading = false;
    QString selectedFilter = QStringLiteral("All"); // "All", "Pending", "Matched"
    double totalValue = 0;                          // of every loaded row
    int pendingCount = 0;
};

class IncomingChallanNotifier : public StateNotifier<IncomingChallanState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<std::vector<IncomingChallanListItem>>>(QString status)> list;
        std::function<QCoro::Task<Result<ChallanDetail>>(QString id, json body)> update;
        std::function<QCoro::Task<Result<bool>>(QString id)> remove;
        std::function<QCoro::Task<Result<bool>>(QString id)> unreconcile;
    };
    static Sources liveSources(std::function<ChallanRepository&()> repository);

    // Starts a load.
    explicit IncomingChallanNotifier(Sources sources);

    QCoro::Task<void> refresh();
    QCoro::Task<void> setFilter(QString filter);
    // Each passes the call on and, when it succeeds, starts a reload without waiting for it.
    QCoro::Task<Result<ChallanDetail>> updateIncomingChallan(QString id, json body);
    QCoro::Task<Result<bool>> deleteIncomingChallan(QString id);
    QCoro::Task<Result<bool>> unreconcileIncomingChallan(QString id);

private:
    QCoro::Task<void> load();

    Sources m_sources;
    ReloadGate m_gate;
};

struct ChallanDetailState {
    std::optional<ChallanDetail> challan; // kept while a new load runs or after one failed
    bool isLoading = false;
    std::optional<QString> errorMessage;  // of the last failed load
};

class ChallanDetailNotifier : public StateNotifier<ChallanDetailState> {
    Q_OBJECT
public:
    // Starts loadChallan.
    ChallanDetailNotifier(QString id, std::function<ChallanRepository&()> repository);

    const QString& id() const { return m_id; }
    QCoro::Task<void> loadChallan();
    // The service's result, so the screen can show why it failed; the state is left as it was. A
    // cancelled challan is read again.
    QCoro::Task<Result<bool>> cancelChallan();
    QCoro::Task<Result<bool>> deleteChallan();

private:
    QString m_id;
    std::function<ChallanRepository&()> m_repository;
    RequestGeneration m_loads; // the newest load is the one that sets the state
};

std::unique_ptr<ChallanListNotifier> createChallanListNotifier(Ref& ref);
std::unique_ptr<IncomingChallanNotifier> createIncomingChallanNotifier(Ref& ref);
std::unique_ptr<ChallanDetailNotifier> createChallanDetailNotifier(Ref& ref, const QString& id);

inline const Provider<ChallanListNotifier> challanListProvider{
    QStringLiteral("challanList"), createChallanListNotifier, Lifetime::signedIn};
inline const Provider<IncomingChallanNotifier> incomingChallanProvider{
    QStringLiteral("incomingChallans"), createIncomingChallanNotifier, Lifetime::signedIn};
inline const ProviderFamily<ChallanDetailNotifier, QString> challanDetailProvider{
    QStringLiteral("challanDetail"), createChallanDetailNotifier, Lifetime::signedIn};

} // namespace kelvora
