// Reconciliation's pure work on large inputs.
//
// - match_200_by_200: a 200-line challan against a 200-line recognised bill, names of 15 to 40
//   characters, the bill's names upper-cased with a pack suffix and in another order; every pair scored.
//   Goal: under 50 ms.
// - aggregate_and_split_20x50: 20 challans of 50 lines each (25 medicines shared by all of them, 25 of
//   their own) merged by name, and a bill of the merged lines (compared beforehand, untimed) shared
//   back over the 20 challans. Goal: under 5 ms.
// - bare_compare_200_by_200: the bare reference: the same 40,000 pairs compared for equality only.
//
// Counters are in milliseconds.

#include "features/challans/logic/bulk_reconcile_split.h"
#include "support/bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

using namespace kelvora;

namespace {

const QStringList kWords{QStringLiteral("Paracetamol"), QStringLiteral("Amoxicillin"), QStringLiteral("Cetirizine"),
                         QStringLiteral("Pantoprazole"), QStringLiteral("Metformin"), QStringLiteral("Atorvastatin"),
                         QStringLiteral("Azithromycin"), QStringLiteral("Montelukast"), QStringLiteral("Levocetirizine"),
                         QStringLiteral("Rosuvastatin"), QStringLiteral("Calcium"), QStringLiteral("Vitamin")};

// A name of 15 to 40 characters.
QString medicineName(int n)
{
    QString name = kWords[n % kWords.size()] + QLatin1Char(' ') + kWords[(n / kWords.size()) % kWords.size()] +
                   QStringLiteral(" %1mg").arg(100 + n);
    while (name.size() < 15 + n % 26)
        name += QStringLiteral(" Forte");
    return name.left(40);
}

void report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

std::vector<json> billOf(const std::vector<ChallanLineForMatching>& lines)
{
    std::vector<json> bill;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ChallanLineForMatching& l = lines[(i * 7) % lines.size()];
        bill.push_back(billLineMap(json{{"medicine_name", ss(l.medicineName.toUpper() + QStringLiteral(" TAB"))},
                                        {"quantity", l.quantity}, {"rate", l.unitPrice}, {"gst_pct", l.gstPercent}}));
    }
    return bill;
}

void match_200_by_200(benchmark::State& state)
{
    std::vector<ChallanLineForMatching> challan;
    for (int n = 0; n < 200; ++n)
        challan.push_back({medicineName(n), double(10 + n % 7), 12.5 + n % 13, 12, 0});
    const std::vector<json> bill = billOf(challan);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto rows = buildComparison(challan, bill);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(rows.size());
    }
    report(state, ms);
}

void aggregate_and_split_20x50(benchmark::State& state)
{
    QHash<QString, ChallanDetail> details;
    std::vector<QString> ids;
    for (int c = 0; c < 20; ++c) {
        ids.push_back(QStringLiteral("ic-%1").arg(c));
        ChallanDetail& d = details[ids.back()];
        for (int l = 0; l < 50; ++l) {
            ChallanItem item;
            item.medicineName = medicineName(l < 25 ? l : 25 + c * 25 + l);
            item.quantity = 5 + (c + l) % 9;
            item.unitPrice = 10 + l % 17;
            item.gstPercent = 12;
            d.items.push_back(std::move(item));
        }
    }
    // The comparison the split works from, made once: its matching is what match_200_by_200 measures.
    const std::vector<AggregatedChallanItem> once = aggregateChallanLines(ids, details);
    std::vector<ChallanLineForMatching> lines;
    for (const AggregatedChallanItem& item : once)
        lines.push_back(item.asChallanLine());
    const auto rows = buildComparison(lines, billOf(lines));
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::vector<AggregatedChallanItem> merged = aggregateChallanLines(ids, details);
        const auto split = splitBillOverChallans(ids, merged, rows);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(split.size());
    }
    report(state, ms);
}

void bare_compare_200_by_200(benchmark::State& state)
{
    std::vector<QString> a, b;
    for (int n = 0; n < 200; ++n) {
        a.push_back(medicineName(n).toLower());
        b.push_back(medicineName((n * 7) % 200).toLower() + QStringLiteral(" tab"));
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        int equal = 0;
        for (const QString& x : a)
            for (const QString& y : b)
                equal += x == y ? 1 : 0;
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(equal);
    }
    report(state, ms);
}

} // namespace

BENCHMARK(match_200_by_200)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(aggregate_and_split_20x50)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(bare_compare_200_by_200)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
