// The invoice list on a large list: what one keystroke in its search costs on the UI thread, and the
// local search it starts on the database worker.
//
// - keystroke_10000: the list holds 10,000 loaded rows (a user who scrolled through 200 pages) and the
//   "Unpaid" chip is on. One keystroke runs the whole first-page load with sources that answer at once
//   (50 waiting local sales, the server's page of 50), every state change of the load shown through
//   the list model (the chip filter, then a model reset) as the screen does; the 10,000 rows are loaded
//   again, untimed, before each keystroke. Goal: under 16 ms per keystroke. after_shown_*: what the UI
//   thread does next (its posted events); total_* the two together. The 10,050 rows let go are freed on
//   a pool thread: pool_free_* is how long it takes after the keystroke (the UI thread waits for it,
//   untimed, before the next reload, as a user's next keystroke comes after it).
// - keystroke_server_rows/N: the worst case: the server's page itself holds N rows (100, 1,000 and
//   10,000), so the merge of the 50 waiting sales, the filter and the reset each go over N + 50 rows.
//   Each keystroke is followed by the bare reference of the same run (bare_*: copying the N + 50 rows
//   once and walking them, after the rows let go have been freed on their pool thread) and ratio_p50
//   compares the two; the growth from one size to the next should be linear (x10).
// - keystroke_parts_10000: the pieces of that worst case one by one (merge, filter, reset).
// - bare_copy_10000: the bare reference: copying the 10,050 rows once and walking them.
// - view_layout_10000: the card list laying out 10,000 rows after a reset (what the view adds when
//   it is on show).
// - local_search_10000: DatabaseService::getAllInvoices with two-character texts over 10,000 stored
//   invoices, awaited from the UI thread while it runs on the database worker; a 1 ms timer on the UI
//   thread records the longest gap between its ticks meanwhile, and each search is followed by the bare
//   reference below (bare_*, ratio_*). Goal: under 50 ms per search, within 3x of the bare SQL.
// - bare_local_search_10000: the same SQL on a connection of this thread, without the worker and
//   without reading the rows.
//
// Counters are in milliseconds.

#include "core/background_jobs.h"
#include "features/invoices/providers/invoice_list_state.h"
#include "features/invoices/widgets/invoice_list_model.h"
#include "features/invoices/widgets/invoice_list_view.h"
#include "services/database_service.h"
#include "services/local_db/sqlite_connection.h"
#include "support/bench_main.h"
#include "support/bench_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <random>

using namespace kelvora;

namespace {

constexpr int kRows = 10000;

const char* kCustomers[] = {"Asha Verma", "Kiran Rao", "Meena Iyer", "Suresh Patil", "Farah Khan", "Walk-in Customer",
                            "Ravi Medicals", "Lakshmi Stores"};
const char* kMedicines[] = {"Paracetamol 500mg Tablet", "Amoxicillin 250mg Capsule", "Cetirizine 10mg Tablet",
                            "ORS Sachet", "Cough Syrup 100ml", "Vitamin D3 60K Capsule"};

// A server invoice as the list page gives it, with one to three lines.
json serverRow(int n, std::mt19937& rng)
{
    const int kind = n % 6;
    json items = json::array();
    for (int l = 0; l <= int(rng() % 3); ++l)
        items.push_back({{"medicineName", kMedicines[(n + l) % 6]}, {"quantity", 1 + l}, {"unitPrice", 12.5},
                         {"gstPercent", 12.0}, {"totalPrice", 14.0 * (1 + l)}, {"saleUnit", "Strip"}});
    return {{"id", std::to_string(100000 + n)},
            {"invoiceNumber", "T1/INV/" + std::to_string(100000 + n)},
            {"customerName", kCustomers[rng() % 8]},
            {"createdAt", "2025-03-05T14:07:00.000Z"},
            {"totalAmount", 100.0 + n % 900},
            {"amountReceived", kind == 1 ? 0.0 : 100.0 + n % 900},
            {"paymentStatus", kind == 1 ? "Unpaid" : "Paid"},
            {"paymentMode", kind == 1 ? "Credit" : "Cash"},
            {"isEstimate", kind == 2},
            {"isWholesale", kind == 3},
            {"returnedAmount", kind == 4 ? 20.0 : 0.0},
            {"isFullyReturned", false},
            {"totalItemsCount", items.size()},
            {"eInvoiceStatus", kind == 5 ? "Generated" : ""},
            {"irn", kind == 5 ? "a1b2c3" : ""},
            {"items", std::move(items)}};
}

json serverRows(int count, int first = 0)
{
    std::mt19937 rng(7u + unsigned(first));
    json rows = json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(serverRow(first + i, rng));
    return rows;
}

// The first local page: 50 waiting sales, as the local store lists them.
json waitingRows()
{
    json rows = serverRows(50, 500000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        json& row = rows[i];
        if (i % 2 == 0)
            row.erase("id"); // a new sale made offline
        row["localId"] = "local_inv_" + std::to_string(i);
        row["syncStatus"] = i % 5 == 0 ? "failed" : "pending";
        row["syncError"] = i % 5 == 0 ? json("Stock mismatch") : json(nullptr);
    }
    return rows;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void report(benchmark::State& state, const std::vector<double>& ms, const char* name = "")
{
    const std::string prefix = name;
    state.counters[prefix + "p50_ms"] = percentile(ms, 0.50);
    state.counters[prefix + "p99_ms"] = percentile(ms, 0.99);
    state.counters[prefix + "max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

// What the UI thread still does for a keystroke once the list is shown: the posted events run, timed.
double afterShown()
{
    QElapsedTimer t;
    t.start();
    QCoreApplication::sendPostedEvents(nullptr, 0);
    return double(t.nsecsElapsed()) / 1e6;
}

// The rows let go are freed on a pool thread: waits until they are, and says how long that took.
double poolFreed()
{
    QElapsedTimer t;
    t.start();
    backgroundPool().waitForDone();
    return double(t.nsecsElapsed()) / 1e6;
}

// A list holder whose sources answer at once, with a model that shows it as the screen does.
struct List {
    explicit List(int rows = kRows) : big(serverRows(rows))
    {
        QObject::connect(&holder, &StateNotifierBase::changed, &model,
                         [this] {
            const InvoiceListData& s = holder.state();
            model.show(s.waitsForFirstPage() ? nullptr : s.items.share(), filter, s.mayHaveMore());
        });
        bench::runNow(holder.loadInvoices()); // the rows loaded
    }

    json big;
    json small = serverRows(50, 200000);
    json server = big;
    json local = waitingRows();
    InvoiceListState holder{InvoiceListState::Sources{
        [this](int, QString) -> QCoro::Task<Result<json>> { co_return Success{server}; },
        [this](QString, int) -> QCoro::Task<json> { co_return json(local); }, // a copy: co_return moves
        [](std::shared_ptr<const json>) -> QCoro::Task<void> { co_return; },
        []() -> QCoro::Task<int> { co_return 50; }}};
    InvoiceListModel model;
    QString filter = QStringLiteral("Unpaid");
};

const QStringList kTyped{QStringLiteral("Ra"), QStringLiteral("Rav"), QStringLiteral("Ravi"), QStringLiteral("Rav")};

void keystroke_10000(benchmark::State& state)
{
    List list;
    std::vector<double> ms, after, total, freed;
    int i = 0;
    std::size_t before = 0;
    for (auto _ : state) {
        poolFreed();
        list.server = list.big;
        bench::runNow(list.holder.loadInvoices());
        before = list.holder.state().items.size();
        list.server = list.small;
        QElapsedTimer t;
        t.start();
        bench::runNow(list.holder.onSearchChanged(kTyped[i++ % kTyped.size()]));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        after.push_back(afterShown());
        total.push_back(ms.back() + after.back());
        freed.push_back(poolFreed());
    }
    if (before != std::size_t(kRows + 50) || list.holder.state().items.size() != 100)
        state.SkipWithError("the loads did not place every row");
    state.counters["rows_before"] = double(before);
    report(state, ms);
    report(state, after, "after_shown_");
    report(state, total, "total_");
    report(state, freed, "pool_free_");
}

// The bare reference: the rows copied once and walked.
double bareCopy(const List& list)
{
    QElapsedTimer t;
    t.start();
    std::vector<json> rows(list.local.begin(), list.local.end());
    rows.insert(rows.end(), list.server.begin(), list.server.end());
    std::size_t n = 0;
    for (const json& row : rows)
        n += row.size();
    benchmark::DoNotOptimize(n);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return ms;
}

void keystroke_server_rows(benchmark::State& state)
{
    const int count = int(state.range(0));
    List list(count);
    std::vector<double> ms, bare;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bench::runNow(list.holder.onSearchChanged(kTyped[i++ % kTyped.size()]));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        ms.back() += afterShown(); // what the UI thread does next: counted with the keystroke
        poolFreed();
        bare.push_back(bareCopy(list));
    }
    if (list.holder.state().items.size() != std::size_t(count + 50))
        state.SkipWithError("the load did not place every row");
    state.counters["rows"] = double(list.holder.state().items.size());
    report(state, ms);
    report(state, bare, "bare_");
    state.counters["ratio_p50"] = percentile(ms, 0.5) / std::max(percentile(bare, 0.5), 1e-9);
}

void keystroke_parts_10000(benchmark::State& state)
{
    List list;
    std::vector<double> merge, filter, reset;
    for (auto _ : state) {
        QElapsedTimer t;
        std::vector<json> unsynced(list.local.begin(), list.local.end());
        json page = list.server; // the reply the merge takes its rows from
        t.start();
        auto rows = std::make_shared<const std::vector<json>>(invoice_list::mergeFirstPage(std::move(unsynced), std::move(page)));
        merge.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const std::vector<int> visible = invoice_rows::visibleRows(*rows, list.filter);
        benchmark::DoNotOptimize(visible);
        filter.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        list.model.show(rows, list.filter, true);
        reset.push_back(double(t.nsecsElapsed()) / 1e6);
        list.model.show(nullptr, list.filter, false);
    }
    report(state, merge, "merge_");
    report(state, filter, "filter_");
    report(state, reset, "reset_");
}

void bare_copy_10000(benchmark::State& state)
{
    List list;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::vector<json> rows(list.local.begin(), list.local.end());
        rows.insert(rows.end(), list.server.begin(), list.server.end());
        std::size_t n = 0;
        for (const json& row : rows)
            n += row.size();
        benchmark::DoNotOptimize(n);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

void view_layout_10000(benchmark::State& state)
{
    List list;
    list.filter = QStringLiteral("All");
    InvoiceListView view(&list.model);
    view.resize(1000, 800);
    view.show();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        list.model.show(list.holder.state().items.share(), list.filter, true);
        view.doItemsLayout();
        QApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = list.model.rowCount();
    report(state, ms);
}

// 10,000 server invoices kept locally and 50 waiting sales, in a file of its own, made once.
struct Stored {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> db;
    Stored()
    {
        db = std::make_unique<DatabaseService>(QStringLiteral("benchlist"), dir.path());
        for (int first = 0; first < kRows; first += 1000)
            bench::runNow(db->cacheServerInvoices(serverRows(1000, first)));
        const json waiting = waitingRows();
        for (const json& row : waiting)
            bench::runNow(db->queueInvoice(QString::fromStdString(row["localId"].get<std::string>()),
                                           QString::fromStdString(row.dump()), {}));
    }
    ~Stored() { db.reset(); }
};

Stored& stored()
{
    static Stored s;
    return s;
}

// Two-character texts: common (most rows hold them) and rare (a scan of the whole file).
const QStringList kTwoCharacters{QStringLiteral("Ra"), QStringLiteral("as"), QStringLiteral("T1"),
                                 QStringLiteral("99"), QStringLiteral("zq"), QStringLiteral("Qx"),
                                 QStringLiteral("in"), QStringLiteral("07")};

// The bare reference of the local search: its SQL by id order on a connection of this thread.
double bareLocalSearch(localdb::Connection& db, const QString& text)
{
    QElapsedTimer t;
    t.start();
    const auto rows = db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE payload LIKE ? "
                                              "ORDER BY id DESC LIMIT 50 OFFSET 0"),
                               {QLatin1Char('%') + text + QLatin1Char('%')});
    benchmark::DoNotOptimize(rows);
    return double(t.nsecsElapsed()) / 1e6;
}

// The same with each row's payload parsed, as any list of these rows must.
double bareLocalSearchDecoded(localdb::Connection& db, const QString& text)
{
    QElapsedTimer t;
    t.start();
    const auto rows = db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE payload LIKE ? "
                                              "ORDER BY id DESC LIMIT 50 OFFSET 0"),
                               {QLatin1Char('%') + text + QLatin1Char('%')});
    std::size_t n = 0;
    for (const auto& row : rows)
        n += json::parse(row.value(QStringLiteral("payload")).toString().toStdString(), nullptr, false).size();
    benchmark::DoNotOptimize(n);
    return double(t.nsecsElapsed()) / 1e6;
}

void local_search_10000(benchmark::State& state)
{
    Stored& s = stored();
    localdb::Connection bareDb(s.db->filePath());
    std::vector<double> ms, bare, decoded;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    for (auto _ : state) {
        for (const QString& text : kTwoCharacters) {
            sinceTick.start();
            ticker.start();
            QElapsedTimer t;
            t.start();
            const json rows = bench::runNow(s.db->getAllInvoices(text, 0));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            ticker.stop();
            benchmark::DoNotOptimize(rows);
            bare.push_back(bareLocalSearch(bareDb, text));
            decoded.push_back(bareLocalSearchDecoded(bareDb, text));
        }
    }
    report(state, ms);
    report(state, bare, "bare_");
    report(state, decoded, "bare_decoded_");
    state.counters["ratio_p50"] = percentile(ms, 0.5) / std::max(percentile(bare, 0.5), 1e-9);
    state.counters["ratio_p99"] = percentile(ms, 0.99) / std::max(percentile(bare, 0.99), 1e-9);
    state.counters["ui_longest_gap_ms"] = double(longestGap);
    state.counters["searches"] = double(ms.size());
}

void bare_local_search_10000(benchmark::State& state)
{
    Stored& s = stored();
    localdb::Connection db(s.db->filePath());
    std::vector<double> ms;
    for (auto _ : state) {
        for (const QString& text : kTwoCharacters) {
            QElapsedTimer t;
            t.start();
            const auto rows = db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE payload LIKE ? "
                                                      "ORDER BY id DESC LIMIT 50 OFFSET 0"),
                                       {QLatin1Char('%') + text + QLatin1Char('%')});
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(rows);
        }
    }
    report(state, ms);
}

} // namespace

BENCHMARK(keystroke_10000)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(keystroke_server_rows)->Unit(benchmark::kMillisecond)->Iterations(40)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(keystroke_parts_10000)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(bare_copy_10000)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(view_layout_10000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(local_search_10000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(bare_local_search_10000)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
