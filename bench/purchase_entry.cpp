// The purchase entry page as a typist meets it.
//
// - cell_keystroke_500_lines: the page with 500 lines, a cell of line 250 open; one digit typed into it,
//   then the events run until the page has repainted (the line's row and total, the totals card, the
//   bottom bar). Beside it, bare_keystroke: a line field and a label updated from it, repainted the same
//   way, in a bare Qt window of the same size (the floor of any keystroke that repaints).
// - search_bar_keystroke: the medicine search bar over a store of 300,000 master drugs and 20,000
//   batches; every prefix of real-looking names typed one character at a time, each timed from the
//   keystroke until its hits are listed. Beside it, store_search_only: the store's search of the same
//   texts through its worker alone (what the bar adds is the rest).
//
// Counters are in milliseconds; p99 is what the 16 ms goal is read against.

#include "core/clock.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "support/purchase_sources.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "features/purchase/widgets/purchase_lines_grid.h"
#include "features/purchase/widgets/purchase_lines_model.h"
#include "services/database_service.h"
#include "support/bench_store.h"
#include "support/drug_data.h"
#include "support/keystrokes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace kelvora;

namespace {

constexpr int kLines = 500;


void BM_CellKeystroke500Lines(benchmark::State& state)
{
    PurchaseFormNotifier form(bench::idlePurchaseSources());
    PurchaseEntryScreen::Deps deps{form,
                                   [](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> { co_return std::nullopt; },
                                   [] { return std::vector<double>{0, 5, 12, 18}; }};
    PurchaseEntryScreen screen(deps, std::nullopt);
    for (int i = 1; i < kLines; ++i)
        form.addItem();
    for (int i = 0; i < kLines; ++i) {
        PurchaseFormItem& line = *form.state().items[size_t(i)];
        line.itemName = QStringLiteral("Medicine %1").arg(i);
        line.quantity = 1 + i % 40;
        line.unitCost = 12.5 + (i % 97) * 3.17;
        line.gstPercent = (i % 4) * 6;
        line.tradeDiscountPct = i % 3 == 0 ? 7.5 : 0;
    }
    form.notifyItemChanged();
    screen.resize(1366, 900);
    screen.show();
    bench::waitShown(screen);
    screen.grid()->editCell(250, purchase_grid::Cost);
    bench::settleWindow();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field) {
        state.SkipWithError("no cell editor");
        return;
    }
    bench::timeKeystrokes(state, field);
}
BENCHMARK(BM_CellKeystroke500Lines)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_BareKeystroke(benchmark::State& state)
{
    bench::bareKeystrokes(state);
}
BENCHMARK(BM_BareKeystroke)->Iterations(300)->Unit(benchmark::kMillisecond);

// Every prefix of the typed names, of two characters and more (shorter texts search nothing).
QStringList typedPrefixes()
{
    QStringList texts;
    for (const QString& name : bench::typedNames(40))
        for (int n = 2; n <= name.size(); ++n)
            texts << name.left(n);
    return texts;
}

void BM_SearchBarKeystroke(benchmark::State& state)
{
    DatabaseService* db = bench::BenchStore::instance().db.get();
    MedicineSearchBar bar(MedicineSearchBar::localSearch([db] { return db; }), QStringLiteral("Type medicine name..."));
    bar.resize(1200, 400);
    bar.show();
    bench::waitShown(bar);
    const QStringList texts = typedPrefixes();
    std::vector<double> ms;
    for (auto _ : state) {
        for (const QString& text : texts) {
            QElapsedTimer t;
            t.start();
            bar.field()->setText(text);
            while (bar.isSearching())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            bench::settleWindow();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        bar.field()->clear();
    }
    bench::reportTimes(state, ms);
}
BENCHMARK(BM_SearchBarKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoreSearchOnly(benchmark::State& state)
{
    DatabaseService* db = bench::BenchStore::instance().db.get();
    const QStringList texts = typedPrefixes();
    std::vector<double> ms;
    for (auto _ : state) {
        for (const QString& text : texts) {
            QElapsedTimer t;
            t.start();
            auto hits = bench::runNow(db->searchStockAndDrugs(text, true));
            benchmark::DoNotOptimize(hits);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    bench::reportTimes(state, ms);
}
BENCHMARK(BM_StoreSearchOnly)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kelvora::Clock::readTimeZoneOnce();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
