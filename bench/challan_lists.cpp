// The challan screens on long data.
//
// - incoming_grouped_5000: 5,000 incoming challans of 300 suppliers (a third of them reconciled) handed
//   to the incoming list's model grouped by supplier, as the screen does on each state change, and the
//   list on screen (1000 x 800) repainted. Goal: under 16 ms.
// - bare_list_5000: the bare reference: 5,000 texts set into a QStringListModel and a plain QListView
//   repainted.
// - form_keystroke_line_50_of_100: the outgoing challan form with 100 lines at 1000 x 900, scrolled to
//   line 50; one digit typed into that line's quantity, through the form holder's state change to the
//   line's amounts and the totals, and the page repainted. Goal: under 16 ms.
//
// Counters are in milliseconds.

#include "features/challans/providers/challan_form_provider.h"
#include "features/challans/screens/challan_form_screen.h"
#include "features/challans/screens/incoming_challan_list_screen.h"
#include "support/bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>

#include <algorithm>

using namespace kelvora;

namespace {

constexpr int kChallans = 5000;
constexpr int kSuppliers = 300;

std::vector<IncomingChallanListItem> incomingRows()
{
    std::vector<IncomingChallanListItem> rows;
    rows.reserve(kChallans);
    for (int n = 0; n < kChallans; ++n) {
        IncomingChallanListItem c;
        c.id = QStringLiteral("ic-%1").arg(n);
        c.challanNumber = QStringLiteral("IC/2027/D%1").arg(n + 1);
        // 7919 shares no factor with 300, so the products reach every supplier while neighbouring
        // rows differ: 0, 119, 238, 57. Grouping therefore has to gather scattered rows, 16 or 17
        // for each supplier.
        c.supplierName = QStringLiteral("Supplier %1 Pharma Distributors").arg((n * 7919) % kSuppliers);
        // Dates run back from 1 January 2027 by 0 to 364 days and then repeat, so row 365 has the
        // date of row 0.
        c.challanDate = QDateTime(QDate(2027, 1, 1), QTime(10, 0)).addDays(-(n % 365));
        c.totalValue = 1000 + (n * 37) % 9000;
        c.itemsCount = 1 + n % 12;
        // Every third row from 0 is matched: 1,667 of the 5,000, with 3,333 left pending.
        c.reconciliationStatus = n % 3 == 0 ? ReconciliationStatus::matched : ReconciliationStatus::pending;
        rows.push_back(std::move(c));
    }
    return rows;
}

// Takes the samples by value, so sorting leaves the caller's order alone. At least one sample is
// required, since back() and the indexes have no empty case; the fixed iteration counts below
// provide it.
void report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    // With 60 samples the index is 59, the last one, so p99 equals the maximum. With 200 it is
    // 198, the second largest.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

void incoming_grouped_5000(benchmark::State& state)
{
    const std::vector<IncomingChallanListItem> rows = incomingRows();
    // The model is declared before the list that points to it, so the list is destroyed first.
    IncomingChallanCardModel model;
    IncomingChallanCardList list(&model, nullptr);
    list.resize(1000, 800);
    list.show();
    QApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the model and painting that state makes each round start from a blank list, so
        // the timed part covers a full fill and not a change between equal contents.
        model.show({}, true);
        list.viewport()->repaint();
        // show() is handed its rows by move, so each round needs a fresh copy, made while the
        // clock is stopped.
        std::vector<IncomingChallanListItem> copy = rows;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        model.show(std::move(copy), true);
        // repaint() paints before it returns, while update() would only queue the work and leave
        // it outside the measured time.
        list.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(model.rowCount());
    }
    report(state, ms);
}

void bare_list_5000(benchmark::State& state)
{
    QStringList texts;
    for (int n = 0; n < kChallans; ++n)
        texts << QStringLiteral("IC/2027/D%1").arg(n + 1);
    QStringListModel model;
    QListView view;
    view.setModel(&model);
    view.resize(1000, 800);
    view.show();
    QApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared and painted untimed, as in the grouped benchmark, so that both measure the step
        // from empty to 5,000 rows.
        model.setStringList({});
        view.viewport()->repaint();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        model.setStringList(texts);
        view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

void form_keystroke_line_50_of_100(benchmark::State& state)
{
    ProviderContainer scope;
    // Answers a medicine search with no hits, so no real lookup adds to the keystroke's time.
    const MedicineSearchBar::Search none = [](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> {
        co_return localdb::CounterHits{};
    };
    ChallanFormScreen form(scope, std::nullopt, std::nullopt, nullptr, none);
    ChallanFormNotifier& holder = scope.read(challanFormProvider);
    // Starts at 1 and adds 99 lines, so the form must already hold one for the next loop to reach
    // index 99.
    for (int i = 1; i < 100; ++i)
        holder.addItem();
    for (int i = 0; i < 100; ++i) {
        holder.updateItemField(i, QStringLiteral("medicineName"), QStringLiteral("Medicine %1").arg(i));
        holder.updateItemField(i, QStringLiteral("quantity"), 1 + i % 5);
        holder.updateItemField(i, QStringLiteral("unitPrice"), 10.5 + i);
        holder.updateItemField(i, QStringLiteral("gstPercent"), 12.0);
    }
    form.resize(1000, 900);
    form.show();
    QApplication::processEvents();
    // Index 49 is the fiftieth line. Its card is fetched after the events have run, once the form
    // has taken in the added lines.
    ChallanLineCard* card = form.cards()[49];
    if (auto* scroll = form.findChild<QScrollArea*>(QStringLiteral("challanFormScroll")))
        scroll->ensureWidgetVisible(card);
    QLineEdit* quantity = card->numberField(QStringLiteral("quantity"));
    quantity->setFocus();
    QApplication::processEvents();
    std::vector<double> ms;
    int digit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to "1" with the cursor behind it, untimed, so the typed digit always makes a number
        // from 10 to 19. Without the reset the text would grow by a digit each round.
        quantity->setText(QStringLiteral("1"));
        quantity->setCursorPosition(1);
        // The digit cycles from 0 to 9, so successive rounds give different quantities and the
        // totals have to change.
        const QString typed = QString::number(digit++ % 10);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // Digit key codes are consecutive, so 7 gives Key_7. The line edit inserts the event's
        // text, which is why the digit is passed as well.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + typed.toInt(), Qt::NoModifier, typed);
        QApplication::sendEvent(quantity, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + typed.toInt(), Qt::NoModifier, typed);
        QApplication::sendEvent(quantity, &release);
        // Paints at once, so the cost of drawing the new amounts falls inside the sample.
        form.repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(holder.state().grandTotal());
    }
    report(state, ms);
}

} // namespace

BENCHMARK(incoming_grouped_5000)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(bare_list_5000)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(form_keystroke_line_50_of_100)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
