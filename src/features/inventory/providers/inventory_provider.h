#pragma once

// The inventory list: one page of the tenant's medicines (one record per batch) for a quick filter,
// schedule, search and page size, the inventory counters, the selection for bulk delete and the "Hide Old
// Junk" cut-off. Loaded results are cached (InventoryPageCache) so that paging back and forth and
// switching filters within five minutes cost no request; the next page is fetched in the background; the
// whole inventory ("All", page size 0) is read in slices of 100, at most six at a time.
//
// Loads are not cancelled, but only the newest list load (and the newest counter load) may change the
// state: a reply to a query the user has since left is cached under its own key and shown nowhere.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/inventory/providers/inventory_page_cache.h"
#include "services/inventory_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvora {

class Preferences;

// Preference: the "Hide Old Junk" cut-off as ISO 8601 text; absent when none is set.
inline constexpr char kHideJunkBeforeKey[] = "hideJunkBefore";

struct InventoryState {
    bool isLoading = false;     // a load begun by a filter, page or cut-off change (or the first) runs
    bool isRefreshing = false;  // a refresh runs
    QString searchText;
    QString activeFilter = QStringLiteral("All"); // All, LowStock, ZeroStock, ExpiringSoon, Expired, NonExpired
    QString selectedSchedule = QStringLiteral("All Schedules"); // or General, H, H1, X
    int currentPage = 1;
    int pageSize = 20;          // 0: everything on one page
    qint64 totalCount = 0;      // the server's total for the query
    qint64 totalPages = 0;      // 1 when everything is shown
    DashboardStatsDto stats;
    MedicineRows medicines = noMedicines();
    std::optional<QString> errorMessage; // of the last failed list load
    QStringList selectedIds;    // in the order they were selected, no repeats
    bool isSelectionMode = false;
    std::optional<QDateTime> hideJunkBefore;

    const std::vector<MedicineListItemDto>& medicineList() const { return *medicines; }
};

// What one list request asks for, and the cache keys of its answer. The keys hold the search in lower
// case, so searches that differ only in case share cached results; the request sends it as typed.
struct InventoryQuery {
    QString filter;
    QString schedule;
    QString search;
    std::optional<QDateTime> cutOff;
    int page = 1;
    int pageSize = 20;

    static InventoryQuery of(const InventoryState& s);
    MedicineFilters filters() const;
    QString pageKey() const;
    QString allKey() const;
    InventoryQuery atPage(int p) const;
};

// Pages of a query: 1 when everything is on one page, 0 for a total below 1.
qint64 inventoryPageCount(qint64 total, int pageSize);

// A page's medicines read into records (MedicineListItemDto::fromJson). One that cannot be read is left
// out; `leftOut` holds the log line naming it, for the caller to write.
struct MedicinesRead {
    MedicineRows medicines = noMedicines();
    QStringList leftOut;
};
MedicinesRead readMedicines(const json& items);

// A page of this many medicines or more (a page of 500) is read into records on the background pool,
// and its decoded JSON freed there: the window's part is the hand-over. A shorter one is read where it
// arrives. So are the slices of "All" (100 each): read on the pool, the whole load of 20,000 took half
// as long again and its longest pause between slices grew.
inline constexpr size_t kMedicinesReadInBackground = 200;

class InventoryNotifier : public StateNotifier<InventoryState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<PaginatedMedicinesDto>>(int page, int pageSize, MedicineFilters)> medicines;
        std::function<QCoro::Task<Result<DashboardStatsDto>>(std::optional<QDateTime>)> stats;
        std::function<QCoro::Task<Result<bool>>(QString)> deleteMedicine;
        // After a deletion: figures shown elsewhere (the dashboard) are stale. May be empty.
        std::function<void()> figuresChanged;
        // The store of the cut-off; may give null (then it is kept for this run only).
        std::function<Preferences*()> preferences;
    };
    static Sources liveSources(Ref& ref);

    // Starts the first load of counters and list at once (not awaited).
    explicit InventoryNotifier(Sources sources);

    // Each does nothing when the value is already the current one; else page 1 and a list load.
    void setFilter(const QString& filter);
    void setSchedule(const QString& schedule);
    void setSearchText(const QString& text);
    void setPageSize(int size);
    void nextPage();
    void previousPage();

    // Stores (or with `clear`, or without a date, removes) the cut-off; page 1, counters and list again.
    QCoro::Task<void> setAdvancedFilters(bool clear, std::optional<QDateTime> cutOff);
    QCoro::Task<void> clearAdvancedFilters();
    // Empties the cache and loads counters and the current page again.
    QCoro::Task<void> refresh();

    void toggleSelectionMode();
    // Adds or removes one id; removing the last one ends selection mode.
    void toggleSelection(const QString& id);
    // The ids of the medicines shown (others are dropped).
    void selectAll();
    void clearSelection();

    // Deletes one medicine; on success the list refreshes (not awaited). False when it failed.
    QCoro::Task<bool> deleteMedicine(QString id);

    const InventoryPageCache& cache() const { return m_cache; }

private:
    struct Page {
        MedicineRows medicines;
        qint64 total = 0;
    };
    using PageSource = std::function<QCoro::Task<Result<PaginatedMedicinesDto>>(int, int, MedicineFilters)>;
    static QCoro::Task<Result<Page>> fetchPage(PageSource source, InventoryQuery query);

    QCoro::Task<void> start();
    // Runs the counters (when asked) and the list; the newest such run ends isLoading.
    QCoro::Task<void> load(bool withCounters);
    QCoro::Task<void> loadCounters();
    QCoro::Task<void> loadList();
    QCoro::Task<std::optional<Page>> loadEverything(InventoryQuery query, quint64 generation);
    void show(quint64 generation, const Page& page, qint64 pages);
    void prefetchAfter(const InventoryQuery& query, qint64 pages);
    QCoro::Task<void> prefetch(InventoryQuery next);
    // Changes the query, goes to page 1 and loads the list.
    template <class F>
    void changeQuery(F&& change);
    void storeCutOff(const std::optional<QDateTime>& cutOff);

    Sources m_sources;
    InventoryPageCache m_cache;
    quint64 m_listGeneration = 0;
    quint64 m_counterGeneration = 0;
    quint64 m_loadTicket = 0;
    quint64 m_refreshTicket = 0;
};

std::unique_ptr<InventoryNotifier> createInventoryNotifier(Ref& ref);

// One for the signed-in run; sign-in, sign-out and restart discard it, and so do a saved medicine form
// and the inventory screen's hard refresh.
// Medicines were saved or added: the inventory list and the dashboard's figures are read afresh.
void discardMedicineFigures(ProviderContainer& container);

inline const Provider<InventoryNotifier> inventoryProvider{QStringLiteral("inventory"), createInventoryNotifier,
                                                           Lifetime::signedIn | Lifetime::restart};

} // namespace kelvora
