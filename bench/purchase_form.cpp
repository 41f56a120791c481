// The purchase entry form with 500 lines: one cell is edited, the holder publishes the lines again and
// every derived figure of the totals panel and the save button is read, as the screen does on each
// keystroke. Beside it: the same figures summed from plain numbers (the floor), and every line's money
// computed afresh (what each keystroke would cost if lines kept nothing).

#include "core/calc_engine/item_calculator.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "support/bench_main.h"
#include "support/purchase_sources.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace kelvora;

namespace {

constexpr int kLines = 500;


void fill(PurchaseFormItem& line, int i)
{
    line.itemName = QStringLiteral("Medicine %1").arg(i);
    line.quantity = 1 + i % 40;
    line.freeQuantity = i % 7 == 0 ? 2 : 0;
    line.unitCost = 12.5 + (i % 97) * 3.17;
    line.gstPercent = (i % 4) * 6;
    line.tradeDiscountPct = i % 3 == 0 ? 7.5 : 0;
    line.saleDiscountPct = i % 5 == 0 ? 2 : 0;
    line.mrpPrice = line.unitCost * 1.4;
}

struct Figures {
    PurchaseFormTotals totals;
    double remaining;
    int valid;
    bool canSubmit;
    double paid;
};

Figures readAll(const PurchaseFormState& s)
{
    return {s.totals(), s.amountRemaining(), s.validItemCount(), s.canSubmit(), s.amountToSend()};
}

void BM_OneCellChanged(benchmark::State& state)
{
    PurchaseFormNotifier form(bench::idlePurchaseSources());
    Supplier supplier;
    supplier.id = QStringLiteral("s1");
    form.setSupplier(supplier);
    for (int i = 1; i < kLines; ++i)
        form.addItem();
    for (int i = 0; i < kLines; ++i)
        fill(*form.state().items[i], i);
    form.notifyItemChanged();
    benchmark::DoNotOptimize(readAll(form.state()));
    int edit = 0;
    for (auto _ : state) {
        PurchaseFormItem& line = *form.state().items[edit % kLines];
        line.quantity += 1; // the cell the user typed into
        form.notifyItemChanged();
        benchmark::DoNotOptimize(readAll(form.state()));
        ++edit;
    }
}
BENCHMARK(BM_OneCellChanged)->Unit(benchmark::kMicrosecond);

// The floor: the same sums over numbers already at hand.
void BM_BareSums(benchmark::State& state)
{
    struct Plain { double taxable, trade, sale, gst, total; bool valid; };
    std::vector<Plain> lines(kLines);
    for (int i = 0; i < kLines; ++i)
        lines[i] = {100.0 + i, 1.0, 0.5, 12.0, 112.0 + i, i % 9 != 0};
    for (auto _ : state) {
        lines[0].total += 1;
        PurchaseFormTotals t;
        int valid = 0;
        double sent = 0;
        for (const Plain& l : lines) {
            t.subTotal += l.taxable;
            t.totalTradeDiscount += l.trade;
            t.totalSaleDiscount += l.sale;
            t.totalGst += l.gst;
            t.grandTotal += l.total;
            valid += l.valid ? 1 : 0;
            sent += l.valid ? l.total : 0;
        }
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(valid);
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(BM_BareSums)->Unit(benchmark::kMicrosecond);

// Every line's calculation run again, as if the lines kept nothing between keystrokes.
void BM_EveryLineRecomputed(benchmark::State& state)
{
    std::vector<PurchaseFormItem> lines(kLines);
    for (int i = 0; i < kLines; ++i)
        fill(lines[i], i);
    for (auto _ : state) {
        double total = 0;
        for (const PurchaseFormItem& l : lines) {
            std::vector<Discount> discounts;
            if (l.tradeDiscountPct > 0)
                discounts.push_back(PercentageDiscount{QStringLiteral("Trade"), l.tradeDiscountPct});
            if (l.saleDiscountPct > 0)
                discounts.push_back(PercentageDiscount{QStringLiteral("Sale"), l.saleDiscountPct});
            total += ItemCalculator::compute(discounts, TaxSpec{l.gstPercent, false, false}, l.quantity, l.unitCost).total;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_EveryLineRecomputed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
