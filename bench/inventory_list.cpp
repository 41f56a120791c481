// The inventory list over 20,000 batches: what the UI thread pays for a query change served from the
// cached whole list, for one large page with this machine's allow-billing settings laid over it, and for
// loading the whole list.
//
// - query_change_from_all_20000: the whole list ("All") of two quick filters is cached; each step is a
//   chip change, a page size of 20 or 500, or the next page, served without a request (cut from the
//   cached whole list, or a page cut before), published as a state change and walked row by row as a
//   list model does when it resets. The background fetch of the next page that a step starts is
//   answered on a later turn of the event loop and is not part of the step. Goal: under 16 ms a step.
// - reply_500_with_overlay: the list loading a page of 500 medicines from a decoded reply, as the app
//   does: this machine's settings read on the database worker (10,000 rows of inventory_local_settings,
//   half of them allowing; only the allowing rows are read, as the service reads them), laid over the
//   items and every item read into its record on the background pool, the page shown. ui_: the time the
//   UI thread ran for it (its CPU time, the waits left out); load_: from the change to the page shown;
//   off_thread_read_: the overlay and the reading timed on their own (what the UI thread did itself
//   before); bare_read_: the same members of the 500 read with nlohmann alone, the bare reference in the
//   same run (CPU time), and ui_over_bare_ the ratio. Goal: the UI thread's part under 16 ms.
// - all_load_20000: the whole list loaded with an empty cache: 200 slices of 100, six in flight, each
//   answered on its own turn of the event loop (as network replies are), read and joined in page order.
//   A 1 ms timer on the UI thread records the longest gap between its ticks. Goals: the whole load under
//   400 ms; no gap over 50 ms.
// - bare_cut_500 / bare_join_20000: the bare references: copying 500 records out of 20,000 and walking
//   them; copying 20,000 read records into one list.
//
// Counters are in milliseconds.

#include "core/clock.h"
#include "features/inventory/providers/inventory_provider.h"
#include "services/inventory_service.h"
#include "services/database_service.h"
#include "support/bench_main.h"
#include "support/bench_store.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>

using namespace kelvora;
using namespace std::chrono_literals;

namespace {

constexpr int kBatches = 20000;

const char* kNames[] = {"Paracetamol 500mg Tablet", "Amoxicillin 250mg Capsule", "Cetirizine 10mg Tablet",
                        "ORS Sachet", "Cough Syrup 100ml", "Vitamin D3 60K Capsule", "Pantoprazole 40mg Tablet"};

json batch(int i)
{
    const double selling = 10.0 + i % 300;
    return {{"id", "med-" + std::to_string(i)},
            {"name", std::string(kNames[i % 7]) + " " + std::to_string(i)},
            {"genericName", "Generic " + std::to_string(i % 50)},
            {"manufacturer", "Maker " + std::to_string(i % 40)},
            {"batchNumber", "B" + std::to_string(10000 + i)},
            {"hsnCode", "3004"},
            {"schedule", i % 7 == 0 ? "H" : "General"},
            {"mrpPrice", selling * 1.2},
            {"purchasePrice", selling * 0.7},
            {"sellingPrice", selling},
            {"gstPercent", 12.0},
            {"stockQuantity", double(i % 200)},
            {"minStockLevel", 10.0},
            {"unit", "Strip"},
            {"unitOptions", R"([{"Unit":"Strip","Price":10.0,"ConversionToBase":1.0},{"Unit":"Box","Price":100.0,"ConversionToBase":10.0}])"},
            {"packSize", "10 TAB"},
            {"expiryDate", "2027-03-01T00:00:00"},
            {"expiryAlertDays", 30},
            {"isLowStock", i % 200 <= 10},
            {"isExpiringSoon", false},
            {"isExpired", false},
            {"allowBilling", false},
            {"rackNumber", std::to_string(1 + i % 12)},
            {"rackRow", "A"},
            {"supplierName", "MedSupply Distributors"},
            {"isActive", true}};
}

const json& batches()
{
    static const json all = [] {
        json list = json::array();
        for (int i = 0; i < kBatches; ++i)
            list.push_back(batch(i));
        return list;
    }();
    return all;
}

// The server: any query's page out of the 20,000, answered on the next turn of the event loop.
InventoryNotifier::Sources server()
{
    InventoryNotifier::Sources s;
    s.medicines = [](int page, int size, MedicineFilters) -> QCoro::Task<Result<PaginatedMedicinesDto>> {
        co_await Clock::sleep(0ms);
        PaginatedMedicinesDto dto;
        dto.total = kBatches;
        const json& all = batches();
        const size_t from = std::min(all.size(), size_t(page - 1) * size_t(size));
        const size_t to = std::min(all.size(), size_t(page) * size_t(size));
        for (size_t i = from; i < to; ++i)
            dto.items.push_back(all[i]);
        co_return Success{std::move(dto)};
    };
    s.stats = [](std::optional<QDateTime>) -> QCoro::Task<Result<DashboardStatsDto>> { co_return Success{DashboardStatsDto{}}; };
    s.deleteMedicine = [](QString) -> QCoro::Task<Result<bool>> { co_return Success{true}; };
    s.preferences = [] { return nullptr; };
    return s;
}

void settle(const InventoryNotifier& list)
{
    while (list.state().isLoading || list.state().isRefreshing)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void report(benchmark::State& state, const std::vector<double>& ms, const std::string& prefix = {})
{
    state.counters[prefix + "p50_ms"] = percentile(ms, 0.50);
    state.counters[prefix + "p99_ms"] = percentile(ms, 0.99);
    state.counters[prefix + "max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

// What a list model does on a reset: every row read once.
size_t walk(const InventoryState& s)
{
    size_t n = 0;
    for (const MedicineListItemDto& m : s.medicineList())
        n += size_t(m.name.size()) + size_t(m.stockQuantity);
    return n;
}

void query_change_from_all_20000(benchmark::State& state)
{
    InventoryNotifier list(server());
    settle(list);
    for (const char* chip : {"LowStock", "All"}) {
        list.setFilter(QString::fromLatin1(chip));
        list.setPageSize(0);
        settle(list);
        list.setPageSize(20);
        settle(list);
    }
    std::vector<double> ms;
    size_t sink = 0;
    const std::function<void()> steps[] = {
        [&] { list.setFilter(QStringLiteral("LowStock")); }, [&] { list.setPageSize(500); },
        [&] { list.nextPage(); },                           [&] { list.nextPage(); },
        [&] { list.setFilter(QStringLiteral("All")); },     [&] { list.setPageSize(20); },
        [&] { list.nextPage(); },
    };
    for (auto _ : state) {
        for (const auto& step : steps) {
            QElapsedTimer t;
            t.start();
            step();
            sink += walk(list.state());
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            settle(list); // the next page fetched behind it, untimed
        }
    }
    benchmark::DoNotOptimize(sink);
    report(state, ms);
}

// The time the calling thread has run, in milliseconds: what the UI thread pays for a load, the waits
// on the database worker and the background pool left out.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The members MedicineListItemDto reads, read with nlohmann alone (no texts made, no dates read).
size_t bareRead(const json& items)
{
    static const char* const texts[] = {"id", "name", "genericName", "manufacturer", "batchNumber", "barcode", "hsnCode",
                                        "schedule", "unit", "unitOptions", "packSize", "expiryDate", "categoryId",
                                        "categoryName", "manufacturerId", "manufacturerName", "supplierName",
                                        "rackNumber", "rackRow", "rackColumn", "imageUrl", "supplierId"};
    static const char* const others[] = {"mrpPrice", "purchasePrice", "sellingPrice", "gstPercent", "stockQuantity",
                                         "minStockLevel", "expiryAlertDays", "isLowStock", "isExpiringSoon",
                                         "isExpired", "allowBilling", "isActive"};
    size_t n = 0;
    for (const json& item : items) {
        for (const char* key : texts)
            if (const auto it = item.find(key); it != item.end() && it->is_string())
                n += it->get_ref<const std::string&>().size();
        for (const char* key : others)
            if (const auto it = item.find(key); it != item.end())
                n += it->is_number() ? size_t(it->get<double>()) : size_t(it->is_boolean() && it->get<bool>());
    }
    return n;
}

// A reply's body around `items`, built without copying them: a brace list copies what it holds, and an
// object copies its members as it grows (they are pairs with a constant key), so the items go in last.
json pageBody(json items)
{
    json body = json::object();
    body["total"] = items.size();
    body["items"] = std::move(items);
    return body;
}

void reply_500_with_overlay(benchmark::State& state)
{
    QTemporaryDir dir;
    DatabaseService db(QStringLiteral("bench"), dir.path());
    bench::runNow(db.init());
    for (int i = 0; i < kBatches; i += 2)
        bench::runNow(db.setAllowBilling(QStringLiteral("med-%1").arg(i), i % 4 == 0));
    json reply = json::array();
    for (int i = 0; i < 500; ++i)
        reply.push_back(batches()[size_t(i * 40)]);

    // The list over a server whose reply of 500 has just been decoded: the service's own reading of it
    // (the settings on the database worker, laid over on the pool), then the list's (records on the pool).
    json decoded;
    InventoryNotifier::Sources sources = server();
    sources.medicines = [&decoded, &db](int, int, MedicineFilters) -> QCoro::Task<Result<PaginatedMedicinesDto>> {
        json body = pageBody(std::move(decoded));
        DatabaseService* tenant = &db;
        PaginatedMedicinesDto page = co_await InventoryService::medicinePage(std::move(body), tenant);
        co_return Success{std::move(page)};
    };
    InventoryNotifier list(std::move(sources));
    decoded = reply;
    list.setPageSize(500);
    settle(list);

    std::vector<double> ui, load, reading, bare;
    size_t sink = 0;
    int round = 0;
    for (auto _ : state) {
        // The load: a new search (nothing cached) answered with the 500.
        decoded = reply;
        QEventLoop shown;
        const auto connection = QObject::connect(&list, &StateNotifierBase::changed, &shown, [&] {
            if (!list.state().isLoading)
                shown.quit();
        });
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        list.setSearchText(QStringLiteral("q%1").arg(++round));
        if (list.state().isLoading)
            shown.exec();
        ui.push_back(threadCpuMs() - cpu);
        load.push_back(double(t.nsecsElapsed()) / 1e6);
        QObject::disconnect(connection);
        if (list.state().medicineList().size() != 500)
            state.SkipWithError("the page did not arrive");
        sink += size_t(std::count_if(list.state().medicineList().begin(), list.state().medicineList().end(),
                                     [](const auto& m) { return m.allowBilling; }));

        // The reading the pool now does, timed on its own (what the UI thread did itself before).
        json items = reply;
        const Rows settings = bench::runNow(db.rawQuery(QStringLiteral("SELECT id, allowBilling FROM inventory_local_settings WHERE allowBilling = 1")));
        t.restart();
        InventoryService::applyAllowBilling(items, settings);
        const MedicinesRead read = readMedicines(PaginatedMedicinesDto::fromJson(pageBody(std::move(items))).items);
        reading.push_back(double(t.nsecsElapsed()) / 1e6);
        sink += read.medicines->size();

        // The bare reference: the same members of the 500 read with nlohmann alone.
        const double bareCpu = threadCpuMs();
        sink += bareRead(reply);
        bare.push_back(threadCpuMs() - bareCpu);
    }
    benchmark::DoNotOptimize(sink);
    report(state, ui, "ui_");
    report(state, load, "load_");
    report(state, reading, "off_thread_read_");
    report(state, bare, "bare_read_");
    bench::reportRatios(state, ui, bare, "ui_over_bare_");
}

void all_load_20000(benchmark::State& state)
{
    std::vector<double> ms;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    for (auto _ : state) {
        InventoryNotifier list(server());
        settle(list);
        sinceTick.start();
        ticker.start();
        QElapsedTimer t;
        t.start();
        list.setPageSize(0);
        while (list.state().isLoading)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        ticker.stop();
        if (list.state().medicineList().size() != size_t(kBatches))
            state.SkipWithError("the whole list did not arrive");
    }
    report(state, ms);
    state.counters["ui_longest_gap_ms"] = double(longestGap);
}

void bare_cut_500(benchmark::State& state)
{
    std::vector<MedicineListItemDto> all;
    for (const json& item : batches())
        all.push_back(MedicineListItemDto::fromJson(item));
    std::vector<double> ms;
    size_t sink = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::vector<MedicineListItemDto> cut(all.begin() + 5000, all.begin() + 5500);
        for (const auto& m : cut)
            sink += size_t(m.name.size());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    benchmark::DoNotOptimize(sink);
    report(state, ms);
}

void bare_join_20000(benchmark::State& state)
{
    std::vector<MedicineListItemDto> all;
    for (const json& item : batches())
        all.push_back(MedicineListItemDto::fromJson(item));
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::vector<MedicineListItemDto> joined;
        joined.reserve(all.size());
        joined.insert(joined.end(), all.begin(), all.end());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(joined.data());
    }
    report(state, ms);
}

} // namespace

BENCHMARK(query_change_from_all_20000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(reply_500_with_overlay)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(all_load_20000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(bare_cut_500)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(bare_join_20000)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
