// The credit-note history on a long list: a page of 50 notes appended to 5,000 already listed, from the
// history holder's loadNextPage through its two state changes, the list model taking them, and the list
// on screen repainted. Goal: under 16 ms per page.
//
// - page_after_5000: the holder holds 5,000 notes (100 pages), shown in the painted card list at 1000 x
//   800 scrolled to its end; one loadNextPage with a source that answers at once, each state change
//   shown through the model as the screen does, then the viewport repainted. The 5,000 are loaded
//   again, untimed, before each page.
// - page_parts_after_5000: the same page in its pieces (the holder's state changes alone; the model's
//   insert of the new rows; the repaint), and the same repaint once more with nothing changed.
// - bare_append_after_5000: the bare reference: 50 texts appended to a QStringListModel of 5,000 and a
//   plain QListView repainted.
//
// Counters are in milliseconds.

#include "features/returns/providers/note_list_provider.h"
#include "features/returns/widgets/note_history_list.h"
#include "support/bare_list_append.h"
#include "support/bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <memory>

using namespace kelvora;

namespace {

constexpr int kListed = 5000;
constexpr int kPage = 50;

CreditNoteResponse note(int n)
{
    CreditNoteResponse c;
    c.id = QStringLiteral("cn-%1").arg(n);
    c.creditNoteNumber = QStringLiteral("CN-%1").arg(n, 5, 10, QLatin1Char('0'));
    c.reason = n % 3 == 0 ? QString() : QStringLiteral("Damaged strip");
    c.refundAmount = 100.0 + n % 977;
    c.gstRefund = c.refundAmount * 0.12 / 1.12;
    c.isFullReturn = n % 4 == 0;
    c.originalInvoiceNumber = QStringLiteral("INV/2627/%1").arg(n);
    c.createdAt = QDateTime(QDate(2026, 12, 1), QTime(10, 30)).addSecs(-qint64(n) * 600);
    return c;
}

// Answers page `p` at once: pages 1..100 make the 5,000, later pages 50 more each.
QCoro::Task<Result<std::vector<CreditNoteResponse>>> answer(int page)
{
    std::vector<CreditNoteResponse> notes;
    notes.reserve(kPage);
    for (int i = 0; i < kPage; ++i)
        notes.push_back(note((page - 1) * kPage + i));
    co_return Success{std::move(notes)};
}

struct History {
    CreditNoteListNotifier holder{[](int page) { return answer(page); }};
    NoteListModel model;
    NoteListView view{&model};

    History()
    {
        QObject::connect(&holder, &StateNotifierBase::changed, &view, [this] {
            const auto& s = holder.state();
            model.show(s.items, s.isLoading && !s.items.empty());
        });
        view.resize(1000, 800);
        view.show();
    }

    // The 5,000 listed, the list at its end.
    void fill()
    {
        holder.loadFirstPage();
        while (int(holder.state().items.size()) < kListed)
            holder.loadNextPage();
        QApplication::processEvents();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
    }
};

void report(benchmark::State& state, std::vector<double> ms, const std::string& prefix = {})
{
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "p50_ms"] = ms[ms.size() / 2];
    state.counters[prefix + "p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters[prefix + "max_ms"] = ms.back();
}

void page_after_5000(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        History h;
        h.fill();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        h.holder.loadNextPage();
        h.view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(h.model.rowCount());
    }
    report(state, ms);
}

void page_parts_after_5000(benchmark::State& state)
{
    std::vector<double> holderMs, modelMs, paintMs, againMs;
    for (auto _ : state) {
        state.PauseTiming();
        History h;
        h.fill();
        QObject::disconnect(&h.holder, nullptr, &h.view, nullptr);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        h.holder.loadNextPage();
        holderMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        h.model.show(h.holder.state().items, false);
        modelMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        h.view.viewport()->repaint();
        paintMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        h.view.viewport()->repaint();
        againMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, holderMs, "holder_");
    report(state, againMs, "repaint_again_");
    report(state, modelMs, "model_");
    report(state, paintMs, "paint_");
}

void bare_append_after_5000(benchmark::State& state)
{
    const std::vector<double> ms = bench::bareListAppend(state, kListed, kPage, QSize(1000, 800),
                                                         [](int n) { return QStringLiteral("CN-%1").arg(n); });
    report(state, ms);
}

} // namespace

BENCHMARK(page_after_5000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(page_parts_after_5000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(bare_append_after_5000)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
