// Local search and snapshot speed on a tenant database of 300,000 master drugs and 20,000 batches.
//
// - per_keystroke_search: every prefix of real-looking drug names, typed one character at a time; each
//   keystroke runs the inventory search and the master-list search, awaited from the UI thread as the
//   billing screen does. p50/p99 are reported as counters (milliseconds).
// - like_fallback_search: queries that only the name fallback answers (hyphens, the middle of a word).
// - first_keystroke_after_open: the first search of a file just opened (the slowest of three).
// - snapshot_20000: the inventory snapshot of 20,000 items, with a 1 ms timer on the UI thread; the
//   longest gap between its ticks is reported (the UI thread must never be held over 50 ms).

#include "services/database_service.h"
#include "services/local_db/db_worker.h"
#include "support/bench_store.h"
#include "support/drug_data.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace kelvora;

namespace {

// The shared store, with the names a user types.
struct Store {
    QTemporaryDir& dir = bench::BenchStore::instance().dir;
    std::unique_ptr<DatabaseService>& db = bench::BenchStore::instance().db;
    QStringList names = bench::typedNames(40);
};

Store& store()
{
    static Store s;
    return s;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The slowest queries, named in the label.
void slowest(benchmark::State& state, std::vector<std::pair<double, QString>> timed)
{
    std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList names;
    for (size_t i = 0; i < timed.size() && i < 5; ++i)
        names << QStringLiteral("%1=%2ms").arg(timed[i].second).arg(timed[i].first, 0, 'f', 1);
    state.SetLabel(names.join(QStringLiteral(" ")).toStdString());
}

void report(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["searches"] = double(ms.size());
}

void per_keystroke_search(benchmark::State& state)
{
    Store& s = store();
    std::vector<double> ms;
    std::vector<std::pair<double, QString>> timed;
    for (auto _ : state) {
        for (const QString& name : s.names) {
            for (int n = 1; n <= name.size(); ++n) {
                const QString typed = name.left(n);
                QElapsedTimer t;
                t.start();
                auto stock = bench::runNow(s.db->searchInventory(typed));
                auto drugs = bench::runNow(s.db->searchDrugs(typed));
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                timed.emplace_back(ms.back(), typed);
                benchmark::DoNotOptimize(stock);
                benchmark::DoNotOptimize(drugs);
            }
        }
    }
    report(state, ms);
    slowest(state, timed);
}

void like_fallback_search(benchmark::State& state)
{
    Store& s = store();
    const QStringList queries{QStringLiteral("para-5"), QStringLiteral("amoxi-1"), QStringLiteral("cetam"),
                              QStringLiteral("xacin 5"), QStringLiteral("statin 4"), QStringLiteral("olmg"),
                              QStringLiteral("zzzz"), QStringLiteral("-12"), QStringLiteral("tron 2"),
                              QStringLiteral("ofloxa-")};
    std::vector<double> ms;
    std::vector<std::pair<double, QString>> timed;
    for (auto _ : state) {
        for (const QString& q : queries) {
            QElapsedTimer t;
            t.start();
            auto stock = bench::runNow(s.db->searchInventory(q));
            auto drugs = bench::runNow(s.db->searchDrugs(q));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            timed.emplace_back(ms.back(), q);
            benchmark::DoNotOptimize(stock);
            benchmark::DoNotOptimize(drugs);
        }
    }
    report(state, ms);
    slowest(state, timed);
}

// The first keystroke after the file opens (sign-in, restart): the search must not wait for the
// in-memory indexes of the master list to be made.
void first_keystroke_after_open(benchmark::State& state)
{
    Store& s = store();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        s.db.reset();
        localdb::DbWorker::instance().drain();
        s.db = std::make_unique<DatabaseService>(QStringLiteral("bench"), s.dir.path());
        bench::runNow(s.db->init());
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        auto stock = bench::runNow(s.db->searchInventory(QStringLiteral("par")));
        auto drugs = bench::runNow(s.db->searchDrugs(QStringLiteral("par")));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(stock);
        benchmark::DoNotOptimize(drugs);
    }
    state.counters["first_ms"] = *std::max_element(ms.begin(), ms.end());
}

void snapshot_20000(benchmark::State& state)
{
    Store& s = store();
    double worstGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto items = bench::generateInventory(20000, quint32(state.iterations() + 5));
        state.ResumeTiming();
        QElapsedTimer sinceTick;
        sinceTick.start();
        double gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start();
        bench::runNow(s.db->syncInventory(std::move(items)));
        ticker.stop();
        gap = std::max(gap, double(sinceTick.nsecsElapsed()) / 1e6);
        worstGap = std::max(worstGap, gap);
    }
    state.counters["ui_max_gap_ms"] = worstGap;
}

} // namespace

BENCHMARK(per_keystroke_search)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(like_fallback_search)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(first_keystroke_after_open)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(snapshot_20000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
