// The general ledger of one account with 50,000 postings: from the server's reply to the first page of
// the ledger laid out and painted, and one scroll step of the table. Goals: the reply to the painted
// first page under 200 ms, a scroll step under 16 ms.
//
// - reply_to_first_page: the reply's text read straight into a GeneralLedgerDto (readGeneralLedgerText,
//   as the books' service reads a ledger), handed to the ledger's model and the table of a shown ledger
//   page (1366 x 768) repainted.
// - reply_parts: the same in its pieces (the text read, the model and the paint). The service reads the
//   text on the background pool, so the window is held only for the model and the paint: window_p50_ms.
//   Beside them, json_ and record_: the document parsed and read into the record, the way every other
//   reply is read.
// - scroll_step: the table moved down by one page and repainted, from anywhere in the 50,000.
// - sized_first_page: reply_to_first_page and bare_first_page in turn, at 50,000 and 500,000 postings,
//   with dates without a zone (read as local time, as above) and in UTC as the server writes them.
// - bare_first_page: the bare reference: nlohmann's parse of the same bytes, and a QTableView over a
//   QStandardItemModel of the first 40 rows' texts repainted.
//
// Counters are in milliseconds.

#include "core/json_parse.h"
#include "features/accounting/models/accounting_records.h"
#include "features/accounting/screens/general_ledger_screen.h"
#include "support/bench_main.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <map>


using namespace kelvora;

namespace {

constexpr int kPostings = 50000;

// A ledger of `postings` entries; the dates as the server writes them (UTC, "Z"), or (local) without a
// zone, read as the computer's local time.
QByteArray ledgerReply(int postings = kPostings, bool local = true)
{
    json entries = json::array();
    double balance = 0;
    const QDateTime start = local ? QDateTime(QDate(2024, 4, 1), QTime(10, 0))
                                  : QDateTime(QDate(2024, 4, 1), QTime(4, 30), Qt::UTC);
    for (int n = 0; n < postings; ++n) {
        const bool debit = n % 3 != 0;
        const double amount = 100.0 + (n * 37) % 9000 + (n % 100) / 100.0;
        balance += debit ? amount : -amount;
        entries.push_back(json{{"date", start.addSecs(qint64(n) * 900).toString(Qt::ISODateWithMs).toStdString()},
                               {"description", n % 5 == 0 ? "Counter sales of the day" : "Supplier payment by cheque"},
                               {"voucherNumber", QStringLiteral("JV-%1").arg(n + 1, 5, 10, QLatin1Char('0')).toStdString()},
                               {"debit", debit ? amount : 0.0},
                               {"credit", debit ? 0.0 : amount},
                               {"balance", balance}});
    }
    json reply{{"accountId", "acc-1"}, {"accountName", "Bank"}, {"openingBalance", 0.0},
               {"closingBalance", balance}, {"entries", entries}};
    return QByteArray::fromStdString(reply.dump());
}

const QByteArray& reply()
{
    static const QByteArray bytes = ledgerReply();
    return bytes;
}

// The replies of the sized runs: 50,000 and 500,000 postings, local or UTC dates.
const QByteArray& sizedReply(int postings, bool local)
{
    static std::map<std::pair<int, bool>, QByteArray> made;
    auto it = made.find({postings, local});
    if (it == made.end())
        it = made.emplace(std::pair{postings, local}, ledgerReply(postings, local)).first;
    return it->second;
}

// A shown ledger table as the ledger page lays it out.
struct LedgerTable {
    GeneralLedgerModel model;
    QTableView view;

    LedgerTable()
    {
        view.setModel(&model);
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(32);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        view.setWordWrap(false);
        view.resize(1366, 768);
        view.show();
        QApplication::processEvents();
    }
};

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void reply_to_first_page(benchmark::State& state)
{
    reply(); // made before the clock runs: the first sample timed its making too
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        LedgerTable table;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        GeneralLedgerText read = readGeneralLedgerText(std::string_view(reply().constData(), size_t(reply().size())));
        table.model.setEntries(std::move(read.ledger->entries));
        table.view.viewport()->repaint();
        ms.push_back(msSince(t));
    }
    bench::reportTimes(state, ms);
}

// The bare reference: nlohmann's parse of the same bytes, and a QTableView over a QStandardItemModel
// of the first 40 rows' texts repainted.
double bareFirstPage(const QByteArray& bytes)
{
    QStandardItemModel model(0, 6);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.resize(1366, 768);
    view.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const nlohmann::json parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    const auto& entries = parsed["entries"];
    for (int row = 0; row < 40 && row < int(entries.size()); ++row) {
        QList<QStandardItem*> items;
        for (const char* key : {"date", "voucherNumber", "description", "debit", "credit", "balance"})
            items << new QStandardItem(QString::fromStdString(entries[size_t(row)][key].dump()));
        model.appendRow(items);
    }
    view.viewport()->repaint();
    return msSince(t); // the document is let go after the time, as in bare_first_page
}

// reply_to_first_page at 50,000 and 500,000 postings (Arg), dates local (1) or UTC (0), each run
// followed by the bare reference; ratio_p50 compares the two.
void sized_first_page(benchmark::State& state)
{
    const int postings = int(state.range(0));
    const bool local = state.range(1) != 0;
    const QByteArray& bytes = sizedReply(postings, local);
    std::vector<double> ms, bare;
    for (auto _ : state) {
        {
            LedgerTable table;
            QElapsedTimer t;
            t.start();
            GeneralLedgerText read = readGeneralLedgerText(std::string_view(bytes.constData(), size_t(bytes.size())));
            table.model.setEntries(std::move(read.ledger->entries));
            table.view.viewport()->repaint();
            ms.push_back(msSince(t));
        }
        bare.push_back(bareFirstPage(bytes));
    }
    bench::reportTimes(state, ms);
    bench::reportTimes(state, bare, "bare_");
    state.counters["ratio_p50"] = bench::percentile(ms, 0.5) / std::max(bench::percentile(bare, 0.5), 1e-9);
}

void reply_parts(benchmark::State& state)
{
    reply();
    std::vector<double> jsonMs, recordMs, textMs, modelMs, paintMs, windowMs;
    for (auto _ : state) {
        state.PauseTiming();
        LedgerTable table;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        JsonParseResult parsed = parseJson(reply());
        jsonMs.push_back(msSince(t));
        t.restart();
        GeneralLedgerDto ledger = GeneralLedgerDto::fromJson(parsed.value);
        recordMs.push_back(msSince(t));
        t.restart();
        {
            const GeneralLedgerText read = readGeneralLedgerText(std::string_view(reply().constData(), size_t(reply().size())));
            benchmark::DoNotOptimize(read.ledger->entries.size());
        }
        textMs.push_back(msSince(t));
        t.restart();
        table.model.setEntries(std::move(ledger.entries));
        modelMs.push_back(msSince(t));
        t.restart();
        table.view.viewport()->repaint();
        paintMs.push_back(msSince(t));
        windowMs.push_back(modelMs.back() + paintMs.back());
    }
    bench::reportTimes(state, jsonMs, "json_");
    bench::reportTimes(state, recordMs, "record_");
    bench::reportTimes(state, textMs, "text_");
    bench::reportTimes(state, modelMs, "model_");
    bench::reportTimes(state, paintMs, "paint_");
    bench::reportTimes(state, windowMs, "window_");
}

void scroll_step(benchmark::State& state)
{
    LedgerTable table;
    table.model.setEntries(GeneralLedgerDto::fromJson(parseJson(reply()).value).entries);
    table.view.viewport()->repaint();
    QScrollBar* bar = table.view.verticalScrollBar();
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
        const int to = (bar->value() + bar->pageStep() * (1 + step++ % 97)) % (bar->maximum() + 1);
        QElapsedTimer t;
        t.start();
        bar->setValue(to);
        table.view.viewport()->repaint();
        ms.push_back(msSince(t));
    }
    bench::reportTimes(state, ms);
}

void bare_first_page(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel model(0, 6);
        QTableView view;
        view.setModel(&model);
        view.verticalHeader()->hide();
        view.resize(1366, 768);
        view.show();
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const nlohmann::json parsed = nlohmann::json::parse(reply().constData(), reply().constData() + reply().size());
        const auto& entries = parsed["entries"];
        for (int row = 0; row < 40 && row < int(entries.size()); ++row) {
            QList<QStandardItem*> items;
            for (const char* key : {"date", "voucherNumber", "description", "debit", "credit", "balance"})
                items << new QStandardItem(QString::fromStdString(entries[size_t(row)][key].dump()));
            model.appendRow(items);
        }
        view.viewport()->repaint();
        ms.push_back(msSince(t));
    }
    bench::reportTimes(state, ms);
}

} // namespace

BENCHMARK(reply_to_first_page)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(reply_parts)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(scroll_step)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(bare_first_page)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(sized_first_page)->Unit(benchmark::kMillisecond)->Iterations(10)->Args({50000, 1})->Args({50000, 0})
    ->Args({500000, 1})->Args({500000, 0});

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
