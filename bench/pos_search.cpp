// From a keystroke in the medicine search of the counter to the grouped product list, over a local
// store of 300,000 master drugs and 20,000 inventory batches: the two full-text queries on the database
// worker, the cart deduction, hide rule, master merge, grouping and order. One frame is 16 ms; the
// counters report the median and the 99th percentile of the keystrokes.
//
//   bench_pos_search [--benchmark_filter=...]

#include "core/clock.h"
#include "features/billing/logic/cart_operations.h"
#include "features/premium_pos_search/providers/premium_pos_search_controller.h"
#include "features/premium_pos_search/providers/search_pipeline.h"
#include "services/database_service.h"
#include "services/local_db/db_worker.h"
#include "support/bench_store.h"
#include "support/drug_data.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>
#include <memory>

using namespace kelvora;

namespace {

using Store = bench::BenchStore;
using bench::runNow;

// What a cashier types: every prefix (up to 12 characters) of real-looking names, one keystroke at a time.
QStringList keystrokes()
{
    QStringList texts;
    for (const QString& name : bench::typedNames(40))
        for (int length = 1; length <= std::min<int>(name.size(), 12); ++length)
            texts << name.left(length);
    return texts;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& samplesMs)
{
    if (samplesMs.empty())
        return;
    std::sort(samplesMs.begin(), samplesMs.end());
    auto at = [&](double q) { return samplesMs[std::min(samplesMs.size() - 1, std::size_t(q * double(samplesMs.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = samplesMs.back();
}

void BM_KeystrokeToGroupedResults(benchmark::State& state)
{
    Store& store = Store::instance();
    const bool master = state.range(0) != 0;
    BillingState cart;
    {
        BillingItemDto::Required r;
        r.medicineId = QStringLiteral("inv-3");
        r.medicineName = QStringLiteral("in the cart");
        r.quantity = 2;
        r.selectedSaleUnit = QStringLiteral("Strip");
        cart.cart.emplace_back(r);
    }
    int results = 0;
    PremiumPosSearchController search(*store.db, {[&] { return cart; }, [master] { return master; }, {}, {}, {}});
    const QStringList texts = keystrokes();
    std::vector<double> samples;
    int next = 0;
    for (auto _ : state) {
        const QString text = texts[next++ % texts.size()];
        QElapsedTimer timer;
        timer.start();
        runNow(search.onSearchChanged(text));
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        results += int(search.state().groupedResults.size());
    }
    state.counters["groups_per_search"] = benchmark::Counter(double(results) / double(state.iterations()));
    reportPercentiles(state, samples);
}
BENCHMARK(BM_KeystrokeToGroupedResults)->Arg(0)->Arg(1)->ArgNames({"master"})->Iterations(960)->Unit(benchmark::kMillisecond);

// The client's own share of a keystroke: the two answers of the store turned into the product list
// (cart deduction, hide rule, master merge, grouping, order), without the queries.
void BM_GroupingOfFetchedRows(benchmark::State& state)
{
    Store& store = Store::instance();
    const QStringList texts = keystrokes();
    std::vector<std::tuple<QString, QList<QVariantMap>, QList<QVariantMap>>> answers;
    for (int i = 0; i < texts.size(); i += 7)
        answers.emplace_back(texts[i], runNow(store.db->searchInventory(texts[i])), runNow(store.db->searchDrugs(texts[i])));
    const BillingState cart;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [text, inventory, masters] = answers[next++ % answers.size()];
        benchmark::DoNotOptimize(pos_search::buildResults(text, inventory, masters, true, cart));
    }
}
BENCHMARK(BM_GroupingOfFetchedRows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    kelvora::Clock::readTimeZoneOnce();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Store::instance();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
