// The spreadsheet import with a file of 10,000 medicines.
//
// - check_csv_10000 / check_xlsx_10000: the stand-in's importer reading the file (CSV text, or the
//   workbook's zip of XML parts) and checking every row against the tenant's stored medicines, as the
//   upload's handler does before it answers. Beside them, bare_split_csv_10000: the same text only split
//   into lines and cells (the floor of any reader).
// - upload_csv_10000: the client's upload of that CSV to the stand-in on the loopback, from the call until
//   the job's first reply is in, while a 5 ms ticker measures the longest time the event loop was held
//   (`blocked_max_ms`: the window's longest freeze).
//
// Counters are in milliseconds.

#include "core/document_store.h"
#include "core/sheet_reader.h"
#include "core/workbook.h"
#include "features/bulk_import/services/bulk_import_service.h"
#include "routes/bulk_import.h"
#include "support/bench_main.h"
#include "support/event_loop_watch.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

using namespace kelvora;

namespace {

constexpr int kRows = 10'000;

std::vector<json> medicineRows()
{
    std::vector<json> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back(json::array({"Bench medicine " + std::to_string(i), "BM-" + std::to_string(i), 20.0 + i % 300, 10.0 + i % 40, 12.0}));
    return rows;
}

const std::vector<QString> kHeadings{"name", "batchNumber", "mrpPrice", "stockQuantity", "gstPercent"};

QByteArray csvText()
{
    QByteArray text = "name,batchNumber,mrpPrice,stockQuantity,gstPercent\n";
    for (const json& row : medicineRows())
        text += QByteArray::fromStdString(row[0].get<std::string>() + "," + row[1].get<std::string>() + "," + row[2].dump() + ","
                                          + row[3].dump() + "," + row[4].dump() + "\n");
    return text;
}

void checkFile(benchmark::State& state, bool workbook)
{
    QTemporaryDir dir;
    server::DocumentStore store(dir.filePath(QStringLiteral("bench.db")));
    const QByteArray bytes = workbook ? server::workbookReply(QStringLiteral("medicine"), kHeadings, medicineRows()).body : csvText();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const server::SheetRows rows = workbook ? *server::readXlsx(bytes) : *server::readCsv(bytes);
        const auto checked = server::checkImportRows(store, QStringLiteral("greenlife"), QStringLiteral("medicine"), rows);
        benchmark::DoNotOptimize(checked.size());
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (checked.size() != size_t(kRows))
            state.SkipWithError("rows lost");
    }
    state.counters["bytes"] = double(bytes.size());
    bench::reportTimes(state, ms);
}

void BM_CheckCsv10000(benchmark::State& state) { checkFile(state, false); }
BENCHMARK(BM_CheckCsv10000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CheckXlsx10000(benchmark::State& state) { checkFile(state, true); }
BENCHMARK(BM_CheckXlsx10000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BareSplitCsv10000(benchmark::State& state)
{
    const QByteArray bytes = csvText();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::vector<QList<QByteArray>> rows;
        for (const QByteArray& line : bytes.split('\n'))
            rows.push_back(line.split(','));
        benchmark::DoNotOptimize(rows.size());
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, ms);
}
BENCHMARK(BM_BareSplitCsv10000)->Iterations(5)->Unit(benchmark::kMillisecond);

// A coroutine of its own, not a lambda: a lambda's captures die with it at its first wait.
QCoro::Task<void> uploadOnce(BulkImportService* service, QString path, bool* ok, bool* done)
{
    const Result<BulkImportResult> r = co_await service->uploadFile(path, QStringLiteral("medicine"));
    *ok = r.isSuccess();
    *done = true;
}

void BM_UploadCsv10000(benchmark::State& state)
{
    testing::TestServer server;
    if (!server.start()) {
        state.SkipWithError("no stand-in server");
        return;
    }
    testing::SignedInApi api(server);
    BulkImportService service(*api.api);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("stock.csv")));
    file.open(QIODevice::WriteOnly);
    file.write(csvText());
    file.close();
    std::vector<double> ms;
    double blockedMax = 0;
    for (auto _ : state) {
        bench::EventLoopWatch watch;
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        bool ok = false;
        uploadOnce(&service, file.fileName(), &ok, &done);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        watch.stop();
        blockedMax = std::max(blockedMax, watch.longestMs());
        if (!ok)
            state.SkipWithError("upload failed");
    }
    state.counters["blocked_max_ms"] = blockedMax;
    bench::reportTimes(state, ms);
}
BENCHMARK(BM_UploadCsv10000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
