// The bulk add page as a typist meets it, and its Save All.
//
// - cell_keystroke_500_rows: the page with 500 typed rows, a QTY cell of row 250 open; one digit typed
//   into it, then the events run until the page has repainted (the row's cells, the holder's new state
//   published and laid out). Beside it, bare_keystroke: a line field and a label updated from it,
//   repainted the same way, in a bare Qt window of the same size (the floor of any keystroke that
//   repaints).
// - save_all_500_rows: Save All of 500 valid rows to the stand-in server on the loopback, one create after
//   the other, timed from the press until the holder has its final message.
//
// Counters are in milliseconds; p99 of the keystroke is what the 16 ms goal is read against.

#include "features/inventory/inventory_rig.h" // the tests' signed-in container over the stand-in server
#include "features/inventory/providers/bulk_add_provider.h"
#include "features/inventory/screens/bulk_add_screen.h"
#include "features/inventory/widgets/bulk_add_grid.h"
#include "support/bench_main.h"
#include "support/keystrokes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kelvora;

namespace {

constexpr int kRows = 500;

void fillRows(BulkAddNotifier& holder, const QString& batchPrefix)
{
    holder.reset();
    while (int(holder.state().items.size()) < kRows)
        holder.addItems();
    int i = 0;
    for (const BulkAddItemPtr& row : holder.state().items) {
        row->name = QStringLiteral("Bulk Medicine %1").arg(i);
        row->batchNumber = batchPrefix + QString::number(i);
        row->stockQuantity = 10 + i % 50;
        row->purchasePrice = 12.5 + i % 90;
        row->mrp = row->purchasePrice * 1.4;
        row->sellingPrice = row->mrp;
        row->gstPercent = 12;
        ++i;
    }
    holder.notifyItemChanged();
}

void BM_CellKeystroke500Rows(benchmark::State& state)
{
    testing::InventoryRig session;
    if (!session.start()) {
        state.SkipWithError("no stand-in server");
        return;
    }
    session.makeContainer();
    BulkAddScreen screen(*session.container);
    fillRows(screen.holder(), QStringLiteral("K-"));
    screen.resize(1366, 900);
    screen.show();
    bench::waitShown(screen);
    screen.grid()->editCell(250, bulk_grid::Qty);
    bench::settleWindow();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field) {
        state.SkipWithError("no cell editor");
        return;
    }
    bench::timeKeystrokes(state, field);
}
BENCHMARK(BM_CellKeystroke500Rows)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_BareKeystroke(benchmark::State& state)
{
    bench::bareKeystrokes(state);
}
BENCHMARK(BM_BareKeystroke)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_SaveAll500Rows(benchmark::State& state)
{
    testing::InventoryRig session;
    if (!session.start()) {
        state.SkipWithError("no stand-in server");
        return;
    }
    session.makeContainer();
    BulkAddNotifier& holder = session.container->read(bulkAddProvider);
    int run = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        fillRows(holder, QStringLiteral("S%1-").arg(run++));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        holder.saveAll();
        while (holder.state().isSaving)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (holder.state().savedCount != kRows)
            state.SkipWithError("not every row was saved");
    }
    bench::reportTimes(state, ms);
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_SaveAll500Rows)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
