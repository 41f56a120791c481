// The inventory list over 20,000 batches: what the UI thread pays for a query change served from the
// cached whole list, for one large page with this machine's allow-billing settings laid over it, and for
// loading the whole list.
//
// - query_change_from_all_20000: the whole list ("All") of two quick filters is cached; each step is a
//   chip change, a page size of 20 or 500, or the next page, served without a request (cut from the
//   cached whole list, or a page cut before), published as a state change and walked row by row as a
//   list model does when it resets. The background fetch of the next page that a step starts is
//   answered on a later turn of the event loop and is not part of the step. Goal: under 16 ms a step.
// - reply_500_with_overlay: a reply of 500 medicines: this machine's settings read on the database
//   worker (10,000 rows of inventory_local_settings, half of them allowing; the UI thread waits in its
//   event loop; only the allowing rows are read, as the service reads them), laid over
//   the items and every item read into its record on the UI thread. Goal: the UI thread's part under 16 ms.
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

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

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
    std::vector<double> ui, worker, overlay;
    size_t allowed = 0;
    for (auto _ : state) {
        json items = reply;
        QElapsedTimer t;
        t.start();
        const Rows settings = bench::runNow(db.rawQuery(QStringLiteral("SELECT id, allowBilling FROM inventory_local_settings WHERE allowBilling = 1")));
        worker.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        InventoryService::applyAllowBilling(items, settings);
        overlay.push_back(double(t.nsecsElapsed()) / 1e6);
        PaginatedMedicinesDto page = PaginatedMedicinesDto::fromJson(json{{"items", std::move(items)}, {"total", 500}});
        std::vector<MedicineListItemDto> rows;
        rows.reserve(page.items.size());
        for (const json& item : page.items)
            rows.push_back(MedicineListItemDto::fromJson(item));
        ui.push_back(double(t.nsecsElapsed()) / 1e6);
        allowed += size_t(std::count_if(rows.begin(), rows.end(), [](const auto& m) { return m.allowBilling; }));
    }
    benchmark::DoNotOptimize(allowed);
    report(state, ui, "ui_");
    report(state, worker, "settings_read_");
    report(state, overlay, "ui_overlay_");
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
