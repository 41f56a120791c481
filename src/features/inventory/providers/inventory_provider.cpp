/*
 * Turns changes of filter, schedule, search, page and cut-off into loads, and their replies into
 * one observable state. A change updates the state first and starts its load second, because the
 * load takes its query from the state. loadList() answers from the page's own cache entry, else by
 * cutting the page out of a cached whole list, else by a request; page size 0 goes through
 * loadEverything(). List and counter loads each take a number, and a reply whose number is no
 * longer the newest leaves the state alone. The notifier can be destroyed while a coroutine waits,
 * so members are touched after an await only behind a Guarded check.
 */
#include "features/inventory/providers/inventory_provider.h"
#include "providers/dashboard_provider.h"

#include "core/background_jobs.h"
#include "core/guarded.h"
#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <exception>

namespace kelvora {

namespace {

const QString kLoadFailed = QStringLiteral("Failed to load medicines");

// "All" is read in slices of this many, this many slices at a time.
constexpr int kSliceSize = 100;
constexpr int kSlicesInFlight = 6;

QString cutOffKey(const std::optional<QDateTime>& cutOff)
{
    return cutOff ? cutOff->toString(Qt::ISODate) : QStringLiteral("null");
}

} // namespace

// ---- query ------------------------------------------------------------------------------------------

InventoryQuery InventoryQuery::of(const InventoryState& s)
{
    // The values follow the declaration order of InventoryQuery. The first three are all strings,
    // so a swap would still compile.
    return InventoryQuery{s.activeFilter, s.selectedSchedule, s.searchText, s.hideJunkBefore, s.currentPage, s.pageSize};
}

MedicineFilters InventoryQuery::filters() const
{
    MedicineFilters f;
    f.search = search;
    // Only the first word counts: "All Schedules" gives "All" and sets no schedule, while "H1" has
    // no space and is passed on whole.
    const QString firstWord = schedule.section(QLatin1Char(' '), 0, 0);
    if (firstWord != QLatin1String("All"))
        f.schedule = firstWord;
    // One string is compared five times, so at most one of these flags is set; "All" sets none of
    // them.
    f.lowStockOnly = filter == QLatin1String("LowStock");
    f.zeroStockOnly = filter == QLatin1String("ZeroStock");
    f.expiringOnly = filter == QLatin1String("ExpiringSoon");
    f.expiredOnly = filter == QLatin1String("Expired");
    f.nonExpiredOnly = filter == QLatin1String("NonExpired");
    f.activeOnly = true;
    f.hideZeroAndExpiredBefore = cutOff;
    return f;
}

QString InventoryQuery::pageKey() const
{
    // Page 2 of size 20 with the default filter and schedule, the search "Para" and no cut-off
    // gives "2_20_All_All Schedules_para_null".
    return QStringList{QString::number(page), QString::number(pageSize), filter, schedule, search.toLower(),
                       cutOffKey(cutOff)}
        .join(QLatin1Char('_'));
}

QString InventoryQuery::allKey() const
{
    // Page and page size are left out because one whole list serves them all. The prefix keeps
    // these keys apart from page keys, which start with a number.
    return QStringLiteral("ALL_") + QStringList{filter, schedule, search.toLower(), cutOffKey(cutOff)}.join(QLatin1Char('_'));
}

InventoryQuery InventoryQuery::atPage(int p) const
{
    InventoryQuery q = *this;
    q.page = p;
    return q;
}

qint64 inventoryPageCount(qint64 total, int pageSize)
{
    // Tested first: it keeps zero out of the division below, and it makes an empty list on one
    // page count as 1 and not 0.
    if (pageSize == 0)
        return 1;
    if (total < 1)
        return 0;
    // Rounds up: 41 medicines at 20 a page give 60 / 20 = 3, and 40 give 59 / 20 = 2.
    return (total + pageSize - 1) / pageSize;
}

void discardMedicineFigures(ProviderContainer& container)
{
    container.invalidate(inventoryProvider);
    container.invalidate(dashboard::dashboardProvider);
}

// ---- sources ----------------------------------------------------------------------------------------

InventoryNotifier::Sources InventoryNotifier::liveSources(Ref& ref)
{
    // The functions below keep this handle and the container's address, not the `ref` parameter,
    // since they run after this function has returned.
    ProviderHandle<InventoryService> inventory = ref.read(inventoryServiceProvider);
    ProviderContainer* container = &ref.container();
    Sources s;
    s.medicines = [inventory](int page, int pageSize, MedicineFilters f) {
        return inventory->getMedicines(page, pageSize, std::move(f));
    };
    s.stats = [inventory](std::optional<QDateTime> cutOff) { return inventory->getDashboardStats(cutOff); };
    s.deleteMedicine = [inventory](QString id) { return inventory->deleteMedicine(std::move(id)); };
    s.figuresChanged = [container] { container->invalidate(dashboard::dashboardProvider); };
    s.preferences = [container]() -> Preferences* {
        // The store is looked up at each call. One that cannot be had becomes null, which start()
        // and storeCutOff() both accept.
        try {
            return &container->read(sharedPreferencesProvider);
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    return s;
}

std::unique_ptr<InventoryNotifier> createInventoryNotifier(Ref& ref)
{
    return std::make_unique<InventoryNotifier>(InventoryNotifier::liveSources(ref));
}

InventoryNotifier::InventoryNotifier(Sources sources) : m_sources(std::move(sources))
{
    start();
}

// ---- loads ------------------------------------------------------------------------------------------

MedicinesRead readMedicines(const json& items)
{
    MedicinesRead read;
    auto rows = std::make_shared<std::vector<MedicineListItemDto>>();
    rows->reserve(items.size());
    for (const json& item : items) {
        try {
            rows->push_back(MedicineListItemDto::fromJson(item));
        } catch (const std::exception& e) {
            // The object test comes first because value() throws on JSON that is no object, and a
            // throw from this handler would end the whole read.
            read.leftOut << QStringLiteral("[Inventory] Medicine %1 left out of the page: %2")
                                .arg(jsonText(item.is_object() ? item.value("id", json()) : json()),
                                     QString::fromUtf8(e.what()));
        }
    }
    read.medicines = std::move(rows);
    return read;
}

// Static, with its arguments taken by value, so a request can run to its end after the notifier is
// gone.
QCoro::Task<Result<InventoryNotifier::Page>> InventoryNotifier::fetchPage(PageSource source, InventoryQuery query)
{
    // A reply that cannot be read (an items member that is no list, a medicine without its required
    // members) is a failed load like any other, never an error escaping the holder.
    try {
        Result<PaginatedMedicinesDto> reply = co_await source(query.page, query.pageSize, query.filters());
        if (reply.isFailure())
            co_return reply.failure();
        const qint64 total = reply.data().total;
        // Counted now because the items may be moved into the background job below, and the check
        // after reading still needs the number.
        const size_t sent = reply.data().items.size();
        MedicinesRead read;
        if (sent >= kMedicinesReadInBackground) {
            // The records come back shared (the future's result is a copy); the items are freed there.
            auto reading = [items = std::move(reply.data().items)]() mutable {
                MedicinesRead r = readMedicines(items);
                items = json();
                return r;
            };
            read = co_await inBackground(std::move(reading));
        } else {
            read = readMedicines(reply.data().items);
        }
        // One medicine that cannot be read is left out and named in the log; the rest of the page shows.
        // A page of which none can be read is a failed load.
        for (const QString& line : std::as_const(read.leftOut))
            qWarning().noquote() << line;
        // A reply that sent no items passes as a success: it is an empty result, not an unreadable
        // one.
        if (read.medicines->empty() && sent > 0)
            co_return Failure(kLoadFailed);
        co_return Success{Page{std::move(read.medicines), total}};
    } catch (const std::exception&) {
        co_return Failure(kLoadFailed);
    }
}

QCoro::Task<void> InventoryNotifier::start()
{
    std::optional<QDateTime> cutOff;
    // Two things can be missing: the function itself, which would throw if called while empty, and
    // the store it returns.
    if (Preferences* prefs = m_sources.preferences ? m_sources.preferences() : nullptr)
        if (const std::optional<QString> text = prefs->getString(QString::fromLatin1(kHideJunkBeforeKey))) {
            const QDateTime read = QDateTime::fromString(*text, Qt::ISODateWithMs);
            // Text that does not parse as a date counts as no cut-off.
            if (read.isValid())
                cutOff = read;
        }
    // Must come before load(), whose counters and list both take the cut-off from the state.
    update([&](InventoryState& s) {
        s.isLoading = true;
        s.hideJunkBefore = cutOff;
    });
    co_await load(true);
}

QCoro::Task<void> InventoryNotifier::load(bool withCounters)
{
    const Guarded<InventoryNotifier> self(this);
    // If load 1 ends while load 2 still runs, its ticket 1 no longer equals 2 and isLoading stays
    // on for the newer one.
    const quint64 ticket = ++m_loadTicket;
    if (withCounters) {
        // Both start before either is awaited.
        QCoro::Task<void> counters = loadCounters();
        QCoro::Task<void> list = loadList();
        co_await counters;
        co_await list;
    } else {
        co_await loadList();
    }
    if (self && ticket == m_loadTicket)
        update([](InventoryState& s) { s.isLoading = false; });
}

QCoro::Task<void> InventoryNotifier::loadCounters()
{
    const Guarded<InventoryNotifier> self(this);
    const quint64 generation = ++m_counterGeneration;
    // Starts out as a failure, so that a source that throws leaves through the same exit as a
    // failed reply.
    Result<DashboardStatsDto> reply = Failure(QString());
    try {
        reply = co_await m_sources.stats(state().hideJunkBefore);
    } catch (const std::exception&) {
        // counters that cannot be read keep the previous ones, as a failed load does
    }
    if (!self || generation != m_counterGeneration || reply.isFailure())
        co_return;
    update([&](InventoryState& s) { s.stats = reply.data(); });
}

void InventoryNotifier::show(quint64 generation, const Page& page, qint64 pages)
{
    if (generation != m_listGeneration)
        return;
    update([&](InventoryState& s) {
        s.medicines = page.medicines;
        s.totalCount = page.total;
        s.totalPages = pages;
        // Otherwise the message of an earlier failed load would stay beside the new rows.
        s.errorMessage.reset();
    });
}

QCoro::Task<void> InventoryNotifier::loadList()
{
    const Guarded<InventoryNotifier> self(this);
    const quint64 generation = ++m_listGeneration;
    // Copied once, before any await: the state may move on while the reply is under way, and the
    // reply must be cached under the query that was sent.
    const InventoryQuery query = InventoryQuery::of(state());

    if (const InventoryPageCache::Entry* cached = m_cache.fresh(query.pageKey())) {
        // The entry is read here and copied into the Page below, so nothing depends on it once
        // show() has run.
        const qint64 pages = inventoryPageCount(cached->total, query.pageSize);
        show(generation, Page{cached->medicines, cached->total}, pages);
        prefetchAfter(query, pages);
        co_return;
    }
    if (query.pageSize != 0) {
        if (const InventoryPageCache::Entry* all = m_cache.fresh(query.allKey())) {
            const auto& rows = *all->medicines;
            // Both ends are held to the row count. Page 3 of size 20 over 50 rows cuts 40 to 50;
            // page 4 cuts 50 to 50, an empty page.
            const size_t from = std::min(rows.size(), size_t(query.page - 1) * size_t(query.pageSize));
            const size_t to = std::min(rows.size(), size_t(query.page) * size_t(query.pageSize));
            Page cut{std::make_shared<const std::vector<MedicineListItemDto>>(rows.begin() + qsizetype(from),
                                                                              rows.begin() + qsizetype(to)),
                     all->total};
            // This write can move or evict the entry behind `all`, so its total was copied into
            // `cut` first and neither `all` nor `rows` is used from here on.
            m_cache.write(query.pageKey(), cut.medicines, cut.total);
            const qint64 pages = inventoryPageCount(cut.total, query.pageSize);
            show(generation, cut, pages);
            prefetchAfter(query, pages);
            co_return;
        }
        const Result<Page> reply = co_await fetchPage(m_sources.medicines, query);
        if (!self)
            co_return;
        if (reply.isSuccess()) {
            m_cache.write(query.pageKey(), reply.data().medicines, reply.data().total);
            show(generation, reply.data(), inventoryPageCount(reply.data().total, query.pageSize));
        } else if (generation == m_listGeneration) {
            update([&](InventoryState& s) { s.errorMessage = reply.failure().message; });
        }
        // After a success show() has just set totalPages; after a failure it still holds the count
        // of the list last shown.
        if (generation == m_listGeneration)
            prefetchAfter(query, state().totalPages);
        co_return;
    }

    const std::optional<Page> everything = co_await loadEverything(query, generation);
    if (!self || !everything)
        co_return;
    // Both entries share the same rows. The page key answers a return to page size 0, and the
    // other key lets later loads cut pages of any size.
    m_cache.write(query.pageKey(), everything->medicines, everything->total);
    m_cache.write(query.allKey(), everything->medicines, everything->total);
    show(generation, *everything, 1);
}

QCoro::Task<std::optional<InventoryNotifier::Page>> InventoryNotifier::loadEverything(InventoryQuery query, quint64 generation)
{
    const Guarded<InventoryNotifier> self(this);
    // A slice that fails is asked for once more; when it fails again the load ends with its message, the
    // list shown stays and nothing of this load is cached (a short list would pass for the whole one).
    struct Run {
        PageSource source;
        InventoryQuery query;
        // Slot page - 1 belongs to each page, so the slices may arrive in any order.
        std::vector<MedicineRows> slices;
        qint64 total = 0;
        // Page 1 is fetched ahead of the workers, so they begin at 2.
        int next = 2;
        std::optional<QString> failure;
    };
    auto run = std::make_shared<Run>();
    run->source = m_sources.medicines;
    run->query = query;
    // Only this copy gets the slice size; the caller's query keeps 0, which its cache keys need.
    run->query.pageSize = kSliceSize;

    // `self` is tested first because the current generation is read through it.
    const auto superseded = [self, generation] { return !self || generation != self->m_listGeneration; };
    // The run is a parameter, not a capture: a coroutine keeps copies of its parameters in its own
    // frame, while captures stay in the lambda object.
    const auto fetchTwice = [](std::shared_ptr<Run> r, int page) -> QCoro::Task<Result<Page>> {
        Result<Page> reply = co_await fetchPage(r->source, r->query.atPage(page));
        if (reply.isFailure())
            reply = co_await fetchPage(r->source, r->query.atPage(page));
        co_return reply;
    };

    // Goes alone, because its total decides how many more slices there are.
    const Result<Page> first = co_await fetchTwice(run, 1);
    if (superseded())
        co_return std::nullopt;
    if (first.isFailure()) {
        update([&](InventoryState& s) { s.errorMessage = first.failure().message; });
        co_return std::nullopt;
    }
    run->total = first.data().total;
    // A total of 1,950 gives 2,049 / 100 = 20 slices. A total of 0 still gives 1, the slot for the
    // slice already read.
    const int slices = int(std::max<qint64>(1, (run->total + kSliceSize - 1) / kSliceSize));
    run->slices.resize(size_t(slices));
    run->slices[0] = first.data().medicines;

    // Each worker takes the next page as soon as its last one is done, so a slow slice holds up
    // one worker and not a whole batch. No await lies between testing `next` and raising it, so
    // workers taking turns at their awaits cannot get the same page. A failure or a newer list
    // load stops further pages from being taken; requests already out still finish.
    const auto worker = [fetchTwice, superseded](std::shared_ptr<Run> r, int count) -> QCoro::Task<void> {
        while (r->next <= count && !r->failure && !superseded()) {
            const int page = r->next++;
            Result<Page> reply = co_await fetchTwice(r, page);
            if (reply.isFailure())
                r->failure = reply.failure().message;
            else
                r->slices[size_t(page - 1)] = reply.data().medicines;
        }
    };
    std::vector<QCoro::Task<void>> workers;
    // Slice 1 is already there: 20 slices get 6 workers, 3 get 2, and a single slice gets none.
    for (int i = 0; i < std::min(kSlicesInFlight, slices - 1); ++i)
        workers.push_back(worker(run, slices));
    // Every worker is awaited, even after a failure, because the lambda whose captures they use
    // lives in this coroutine's frame.
    for (auto& w : workers)
        co_await w;
    if (superseded())
        co_return std::nullopt;
    if (run->failure) {
        update([&](InventoryState& s) { s.errorMessage = *run->failure; });
        co_return std::nullopt;
    }

    size_t count = 0;
    for (const MedicineRows& slice : run->slices)
        count += slice ? slice->size() : 0;
    // Joined in slot order, which is page order, whatever order the replies came in. The sizes are
    // summed first so that the vector allocates once.
    auto joined = std::make_shared<std::vector<MedicineListItemDto>>();
    joined->reserve(count);
    for (const MedicineRows& slice : run->slices)
        if (slice)
            joined->insert(joined->end(), slice->begin(), slice->end());
    co_return Page{std::move(joined), run->total};
}

void InventoryNotifier::prefetchAfter(const InventoryQuery& query, qint64 pages)
{
    // Nothing follows the last page, nor a list that is all on one page.
    if (query.pageSize == 0 || query.page >= pages)
        return;
    const InventoryQuery next = query.atPage(query.page + 1);
    if (m_cache.fresh(next.pageKey()))
        return;
    prefetch(next);
}

QCoro::Task<void> InventoryNotifier::prefetch(InventoryQuery next)
{
    // Takes no list generation and writes only to the cache. A failure shows no message; the page
    // is then simply requested when it is opened.
    const Guarded<InventoryNotifier> self(this);
    const Result<Page> reply = co_await fetchPage(m_sources.medicines, next);
    if (self && reply.isSuccess())
        m_cache.write(next.pageKey(), reply.data().medicines, reply.data().total);
}

// ---- operations -------------------------------------------------------------------------------------

template <class F>
void InventoryNotifier::changeQuery(F&& change)
{
    // The change and isLoading go out in one update, and load() must follow it to see the new
    // query. Its task is not awaited: a QCoro task starts at once and runs on after the returned
    // object is dropped.
    update([&](InventoryState& s) {
        change(s);
        s.isLoading = true;
    });
    load(false);
}

void InventoryNotifier::setFilter(const QString& filter)
{
    if (filter == state().activeFilter)
        return;
    changeQuery([&](InventoryState& s) {
        s.activeFilter = filter;
        s.currentPage = 1;
    });
}

void InventoryNotifier::setSchedule(const QString& schedule)
{
    if (schedule == state().selectedSchedule)
        return;
    changeQuery([&](InventoryState& s) {
        s.selectedSchedule = schedule;
        s.currentPage = 1;
    });
}

void InventoryNotifier::setSearchText(const QString& text)
{
    // The comparison is case-sensitive, so "para" to "PARA" starts a load, but one that finds the
    // same cache key.
    if (text == state().searchText)
        return;
    changeQuery([&](InventoryState& s) {
        s.searchText = text;
        s.currentPage = 1;
    });
}

void InventoryNotifier::setPageSize(int size)
{
    // A negative size is ignored; 0 is let through because it asks for everything on one page.
    if (size == state().pageSize || size < 0)
        return;
    changeQuery([&](InventoryState& s) {
        s.pageSize = size;
        s.currentPage = 1;
    });
}

void InventoryNotifier::nextPage()
{
    // Also holds before the first list has arrived, when totalPages is still 0.
    if (state().currentPage >= state().totalPages)
        return;
    changeQuery([](InventoryState& s) { s.currentPage += 1; });
}

void InventoryNotifier::previousPage()
{
    if (state().currentPage <= 1)
        return;
    changeQuery([](InventoryState& s) { s.currentPage -= 1; });
}

void InventoryNotifier::storeCutOff(const std::optional<QDateTime>& cutOff)
{
    if (Preferences* prefs = m_sources.preferences ? m_sources.preferences() : nullptr) {
        const QString key = QString::fromLatin1(kHideJunkBeforeKey);
        // Written in the format that start() reads back, milliseconds included.
        if (cutOff)
            prefs->setString(key, cutOff->toString(Qt::ISODateWithMs));
        else
            prefs->remove(key);
    }
    update([&](InventoryState& s) {
        s.hideJunkBefore = cutOff;
        s.currentPage = 1;
        // Both callers run load(true) next, which turns this off again.
        s.isLoading = true;
    });
}

QCoro::Task<void> InventoryNotifier::setAdvancedFilters(bool clear, std::optional<QDateTime> cutOff)
{
    storeCutOff(clear ? std::nullopt : cutOff);
    co_await load(true);
}

QCoro::Task<void> InventoryNotifier::clearAdvancedFilters()
{
    storeCutOff(std::nullopt);
    co_await load(true);
}

QCoro::Task<void> InventoryNotifier::refresh()
{
    const Guarded<InventoryNotifier> self(this);
    // Counted apart from load()'s tickets, so a refresh and a load that overlap each end only
    // their own flag.
    const quint64 ticket = ++m_refreshTicket;
    update([](InventoryState& s) { s.isRefreshing = true; });
    // Must precede loadList(), which would otherwise answer from a fresh entry and send no
    // request.
    m_cache.clear();
    QCoro::Task<void> counters = loadCounters();
    QCoro::Task<void> list = loadList();
    co_await counters;
    co_await list;
    if (self && ticket == m_refreshTicket)
        update([](InventoryState& s) { s.isRefreshing = false; });
}

void InventoryNotifier::toggleSelectionMode()
{
    update([](InventoryState& s) {
        s.isSelectionMode = !s.isSelectionMode;
        // Cleared in both directions, so selection mode also begins with nothing selected.
        s.selectedIds.clear();
    });
}

void InventoryNotifier::toggleSelection(const QString& id)
{
    update([&](InventoryState& s) {
        // removeOne() tells whether the id was there, so one call both tests and removes; an id
        // not found is added.
        if (!s.selectedIds.removeOne(id))
            s.selectedIds.append(id);
        if (s.selectedIds.isEmpty())
            s.isSelectionMode = false;
    });
}

void InventoryNotifier::selectAll()
{
    update([](InventoryState& s) {
        s.selectedIds.clear();
        // The set keeps the test for repeats quick on a long list, while selectedIds takes the ids
        // in the order shown.
        QSet<QString> seen;
        for (const MedicineListItemDto& m : *s.medicines)
            if (!seen.contains(m.id)) {
                seen.insert(m.id);
                s.selectedIds.append(m.id);
            }
    });
}

void InventoryNotifier::clearSelection()
{
    update([](InventoryState& s) {
        s.selectedIds.clear();
        s.isSelectionMode = false;
    });
}

QCoro::Task<bool> InventoryNotifier::deleteMedicine(QString id)
{
    const Guarded<InventoryNotifier> self(this);
    const Result<bool> reply = co_await m_sources.deleteMedicine(std::move(id));
    if (reply.isFailure())
        co_return false;
    // The deletion has succeeded whether or not the notifier still exists, so only the follow-up
    // depends on this check and the result is true either way.
    if (self) {
        if (m_sources.figuresChanged)
            m_sources.figuresChanged();
        refresh();
    }
    co_return true;
}

} // namespace kelvora
