// The inventory list holder over a fake server that counts its requests: the page cache (keys, age,
// eviction), the background fetch of the next page, "All" in slices with a retry, long pages read on the
// background pool, and replies that arrive (or are read) after the user has moved on.

#include "providers/dashboard_provider.h"
#include "core/background_jobs.h"
#include "features/inventory/providers/inventory_provider.h"
#include "services/preferences.h"
#include "support/await.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// One call as the list made it. The tests count these to tell an answer from the cache, which adds
// none, from one that was asked for.
struct Request {
    int page;
    int pageSize;
    MedicineFilters filters;
};

// The server's medicines for any query: `total` of them, named after the search; answers at once unless
// a delay is set for the search text, and fails the pages named in `failuresLeft` that many times.
struct FakeServer {
    // With pages of 20 this makes three pages, the last holding a single medicine, so the tests
    // meet full pages and a short one.
    qint64 total = 41;
    std::vector<Request> requests;
    // Looked up by the search text exactly as sent, case included.
    std::map<QString, std::chrono::milliseconds> delays;
    // Keyed by page number alone, so a count for page 3 applies whatever the page size or search.
    // Each failure uses one up, and at 0 the page answers again.
    std::map<int, int> failuresLeft;
    bool unreadable = false;
    std::function<void(qint64, json&)> shape; // changes the medicine of that number before it is sent
    int inFlight = 0;
    // The highest value inFlight has reached; it does not fall by itself, so a test that measures
    // it sets it back to 0 first.
    int mostInFlight = 0;
    int statsRequests = 0;

    QCoro::Task<Result<PaginatedMedicinesDto>> medicines(int page, int pageSize, MedicineFilters f)
    {
        // Recorded before any wait, so the counts include requests that have not been answered
        // yet.
        requests.push_back({page, pageSize, f});
        ++inFlight;
        mostInFlight = std::max(mostInFlight, inFlight);
        // Without a delay the coroutine does not suspend and its result is ready when the call
        // returns. That is why many tests can check the list's state straight after a call,
        // without running an event loop.
        if (auto d = delays.find(f.search); d != delays.end())
            co_await Clock::sleep(d->second);
        --inFlight;
        // The failure is decided after the delay, so a failing page takes as long as a good one.
        if (auto fail = failuresLeft.find(page); fail != failuresLeft.end() && fail->second > 0) {
            --fail->second;
            co_return Failure(QStringLiteral("Server busy"), 503);
        }
        PaginatedMedicinesDto dto;
        dto.total = total;
        // Pages count from 1 and the end is cut at the total: page 3 of 20 with 41 medicines runs
        // from 40 to 41 and gives one. A page past the end starts beyond the total and comes out
        // empty.
        const qint64 from = qint64(page - 1) * pageSize, to = std::min(total, qint64(page) * pageSize);
        for (qint64 i = from; i < to; ++i) {
            // The id comes from the position in the whole list, so "m20" is the first of page 2 at
            // size 20 and tests can check order across pages. The name carries the search text,
            // which shows whose answer is on screen.
            json item{{"id", QStringLiteral("m%1").arg(i).toStdString()},
                      {"name", (f.search + QStringLiteral(" %1").arg(i)).toStdString()},
                      {"mrpPrice", 10},
                      {"purchasePrice", 5},
                      {"stockQuantity", 3},
                      {"minStockLevel", 1}};
            // Takes the id from all items of the reply, so not one medicine in it can be read.
            if (unreadable)
                item.erase("id");
            if (shape)
                shape(i, item);
            dto.items.push_back(item);
        }
        co_return Success{dto};
    }

    // Counts by page and size over all filters and searches, so the same page asked under two
    // filters counts twice.
    int requestsFor(int page, int pageSize) const
    {
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const Request& r) { return r.page == page && r.pageSize == pageSize; }));
    }

    // The functions keep a pointer to this server, so it has to outlive the notifier that uses
    // them; the tests declare the server first. Without an argument the list gets null
    // preferences.
    InventoryNotifier::Sources sources(Preferences* prefs = nullptr)
    {
        InventoryNotifier::Sources s;
        s.medicines = [this](int page, int size, MedicineFilters f) { return medicines(page, size, std::move(f)); };
        // Counts its calls and reports the same total as the pages do.
        s.stats = [this](std::optional<QDateTime>) -> QCoro::Task<Result<DashboardStatsDto>> {
            ++statsRequests;
            DashboardStatsDto d;
            d.totalMedicines = total;
            co_return Success{d};
        };
        s.deleteMedicine = [](QString) -> QCoro::Task<Result<bool>> { co_return Success{true}; };
        s.preferences = [prefs] { return prefs; };
        return s;
    }
};

QStringList idsOf(const InventoryState& s)
{
    QStringList ids;
    for (const auto& m : s.medicineList())
        ids << m.id;
    return ids;
}

// A page of 20 is read where it arrives; a long one on the background pool.
void pageSizes()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("read where it arrives") << 20;
    // The threshold itself already goes to the pool, so this is the shortest page read there.
    QTest::newRow("read on the pool") << int(kMedicinesReadInBackground);
}

} // namespace

// Each test makes its own server and list. Where replies are read on the pool, the test has to
// wait with settleNetwork() before looking at the state; short pages answered without delay are
// there at once.
class TestInventoryList : public QObject {
    Q_OBJECT

private slots:
    void cacheKeepsFiftyFreshForFiveMinutes()
    {
        MockClock clock;
        InventoryPageCache cache;
        // Fills the cache to exactly its limit of 50, so the next new key must push one out.
        for (int i = 0; i < 50; ++i)
            cache.write(QStringLiteral("k%1").arg(i), noMedicines(), i);
        QVERIFY(cache.fresh(QStringLiteral("k0"))); // read a moment ago: still the first inserted
        cache.write(QStringLiteral("k1"), noMedicines(), 100); // a rewrite keeps its place
        // The 51st key pushes out k0, the first inserted, although it was just read. k1 then
        // stands first even though it was rewritten, so neither reading nor writing renews a key's
        // place.
        cache.write(QStringLiteral("k50"), noMedicines(), 50);
        QVERIFY(!cache.fresh(QStringLiteral("k0")));
        QCOMPARE(cache.keys().first(), QStringLiteral("k1"));
        QCOMPARE(cache.keys().size(), 50);
        // The rewrite kept the place but replaced the content: the total is now 100, not the 1 of
        // the first write.
        QCOMPARE(cache.fresh(QStringLiteral("k1"))->total, 100);

        clock.advance(300s);
        // An age of exactly 300 seconds still counts as fresh; 301 does not.
        QVERIFY(cache.fresh(QStringLiteral("k50")));
        clock.advance(1s);
        QVERIFY(!cache.fresh(QStringLiteral("k50")));
    }

    void queryKeysAndFlags()
    {
        InventoryState s;
        s.searchText = QStringLiteral("PaRa");
        s.activeFilter = QStringLiteral("ExpiringSoon");
        s.selectedSchedule = QStringLiteral("H1");
        const InventoryQuery q = InventoryQuery::of(s);
        // The key holds the search in lower case, so "PaRa" and "para" share an entry, while the
        // filters below keep the text as typed.
        QCOMPARE(q.pageKey(), QStringLiteral("1_20_ExpiringSoon_H1_para_null"));
        // Has neither page number nor page size, so one entry for the whole list can serve any
        // page size.
        QCOMPARE(q.allKey(), QStringLiteral("ALL_ExpiringSoon_H1_para_null"));
        const MedicineFilters f = q.filters();
        QCOMPARE(f.search, QStringLiteral("PaRa"));
        QCOMPARE(f.schedule, QStringLiteral("H1"));
        // The expiring filter also asks for active medicines, and leaves the low stock and expired
        // flags off.
        QVERIFY(f.expiringOnly && f.activeOnly && !f.lowStockOnly && !f.expiredOnly);
        s.selectedSchedule = QStringLiteral("All Schedules");
        // "All Schedules" is a choice in the list and not a schedule, so it must reach the server
        // as no schedule at all.
        QVERIFY(InventoryQuery::of(s).filters().schedule.isEmpty());
    }

    void pagesArePrefetchedAndServedFromTheCache()
    {
        MockClock clock;
        FakeServer server;
        // The constructor starts loading by itself: page 1 and the page after it have both been
        // asked for when it returns.
        InventoryNotifier list(server.sources());
        QCOMPARE(list.state().totalPages, 3);
        QCOMPARE(list.state().medicineList().size(), size_t(20));
        QCOMPARE(server.requestsFor(1, 20), 1);
        QCOMPARE(server.requestsFor(2, 20), 1); // fetched behind the first page
        QVERIFY(!list.state().isLoading);

        list.nextPage();
        // The count for page 2 stays at 1 because the earlier background fetch serves it; moving
        // there fetches page 3 in turn.
        QCOMPARE(server.requestsFor(2, 20), 1);
        QCOMPARE(list.state().currentPage, 2);
        QCOMPARE(idsOf(list.state()).first(), QStringLiteral("m20"));
        QCOMPARE(server.requestsFor(3, 20), 1);

        list.nextPage();
        list.nextPage(); // past the last page: nothing
        QCOMPARE(list.state().currentPage, 3);
        QCOMPARE(list.state().medicineList().size(), size_t(1));
        // Three pages, three requests: nothing is fetched ahead of the last page, and the extra
        // step past it sent nothing.
        QCOMPARE(server.requests.size(), size_t(3));

        // Five minutes later the cached first page still serves; a second more and it is asked again.
        list.setFilter(QStringLiteral("LowStock"));
        clock.advance(300s);
        list.setFilter(QStringLiteral("All"));
        // The two requests are the first page of "All" and that of "LowStock", since the count
        // ignores filters. Coming back to "All" at an age of 300 seconds added none.
        QCOMPARE(server.requestsFor(1, 20), 2);
        clock.advance(301s);
        list.setFilter(QStringLiteral("LowStock"));
        list.setFilter(QStringLiteral("All"));
        // By now both first pages are older than five minutes, so each filter asks once more: 2 +
        // 2 = 4.
        QCOMPARE(server.requestsFor(1, 20), 4);
    }

    void sameValueSendsNothing()
    {
        FakeServer server;
        InventoryNotifier list(server.sources());
        // Taken after the first load, so only requests caused by the four calls below could raise
        // it.
        const size_t before = server.requests.size();
        list.setFilter(QStringLiteral("All"));
        list.setSearchText(QString());
        list.setPageSize(20);
        list.previousPage();
        QCOMPARE(server.requests.size(), before);
        QVERIFY(!list.state().isLoading);
    }

    void onlyADeletionThatWorkedMakesTheFiguresStale()
    {
        FakeServer server;
        int stale = 0;
        InventoryNotifier::Sources sources = server.sources();
        sources.figuresChanged = [&stale] { ++stale; };
        // The delete function holds this by reference, so changing it further down turns the same
        // list's next deletion into a failure.
        bool deleted = true;
        sources.deleteMedicine = [&deleted](QString) -> QCoro::Task<Result<bool>> {
            if (deleted)
                co_return Success{true};
            co_return Failure(QStringLiteral("Medicine not found"));
        };
        InventoryNotifier list(std::move(sources));
        settleEvents();
        QVERIFY(await(list.deleteMedicine(QStringLiteral("m-1"))));
        QCOMPARE(stale, 1);
        deleted = false;
        // A failure comes back as false, and the count of stale figures must stay where it was.
        QVERIFY(!await(list.deleteMedicine(QStringLiteral("m-2"))));
        QCOMPARE(stale, 1);
    }

    void savedMedicinesMakeTheListAndTheDashboardStale()
    {
        FakeServer server;
        // Both providers are replaced: the inventory reads from the fake server and the
        // dashboard's loader simply fails, so neither reaches a real service.
        ProviderContainer root({overrideProvider(inventoryProvider,
                                                 [&server](Ref&) { return std::make_unique<InventoryNotifier>(server.sources()); }),
                                overrideProvider(dashboard::dashboardProvider, [](Ref&) {
                                    return std::make_unique<dashboard::DashboardNotifier>(
                                        []() -> QCoro::Task<Result<DashboardStats>> { co_return Failure(QStringLiteral("off")); });
                                })});
        // Both are read first so that they exist; otherwise the checks after the discard would
        // pass without it having done anything.
        root.read(inventoryProvider);
        root.read(dashboard::dashboardProvider);
        discardMedicineFigures(root);
        QVERIFY(!root.exists(inventoryProvider));
        QVERIFY(!root.exists(dashboard::dashboardProvider));
        // Runs what is still queued while the container and the server are alive.
        settleEvents();
    }

    void emptyResultHasNoPages()
    {
        FakeServer server;
        server.total = 0;
        InventoryNotifier list(server.sources());
        // No medicines means 0 pages, not 1, while the current page stays 1 even after a step
        // forward. The single request shows that no second page was fetched ahead either.
        QCOMPARE(list.state().totalPages, 0);
        list.nextPage();
        QCOMPARE(list.state().currentPage, 1);
        QCOMPARE(server.requests.size(), size_t(1));
    }

    void searchesDifferingInCaseShareTheirPages()
    {
        FakeServer server;
        InventoryNotifier list(server.sources());
        list.setSearchText(QStringLiteral("Para"));
        // Moves to another search in between, so the return to "PARA" is a real change of query
        // that has to find its page again.
        list.setSearchText(QStringLiteral("dolo"));
        const size_t before = server.requests.size();
        list.setSearchText(QStringLiteral("PARA"));
        QCOMPARE(server.requests.size(), before);
        QCOMPARE(idsOf(list.state()).size(), 20);
        // Finds the first request for this search in any case; it must carry the text of the first
        // typing, as the second sent nothing.
        const auto sent = std::find_if(server.requests.begin(), server.requests.end(),
                                       [](const Request& r) { return r.filters.search.toLower() == QLatin1String("para"); });
        QCOMPARE(sent->filters.search, QStringLiteral("Para")); // as typed on the wire
    }

    void everythingInSlicesThenCutFromIt()
    {
        FakeServer server;
        server.total = 250;
        InventoryNotifier list(server.sources());
        // Size 0 stands for "All". The 250 medicines are asked for in pages of 100, so the third
        // slice brings the last 50.
        list.setPageSize(0);
        QCOMPARE(server.requestsFor(1, 100), 1);
        QCOMPARE(server.requestsFor(2, 100), 1);
        QCOMPARE(server.requestsFor(3, 100), 1);
        QCOMPARE(list.state().medicineList().size(), size_t(250));
        QCOMPARE(idsOf(list.state()).at(249), QStringLiteral("m249"));
        QCOMPARE(list.state().totalPages, 1);

        const size_t before = server.requests.size();
        // Page 1 of 50 is cut from the whole list already held, as the 0 requests for it show. 250
        // by 50 gives 5 pages.
        list.setPageSize(50);
        QCOMPARE(idsOf(list.state()).first(), QStringLiteral("m0"));
        QCOMPARE(list.state().medicineList().size(), size_t(50));
        QCOMPARE(list.state().totalPages, 5);
        QCOMPARE(server.requestsFor(1, 50), 0);
        QCOMPARE(server.requestsFor(2, 50), 1); // the next page is still fetched behind it
        QCOMPARE(server.requests.size(), before + 1);
    }

    void everythingKeepsSixSlicesInFlightAndJoinsInPageOrder()
    {
        MockClock clock;
        FakeServer server;
        // Makes 20 slices of 100, well above the limit of six, so the limit is really reached.
        server.total = 2000;
        InventoryNotifier list(server.sources());
        server.delays[QStringLiteral("slow")] = 1s;
        // Clears what the first load left, so the peak belongs to the slow search alone.
        server.mostInFlight = 0;
        list.setSearchText(QStringLiteral("slow"));
        list.setPageSize(0);
        // The bound of 30 steps lets the test fail instead of hanging if the list never finishes
        // loading.
        for (int i = 0; i < 30 && list.state().isLoading; ++i)
            clock.advance(1s);
        QVERIFY(!list.state().isLoading);
        QCOMPARE(server.mostInFlight, 6);
        QCOMPARE(list.state().medicineList().size(), size_t(2000));
        const QStringList ids = idsOf(list.state());
        // Checks the position of all 2000, so a slice joined in the wrong place, left out or added
        // twice is noticed.
        for (int i = 0; i < 2000; ++i)
            QCOMPARE(ids.at(i), QStringLiteral("m%1").arg(i));
    }

    void aSliceThatFailsTwiceKeepsTheOldListAndCachesNothing()
    {
        FakeServer server;
        server.total = 250;
        InventoryNotifier list(server.sources());
        const QStringList shown = idsOf(list.state());
        // Page 3 is the last slice of 250. Two failures use up the first try and its one retry, so
        // the whole load fails.
        server.failuresLeft[3] = 2;
        list.setPageSize(0);
        QCOMPARE(list.state().errorMessage, std::optional<QString>(QStringLiteral("Server busy")));
        QCOMPARE(idsOf(list.state()), shown);
        QVERIFY(!list.state().isLoading);
        // The two slices that did arrive must not be stored as the complete list, under either the
        // whole-list key or the page key of size 0; a later visit would show a list with a gap.
        for (const QString& key : list.cache().keys())
            QVERIFY2(!key.startsWith(QLatin1String("ALL_")) && !key.startsWith(QLatin1String("1_0_")), qPrintable(key));

        // Failing once is retried and the whole list arrives.
        server.failuresLeft[3] = 1;
        // Goes through 20 first, since setting the size it already has would send nothing.
        list.setPageSize(20);
        list.setPageSize(0);
        QCOMPARE(list.state().medicineList().size(), size_t(250));
        QVERIFY(!list.state().errorMessage);
    }

    void aLateReplyToAnOlderQueryChangesNothing()
    {
        MockClock clock;
        FakeServer server;
        InventoryNotifier list(server.sources());
        server.delays[QStringLiteral("slow")] = 5s;
        list.setSearchText(QStringLiteral("slow"));
        list.setSearchText(QStringLiteral("fast"));
        QVERIFY(!list.state().isLoading);
        // The answer to "slow" arrives now, after "fast" has been shown, and must change neither
        // the list nor the search text.
        clock.advance(5s);
        QCOMPARE(list.state().searchText, QStringLiteral("fast"));
        QCOMPARE(list.state().medicineList().front().name, QStringLiteral("fast 0"));
        QVERIFY(!list.state().isLoading);
        // Its answer is kept for its own query.
        list.setSearchText(QStringLiteral("slow"));
        // The clock has not moved since the search was set again and the server would take 5
        // seconds, so these medicines can only come from the cache.
        QCOMPARE(list.state().medicineList().front().name, QStringLiteral("slow 0"));
    }

    void oneUnreadableMedicineIsLeftOutOfItsPage_data() { pageSizes(); }
    void oneUnreadableMedicineIsLeftOutOfItsPage()
    {
        QFETCH(int, pageSize);
        FakeServer server;
        server.total = 500;
        InventoryNotifier list(server.sources());
        list.setPageSize(pageSize);
        // Lets the ordinary pages finish before the shape is set, so the altered medicines appear
        // in the search below and not earlier.
        QVERIFY(settleNetwork());
        // The number is the position in the whole list, so all three altered medicines fall on
        // page 1 and the page fetched behind it stays ordinary.
        server.shape = [](qint64 i, json& item) {
            if (i == 2)
                item["expiryAlertDays"] = 30.0; // a whole number written as a real: read as 30
            if (i == 5)
                item["stockQuantity"] = "lots"; // no number where one must be: left out
            if (i == 7)
                item["expiryAlertDays"] = 30.5;
        };
        // Also a check: QtTest fails the test if an announced message does not come, so each
        // medicine left out must be reported with its id and the reason.
        QTest::ignoreMessage(QtWarningMsg, "[Inventory] Medicine m5 left out of the page: stockQuantity is not a number");
        QTest::ignoreMessage(QtWarningMsg, "[Inventory] Medicine m7 left out of the page: expiryAlertDays is not a whole number");
        list.setSearchText(QStringLiteral("shaped"));
        QVERIFY(settleNetwork());
        QVERIFY(!list.state().isLoading);
        QVERIFY(!list.state().errorMessage);
        const auto& shown = list.state().medicineList();
        // m5 and m7 are gone and nothing is fetched to fill their places, so a page of 20 shows
        // 18.
        QCOMPARE(shown.size(), size_t(pageSize - 2));
        QStringList ids;
        for (const MedicineListItemDto& m : shown)
            ids << m.id;
        QVERIFY(ids.contains(QStringLiteral("m2")));
        QVERIFY(!ids.contains(QStringLiteral("m5")));
        QVERIFY(!ids.contains(QStringLiteral("m7")));
        QCOMPARE(ids.last(), QStringLiteral("m%1").arg(pageSize - 1)); // in the server's order
        // Index 2 is m2, as nothing before it was left out; its 30.0 has become the whole number
        // 30.
        QCOMPARE(shown[2].expiryAlertDays, 30);
    }

    void anUnreadableReplyIsAFailedLoad_data() { pageSizes(); }
    void anUnreadableReplyIsAFailedLoad()
    {
        QFETCH(int, pageSize);
        FakeServer server;
        server.total = 500;
        InventoryNotifier list(server.sources());
        list.setPageSize(pageSize);
        QVERIFY(settleNetwork());
        const QStringList shown = idsOf(list.state());
        server.unreadable = true;
        list.setSearchText(QStringLiteral("unreadable"));
        QVERIFY(settleNetwork());
        // The server answered with success, so it has no message of its own to show and the list
        // supplies one. Unlike a single bad medicine, a page with none that can be read counts as
        // a failed load.
        QCOMPARE(list.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to load medicines")));
        QVERIFY(!list.state().isLoading);
        QCOMPARE(idsOf(list.state()), shown); // the list shown stays
        server.unreadable = false;
        list.refresh();
        QVERIFY(settleNetwork());
        QVERIFY(!list.state().errorMessage);
        // The refresh must clear its own flag as well as the earlier error, and bring back the
        // full page.
        QVERIFY(!list.state().isRefreshing);
        QCOMPARE(list.state().medicineList().size(), size_t(pageSize));
    }

    void aLongPageOvertakenWhileItIsReadIsNotShown()
    {
        FakeServer server;
        server.total = 500;
        InventoryNotifier list(server.sources());
        list.setPageSize(int(kMedicinesReadInBackground));
        QVERIFY(settleNetwork());
        // Every thread of the pool held: each page, answered at once, waits there to be read when the
        // next search comes.
        QSemaphore held;
        const int threads = backgroundPool().maxThreadCount();
        // The semaphore starts at 0, so each job blocks its thread until the release below. One
        // job per thread leaves none free to read a page.
        for (int i = 0; i < threads; ++i)
            backgroundPool().start([&held] { held.acquire(); });
        list.setSearchText(QStringLiteral("old"));
        // The server has already answered; the list is still loading because the page waits for a
        // thread to read it.
        QVERIFY(list.state().isLoading);
        list.setSearchText(QStringLiteral("new"));
        QVERIFY(list.state().isLoading);
        // Frees all the held threads at once, so the pages of both searches are now read, with
        // "new" as the current one.
        held.release(threads);
        QVERIFY(settleNetwork());
        QVERIFY(!list.state().isLoading);
        QCOMPARE(list.state().searchText, QStringLiteral("new"));
        QCOMPARE(list.state().medicineList().front().name, QStringLiteral("new 0"));
        // The overtaken page is kept for its own query.
        const auto firstPagesOfOld = [&server] {
            return std::count_if(server.requests.begin(), server.requests.end(), [](const Request& r) {
                return r.page == 1 && r.filters.search == QLatin1String("old");
            });
        };
        QCOMPARE(firstPagesOfOld(), 1);
        list.setSearchText(QStringLiteral("old"));
        QCOMPARE(list.state().medicineList().front().name, QStringLiteral("old 0"));
        // Still one request for page 1 of "old": it was stored once read, although it was not
        // shown at the time.
        QCOMPARE(firstPagesOfOld(), 1);
    }

    void selectionKeepsItsOrder()
    {
        FakeServer server;
        InventoryNotifier list(server.sources());
        list.toggleSelectionMode();
        list.toggleSelection(QStringLiteral("m5"));
        list.toggleSelection(QStringLiteral("m2"));
        list.toggleSelection(QStringLiteral("m9"));
        list.toggleSelection(QStringLiteral("m2"));
        // The second toggle of m2 took it out, and the others keep the order in which they were
        // picked, not the order of the list.
        QCOMPARE(list.state().selectedIds, (QStringList{QStringLiteral("m5"), QStringLiteral("m9")}));
        QVERIFY(list.state().isSelectionMode);
        list.nextPage();
        QCOMPARE(list.state().selectedIds.size(), 2); // kept across pages
        list.toggleSelection(QStringLiteral("m5"));
        list.toggleSelection(QStringLiteral("m9"));
        // Taking out the last selected medicine also ends selection mode.
        QVERIFY(!list.state().isSelectionMode);
        list.selectAll();
        // The list is on page 2 here, so selecting all takes the medicines of the page shown, in
        // its order.
        QCOMPARE(list.state().selectedIds, idsOf(list.state()));
    }

    void theCutOffIsStoredAndCleared()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.ini")), nullptr);
        const QDateTime cutOff(QDate(2025, 1, 31), QTime(0, 0));
        // Stored before the list is built, because the constructor reads it and sends its first
        // request at once.
        prefs.setString(QString::fromLatin1(kHideJunkBeforeKey), cutOff.toString(Qt::ISODateWithMs));
        FakeServer server;
        InventoryNotifier list(server.sources(&prefs));
        QCOMPARE(list.state().hideJunkBefore, std::optional<QDateTime>(cutOff));
        // The very first request already carries the cut-off, so no unfiltered page is loaded and
        // then replaced.
        QCOMPARE(server.requests.front().filters.hideZeroAndExpiredBefore, std::optional<QDateTime>(cutOff));
        const int stats = server.statsRequests;

        list.setAdvancedFilters(true, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        // With true as the first argument the date given beside it does not become the cut-off:
        // the state is emptied and the stored key removed, so the next start has none either.
        QVERIFY(!list.state().hideJunkBefore);
        QVERIFY(!prefs.containsKey(QString::fromLatin1(kHideJunkBeforeKey)));
        // The dashboard figures depend on the cut-off too, so changing it asks for them again,
        // exactly once.
        QCOMPARE(server.statsRequests, stats + 1);
        QVERIFY(!list.state().isLoading);
    }
};

// These tests show no widgets, so the core application object is enough and no display is needed;
// it still gives the event loop that replies from the pool rely on.
QTEST_GUILESS_MAIN(TestInventoryList)
#include "tst_inventory_list.moc"
