// Local search and snapshot speed on a tenant database of 300,000 master drugs and 20,000 batches.
//
// - per_keystroke_search: every prefix of real-looking drug names, typed one character at a time; each
//   keystroke asks for the stock and the master list, as the counter's search does. Every keystroke is
//   timed twice: through the database worker, awaited from the UI thread (worker_*), and as the search
//   work alone on this thread through a connection of its own (alone_*); ratio_p99 compares the two.
//   A second thread keeps a CPU busy meanwhile. bare_fts5_*: the bare reference, FTS5 alone (the
//   master list by rank, the stock unordered, 20 rows each); worker_to_bare_p99 compares.
// - no_word_search: text that is no single indexed word, a hyphen inside ("calcitomol-7", "para-500"):
//   the word index answers it as the phrase of its parts. The same two timings, under the same load.
// - inside_word_search: text that begins inside a word ("cetam", "xacin 5"), answered by the name
//   search (narrowed by the words around it where it can be).
// - hand_off_only: an empty job through the worker, under the same load: what the hand-off costs.
// - first_keystroke_after_open: the first search of a file just opened (ten rounds).
// - snapshot_20000: the inventory snapshot of 20,000 items, with a 1 ms timer on the UI thread; the
//   longest gap between its ticks is reported (the UI thread must never be held over 50 ms).
//
// Counters are in milliseconds.

#include "core/background_jobs.h"
#include "services/database_service.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/local_search.h"
#include "services/local_db/schema.h"
#include "services/local_db/tenant_file.h"
#include "support/bench_main.h"
#include "support/bench_store.h"
#include "support/drug_data.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace kelvora;
using kelvora::bench::percentile;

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

// The slowest queries, named in the label.
void slowest(benchmark::State& state, std::vector<std::pair<double, QString>> timed)
{
    std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList names;
    for (size_t i = 0; i < timed.size() && i < 5; ++i)
        names << QStringLiteral("%1=%2ms").arg(timed[i].second).arg(timed[i].first, 0, 'f', 1);
    state.SetLabel(names.join(QStringLiteral(" ")).toStdString());
}

// A thread that keeps one CPU busy while it lives.
class BusyThread {
public:
    BusyThread()
        : m_thread([this] {
              quint64 n = 0;
              while (!m_stop.load(std::memory_order_relaxed))
                  n = n * 6364136223846793005ULL + 1442695040888963407ULL;
              m_sink = n;
          })
    {
    }
    ~BusyThread()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    quint64 m_sink = 0;
    std::thread m_thread;
};

// The search work with no thread in between: a connection of this thread's own on the same file, with
// its own in-memory indexes (made before the first timed search).
struct Alone {
    localdb::Connection db{store().db->filePath()};
    localdb::SearchIndexes indexes;
    Alone() { localdb::searchCounter(db, indexes, QStringLiteral("warm"), true); }
};

Alone& alone()
{
    static Alone a;
    return a;
}

// Each text searched through the worker and alone, the two in turn, under load.
// The bare reference: the master list's FTS5 query in its order of relevance and the stock's FTS5
// query, 20 rows each, on the same connection as `alone`, without the word index.
double bareFts5(localdb::Connection& db, const QString& typed)
{
    QElapsedTimer t;
    t.start();
    const QString expression = localdb::ftsExpression(typed);
    if (!expression.isEmpty()) {
        try {
            const auto drugs = db.query(QStringLiteral("SELECT id, name, genericName, manufacturer, mrp FROM master_drugs_fts "
                                                       "WHERE master_drugs_fts MATCH ?1 ORDER BY rank LIMIT 20"),
                                        {expression});
            const auto stock = db.query(QStringLiteral("SELECT * FROM inventory_fts WHERE inventory_fts MATCH ?1 LIMIT 20"),
                                        {expression});
            benchmark::DoNotOptimize(drugs);
            benchmark::DoNotOptimize(stock);
        } catch (const std::exception&) {
        }
    }
    return double(t.nsecsElapsed()) / 1e6;
}

void workerAndAlone(benchmark::State& state, const QStringList& texts, bool withBare = false)
{
    Store& s = store();
    Alone& direct = alone();
    std::vector<double> worker, work, bare;
    std::vector<std::pair<double, QString>> timed;
    BusyThread load;
    for (auto _ : state) {
        for (const QString& typed : texts) {
            QElapsedTimer t;
            t.start();
            auto hits = bench::runNow(s.db->searchStockAndDrugs(typed, true));
            worker.push_back(double(t.nsecsElapsed()) / 1e6);
            timed.emplace_back(worker.back(), typed);
            benchmark::DoNotOptimize(hits);
            t.restart();
            auto same = localdb::searchCounter(direct.db, direct.indexes, typed, true);
            work.push_back(double(t.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(same);
            if (withBare)
                bare.push_back(bareFts5(direct.db, typed));
        }
    }
    if (withBare) {
        state.counters["bare_fts5_p50_ms"] = percentile(bare, 0.50);
    state.counters["bare_fts5_p99_ms"] = percentile(bare, 0.99);
        state.counters["worker_to_bare_p99"] = percentile(worker, 0.99) / std::max(percentile(bare, 0.99), 1e-9);
    }
    state.counters["worker_p50_ms"] = percentile(worker, 0.50);
    state.counters["worker_p99_ms"] = percentile(worker, 0.99);
    state.counters["alone_p50_ms"] = percentile(work, 0.50);
    state.counters["alone_p99_ms"] = percentile(work, 0.99);
    state.counters["ratio_p99"] = percentile(worker, 0.99) / std::max(percentile(work, 0.99), 1e-9);
    state.counters["searches"] = double(worker.size());
    slowest(state, timed);
}

// The thread hand-off alone: an empty job on the worker, awaited from this thread, under the same load.
void hand_off_only(benchmark::State& state)
{
    std::vector<double> ms;
    BusyThread load;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bench::runNow([]() -> QCoro::Task<int> { co_return co_await localdb::DbWorker::instance().run([] { return 1; }); }());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}

void per_keystroke_search(benchmark::State& state)
{
    QStringList texts;
    for (const QString& name : store().names)
        for (int n = 1; n <= name.size(); ++n)
            texts << name.left(n);
    workerAndAlone(state, texts, true);
}

void no_word_search(benchmark::State& state)
{
    workerAndAlone(state, {QStringLiteral("Calcitomol-7"), QStringLiteral("para-500"), QStringLiteral("para-5"),
                           QStringLiteral("amoxi-1"), QStringLiteral("Ofloxaex-5"), QStringLiteral("zincoplex-1 5"),
                           QStringLiteral("-12"), QStringLiteral("Calcitomol-75 0.1"), QStringLiteral("ofloxa-"),
                           QStringLiteral("Cetirizine-9 5")});
}

void inside_word_search(benchmark::State& state)
{
    workerAndAlone(state, {QStringLiteral("cetam"), QStringLiteral("olmg"), QStringLiteral("zzzz"),
                           QStringLiteral("itomo"), QStringLiteral("floxa"), QStringLiteral("xacin 5"),
                           QStringLiteral("statin 4"), QStringLiteral("tron 2"), QStringLiteral("mycin-9 5")});
}

// The first keystroke after the file opens (sign-in, restart): the search must not wait for the
// in-memory indexes of the master list to be made.
// Each over ten rounds (p50, p99, max):
// - search_ms: the first search of a file whose opening was awaited first;
// - open_and_search_ms: the first search of a service just made, its opening included;
// - after_three_ms: the same after three openings in a row, each closed at once (sign-out and sign-in
//   again, a restart of the shell), whose making of indexes aside must not hold the fourth;
// - after_session_ms: the first search of the file opened again after a session in which the master
//   list's indexes were made (kept from one opening to the next);
// - cold_open_and_search_ms: the first search of a file not opened before in this process (five
//   rounds, after the ten);
// - bare_ms: the bare reference: a connection of its own opened and one FTS5 query each of the stock
//   and the master list, 20 rows, no order; cold_to_bare_p50 and _p99 compare the first search of a
//   file not opened before with it.
double bareFirstQuery(const QString& path)
{
    QElapsedTimer t;
    t.start();
    localdb::Connection db(path);
    const auto drugs = db.query(QStringLiteral("SELECT id, name, genericName, manufacturer, mrp FROM master_drugs_fts "
                                               "WHERE master_drugs_fts MATCH ?1 LIMIT 20"),
                                {QStringLiteral("\"par\"*")});
    const auto stock = db.query(QStringLiteral("SELECT * FROM inventory_fts WHERE inventory_fts MATCH ?1 LIMIT 20"),
                                {QStringLiteral("\"par\"*")});
    benchmark::DoNotOptimize(drugs);
    benchmark::DoNotOptimize(stock);
    return double(t.nsecsElapsed()) / 1e6;
}

double firstSearch(DatabaseService& db)
{
    QElapsedTimer t;
    t.start();
    auto hits = bench::runNow(db.searchStockAndDrugs(QStringLiteral("par"), true));
    benchmark::DoNotOptimize(hits);
    return double(t.nsecsElapsed()) / 1e6;
}

void first_keystroke_after_open(benchmark::State& state)
{
    Store& s = store();
    std::vector<double> searchMs, openMs, afterThree, bare, afterSession;
    const auto reopen = [&s] {
        s.db.reset();
        localdb::DbWorker::instance().drain();
        s.db = std::make_unique<DatabaseService>(QStringLiteral("bench"), s.dir.path());
    };
    for (auto _ : state) {
        reopen();
        bench::runNow(s.db->init());
        searchMs.push_back(firstSearch(*s.db));
        reopen();
        openMs.push_back(firstSearch(*s.db));
        for (int i = 0; i < 3; ++i) {
            s.db.reset();
            s.db = std::make_unique<DatabaseService>(QStringLiteral("bench"), s.dir.path());
            bench::runNow(s.db->init());
        }
        s.db.reset();
        s.db = std::make_unique<DatabaseService>(QStringLiteral("bench"), s.dir.path());
        afterThree.push_back(firstSearch(*s.db));
        bare.push_back(bareFirstQuery(s.db->filePath()));
        // A session long enough for the master list's indexes to be made, then sign-out and sign-in.
        bench::runNow(s.db->init());
        backgroundPool().waitForDone();
        localdb::DbWorker::instance().drain();
        reopen();
        afterSession.push_back(firstSearch(*s.db));
    }
    // A file this process has not opened before (the shell just started): nothing kept from an earlier
    // opening, the master list answered by FTS5's rank until its indexes are made. A copy of the store
    // under another tenant's name, opened and searched at once, five times.
    std::vector<double> cold;
    {
        const QString copy = s.dir.filePath(localdb::databaseFileName(QStringLiteral("benchcold")));
        if (!QFile::exists(copy)) {
            localdb::Connection from(s.db->filePath());
            from.exec(QStringLiteral("VACUUM INTO '%1'").arg(copy));
            // The copy is made in SQLite's rollback journal; a tenant's file is in WAL from its making, so
            // the copy is put in it too, or the first round would time its change of journal.
            localdb::Connection to(copy);
            to.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
        for (int i = 0; i < 5; ++i) {
            auto fresh = std::make_unique<DatabaseService>(QStringLiteral("benchcold"), s.dir.path());
            cold.push_back(firstSearch(*fresh));
            fresh.reset();
            localdb::DbWorker::instance().drain();
        }
        reopen();
    }
    bench::reportTimes(state, cold, "cold_open_and_search_");
    bench::reportTimes(state, afterSession, "after_session_");
    bench::reportTimes(state, searchMs, "search_");
    bench::reportTimes(state, openMs, "open_and_search_");
    bench::reportTimes(state, afterThree, "after_three_");
    bench::reportTimes(state, bare, "bare_");
    bench::reportRatios(state, cold, bare, "cold_to_bare_");
}

// Where the first search of a file just opened spends its time, piece by piece on a connection of
// this thread: the connection and its schema check, the stock's first search in SQL (what answers
// while its indexes are made aside), the stock's indexes made, the master list's
// indexes made (what the worker takes aside), and the master list's first search by FTS5's rank (what
// answers while those are being made), beside FTS5 only counting the same matches (par_matches).
void opening_parts(benchmark::State& state)
{
    const QString path = store().db->filePath();
    std::vector<double> connect, stock, stockSql, drugs, ranked, unranked;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        localdb::Connection db(path);
        localdb::prepareSchema(db);
        connect.push_back(double(t.nsecsElapsed()) / 1e6);
        localdb::SearchIndexes indexes;
        t.restart();
        indexes.inventoryWarming = true;
        auto stockHits = localdb::searchInventory(db, indexes, QStringLiteral("par"), 20);
        stockSql.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(stockHits);
        indexes.inventoryWarming = false;
        t.restart();
        indexes.inventory.build(db, "inventory_fts", true);
        indexes.inventoryWords.refresh(db, "inventory_fts", false);
        stock.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        indexes.drugsWarming = true;
        auto hits = localdb::searchDrugs(db, indexes, QStringLiteral("par"));
        ranked.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(hits);
        t.restart();
        const qint64 matches =
            db.scalar(QStringLiteral("SELECT count(*) FROM master_drugs_fts WHERE master_drugs_fts MATCH '\"par\"*'"))
                .toLongLong();
        unranked.push_back(double(t.nsecsElapsed()) / 1e6);
        state.counters["par_matches"] = double(matches);
        t.restart();
        indexes.drugWords.refresh(db, "master_drugs_fts", true);
        indexes.drugs.build(db, "master_drugs_fts", false);
        drugs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, connect, "connect_");
    bench::reportTimes(state, stock, "stock_indexes_");
    bench::reportTimes(state, stockSql, "stock_sql_par_");
    bench::reportTimes(state, ranked, "fts5_rank_par_");
    bench::reportTimes(state, unranked, "fts5_count_par_");
    bench::reportTimes(state, drugs, "drug_indexes_");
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

BENCHMARK(hand_off_only)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(per_keystroke_search)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(no_word_search)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(inside_word_search)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(first_keystroke_after_open)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(opening_parts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(snapshot_20000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
