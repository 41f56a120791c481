// A category's ledger of 20,000 stock movements on its page:
//
// - reply_to_table_20000: the reply's bytes parsed, read into the ledger record, handed to the ledger
//   holder, and the page's table filled from it and painted. Goal: under 150 ms. The client decodes and reads
//   on the background pool; the page keeps the records and makes the texts of the rows on screen only, when
//   they are painted. window_ms is what holds the window: handing the state over, the table taking the
//   records, and the paint.
// - header_click_20000: a click on a column header (the number, the date, the medicine and the value in
//   turn, each twice so both directions are measured) to the table re-sorted and painted. Goal: under
//   50 ms.
// - bare_sort_20000: the bare reference: a stable sort of 20,000 row numbers by a number column.
//
// Counters are in milliseconds.

#include "core/container/provider_container.h"
#include "core/json_parse.h"
#include "features/premium_ledgers/screens/ledger_screens.h"
#include "services/api_client.h"
#include "support/bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>

#include <algorithm>
#include <numeric>

using namespace kelvora;

namespace {

constexpr int kRows = 20000;

// The holder with its state open to the benchmark, which stands in for the server's reply.
class FedLedger : public LedgerNotifier {
public:
    using LedgerNotifier::LedgerNotifier;
    using LedgerNotifier::setState;
};

QByteArray reply()
{
    const char* names[] = {"Paracetamol 500mg", "Amoxicillin 250mg", "Cetirizine 10mg", "ORS Sachet", "Cough Syrup",
                           "Vitamin D3", "Insulin Glargine"};
    json items = json::array();
    const QDateTime first(QDate(2024, 4, 1), QTime(9, 0));
    for (int i = 0; i < kRows; ++i) {
        const bool purchase = i % 4 == 0;
        items.push_back(json{{"date", first.addSecs(qint64(i) * 1700).toString(Qt::ISODateWithMs).toStdString()},
                             {"type", purchase ? "Purchase" : "Sale"},
                             {"number", QStringLiteral("%1-%2").arg(purchase ? "PUR" : "INV").arg(i, 6, 10, QLatin1Char('0')).toStdString()},
                             {"medicineName", names[i % 7]},
                             {"qtyIn", purchase ? double(10 + i % 50) : 0.0},
                             {"qtyOut", purchase ? 0.0 : double(1 + i % 5)},
                             {"currentStock", double((i * 37) % 400) - 20},
                             {"value", double((i * 131) % 90000) / 10.0}});
    }
    return QByteArray::fromStdString(json{{"totalPurchaseValue", 1234567.5}, {"totalSalesValue", 2345678.25}, {"items", items}}.dump());
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// A client whose every call fails at once (nothing listens on port 1).
ApiClient::Options nowhere()
{
    ApiClient::Options options;
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
    return options;
}

struct Page {
    ApiClient api{nowhere(), ApiClient::Session{}};
    ProviderContainer container{{overrideProvider(ledgerServiceProvider,
                                                  [this](Ref&) { return std::make_unique<LedgerService>(api); }),
                                 overrideProvider(ledgerProvider, [](Ref& ref) -> std::unique_ptr<LedgerNotifier> {
                                     return std::make_unique<FedLedger>(ref.read(ledgerServiceProvider));
                                 })}};
    MasterDataLedgerScreen screen{container, QStringLiteral("cat-1"), QStringLiteral("category"), QStringLiteral("Tablets")};

    Page()
    {
        screen.resize(1366, 800);
        screen.show();
        // Its own first load goes nowhere; wait until it has ended.
        QElapsedTimer waited;
        waited.start();
        while (!container.read(ledgerProvider).state().error && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    FedLedger& ledger() { return static_cast<FedLedger&>(container.read(ledgerProvider)); }

    // Milliseconds of each step of the last show: parsing, reading, the page following the state, painting.
    double steps[4] = {};
    // Of those, what held the UI thread: the hand-over of the state, the table taking its rows, the paint.
    double windowMs = 0;

    void show(const QByteArray& bytes)
    {
        QElapsedTimer step;
        step.start();
        const JsonParseResult parsed = parseJson(bytes);
        steps[0] = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        LedgerState next;
        next.masterDataLedger = MasterDataLedgerResponse::fromJson(parsed.value);
        steps[1] = double(step.nsecsElapsed()) / 1e6;
        step.restart();
        // The page shows the ledger when it follows the state; a wait for it costs nothing when it is there.
        bool shown = false;
        QElapsedTimer filling;
        double fillMs = 0;
        const QMetaObject::Connection starts = QObject::connect(screen.table(), &QAbstractItemModel::modelAboutToBeReset,
                                                                [&filling] { filling.start(); });
        const QMetaObject::Connection done =
            QObject::connect(screen.table(), &QAbstractItemModel::modelReset, [&] {
                fillMs = double(filling.nsecsElapsed()) / 1e6;
                shown = true;
            });
        QElapsedTimer handing;
        handing.start();
        ledger().setState(std::move(next));
        const double handMs = double(handing.nsecsElapsed()) / 1e6;
        while (!shown)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(starts);
        QObject::disconnect(done);
        steps[2] = double(step.nsecsElapsed()) / 1e6;
        windowMs = handMs + fillMs;
        step.restart();
        screen.tableView()->viewport()->repaint();
        steps[3] = double(step.nsecsElapsed()) / 1e6;
        windowMs += steps[3];
    }
};

void reply_to_table_20000(benchmark::State& state)
{
    Page page;
    const QByteArray bytes = reply();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page.show(bytes);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["rows"] = page.screen.table()->rowCount();
    state.counters["parse_ms"] = page.steps[0];
    state.counters["read_ms"] = page.steps[1];
    state.counters["follow_ms"] = page.steps[2];
    state.counters["paint_ms"] = page.steps[3];
    state.counters["window_ms"] = page.windowMs;
}

void header_click_20000(benchmark::State& state)
{
    Page page;
    page.show(reply());
    QHeaderView* header = page.screen.tableView()->horizontalHeader();
    std::vector<double> ms;
    for (auto _ : state) {
        for (int column : {4, 4, 0, 0, 3, 3, 7, 7}) {
            QElapsedTimer timer;
            timer.start();
            Q_EMIT header->sectionClicked(column);
            page.screen.tableView()->viewport()->repaint();
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

void bare_sort_20000(benchmark::State& state)
{
    std::vector<double> values(kRows);
    for (int i = 0; i < kRows; ++i)
        values[size_t(i)] = double((i * 131) % 90000) / 10.0;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::vector<int> order(kRows);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[size_t(a)] < values[size_t(b)]; });
        benchmark::DoNotOptimize(order.data());
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
}

} // namespace

BENCHMARK(reply_to_table_20000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(header_click_20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(bare_sort_20000)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
