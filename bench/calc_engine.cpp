// Totals of a large counter bill: the point-of-sale screen recomputes them on every cart change.
#include "core/calc_engine/invoice_calculator.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace kelvora;

namespace {

std::vector<RetailItemInput> retailLines(int count)
{
    // The fixed seed gives each run, and each of the three benchmarks, the same bill, so their
    // times can be compared.
    std::mt19937 rng(7);
    const double rates[] = {0, 5, 12, 18, 28};
    // Prices are drawn in hundredths: 100 becomes 1.00 and 250000 becomes 2500.00. The range of
    // pick must match the five entries of rates.
    std::uniform_int_distribution<int> paise(100, 250000), qty(1, 30), pick(0, 4), disc(0, 3);
    std::vector<RetailItemInput> lines;
    for (int i = 0; i < count; ++i) {
        const double price = paise(rng) / 100.0;
        // disc yields 0 to 3, so about one line in four gets the 7.5 discount. A braced list is
        // evaluated left to right, which keeps the order of the draws fixed: quantity, discount,
        // rate.
        lines.push_back({price, double(qty(rng)), disc(rng) == 0 ? 7.5 : 0.0, rates[pick(rng)], price * 0.8});
    }
    return lines;
}

std::vector<WholesaleItemInput> wholesaleLines(int count)
{
    std::vector<WholesaleItemInput> out;
    for (const auto& r : retailLines(count))
        out.push_back({r.unitPrice, r.quantity, 10.0, r.discountPercent, r.gstPercent, r.costPrice});
    return out;
}

void BM_Retail(benchmark::State& state)
{
    const auto lines = retailLines(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoiceCalculator::computeRetail(false, lines, 150.0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Retail)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Wholesale(benchmark::State& state)
{
    const auto lines = wholesaleLines(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoiceCalculator::computeWholesale(false, lines, 150.0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Wholesale)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FromMap(benchmark::State& state)
{
    std::vector<nlohmann::ordered_json> items;
    // Each inner pair starts with a string, so the JSON library builds an object and not an array.
    // The items are built before the loop, which keeps their construction out of the time.
    for (const auto& r : retailLines(int(state.range(0))))
        items.push_back({{"unitPrice", r.unitPrice}, {"quantity", r.quantity}, {"gstPercent", r.gstPercent},
                         {"itemDiscountPercent", r.discountPercent}});
    const nlohmann::ordered_json invoice = {{"isZeroGst", false}};
    for (auto _ : state)
        benchmark::DoNotOptimize(InvoiceCalculator::computeFromMap(invoice, items));
    // Counts bill lines, not bills, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FromMap)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
