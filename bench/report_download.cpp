// A report file of 200 MB fetched from the stand-in on the loopback (its test route makes the body as it
// sends it), from the call until the file is in place.
//
// - to_file_200mb: ApiClient::downloadToFile, the body written to the file chunk by chunk as it arrives.
// - bare_whole_body_200mb: the bare reference: the whole body read into memory (ApiClient::download),
//   then written out in one piece.
//
// Counters: the times in milliseconds; `rss_growth_mb`, the most the resident memory rose above what it
// was before the call (sampled at every tick); `blocked_max_ms`, the longest time the event loop was held
// (a 5 ms ticker: the window's longest freeze). Goals: flat memory, and no freeze over 50 ms.
//
// Sanitized build, load 7.8: to_file_200mb p50 4.0 s, blocked_max 21.5 ms, rss_growth 195 MB, beside
// bare_whole_body_200mb rss_growth 265 MB. The growth of the file download there is the sanitizer's
// quarantine of freed chunks: with ASAN_OPTIONS=quarantine_size_mb=0 it is 3.0 MB (blocked_max 3.5 ms).

#include "services/api_client.h"
#include "support/bench_main.h"
#include "support/event_loop_watch.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <functional>

using namespace kelvora;

namespace {

constexpr qint64 kBytes = 200LL * 1024 * 1024;

// Resident memory in MB, from /proc.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

ApiQuery bodyQuery()
{
    ApiQuery query;
    query.add(QStringLiteral("bytes"), QString::number(kBytes));
    return query;
}

QCoro::Task<void> toFile(ApiClient* api, QString path, bool* ok, bool* done)
{
    try {
        const ApiResponse reply = co_await api->downloadToFile(ApiPath("/__test/large-body"), bodyQuery(), path, std::chrono::seconds(120));
        *ok = reply.statusCode == 200;
    } catch (...) {
    }
    *done = true;
}

QCoro::Task<void> wholeBody(ApiClient* api, QString path, bool* ok, bool* done)
{
    try {
        const ApiResponse reply = co_await api->download(ApiPath("/__test/large-body"), bodyQuery());
        QFile file(path);
        *ok = reply.statusCode == 200 && file.open(QIODevice::WriteOnly) && file.write(reply.body) == reply.body.size();
    } catch (...) {
    }
    *done = true;
}

void run(benchmark::State& state, const std::function<QCoro::Task<void>(ApiClient*, QString, bool*, bool*)>& fetch)
{
    testing::TestServer server;
    if (!server.start()) {
        state.SkipWithError("no stand-in server");
        return;
    }
    testing::SignedInApi api(server);
    QTemporaryDir dir;
    std::vector<double> ms;
    double blockedMax = 0;
    double growthMax = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QStringLiteral("report.xlsx"));
        QFile::remove(path);
        const double before = residentMb();
        double peak = before;
        bench::EventLoopWatch watch(5, [&] { peak = std::max(peak, residentMb()); });
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        bool ok = false;
        fetch(api.api.get(), path, &ok, &done);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        watch.stop();
        peak = std::max(peak, residentMb());
        blockedMax = std::max(blockedMax, watch.longestMs());
        growthMax = std::max(growthMax, peak - before);
        if (!ok || QFileInfo(path).size() != kBytes)
            state.SkipWithError("download failed");
    }
    state.counters["blocked_max_ms"] = blockedMax;
    state.counters["rss_growth_mb"] = growthMax;
    bench::reportTimes(state, ms);
}

void to_file_200mb(benchmark::State& state) { run(state, toFile); }
void bare_whole_body_200mb(benchmark::State& state) { run(state, wholeBody); }

} // namespace

BENCHMARK(to_file_200mb)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(bare_whole_body_200mb)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
