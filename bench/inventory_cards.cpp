// The inventory's card list with the page size "All" over 20,000 medicines: what the UI thread pays
// when the whole list arrives (the model reset, the layout and the first paint of the cards on show), and
// for one frame of scrolling, beside a bare QListView of the same 20,000 names with the default delegate.
//
// - reset_and_first_paint_20000: MedicineListModel::show with the shared rows, the view laid out and the
//   visible cards painted into an image of the viewport (1280 x 800). Goal: under 50 ms.
// - scroll_frame_20000: the list scrolled by 120 pixels and the viewport painted again. Goal: under 16 ms.
// - bare_reset_and_first_paint_20000 / bare_scroll_frame_20000: the same over the bare list.
//
// Counters are in milliseconds.

#include "features/inventory/widgets/medicine_cards.h"
#include "support/bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>

using namespace kelvora;

namespace {

constexpr int kRows = 20000;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void report(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

MedicineRows rows()
{
    static const MedicineRows made = [] {
        auto list = std::make_shared<std::vector<MedicineListItemDto>>();
        list->reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const double stock = i % 13 == 0 ? 0 : i % 200;
            list->push_back(MedicineListItemDto::fromJson(
                json{{"id", "med-" + std::to_string(i)}, {"name", "Paracetamol 500mg Tablet " + std::to_string(i)},
                     {"genericName", "Paracetamol"}, {"categoryName", "Tablets"}, {"manufacturerName", "Micro Labs"},
                     {"supplierName", "MedSupply Distributors"}, {"rackNumber", std::to_string(i % 12)},
                     {"rackRow", "B"}, {"mrpPrice", 32.0}, {"purchasePrice", 20.0}, {"sellingPrice", 28.5},
                     {"stockQuantity", stock}, {"minStockLevel", 10.0}, {"unit", "Strip"},
                     {"expiryDate", "2027-03-01T00:00:00Z"}, {"isLowStock", stock < 10},
                     {"isExpired", i % 17 == 0}, {"isExpiringSoon", i % 11 == 0}}));
        }
        return MedicineRows(list);
    }();
    return made;
}

void paint(QAbstractItemView& view, QImage& image)
{
    QPainter p(&image);
    view.viewport()->render(&p);
}

void reset_and_first_paint_20000(benchmark::State& state)
{
    MedicineListModel model;
    MedicineListView view(&model);
    view.delegate()->setWithHistory(true);
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const MedicineRows all = rows();
    std::vector<double> ms;
    for (auto _ : state) {
        model.show(noMedicines(), {}, false);
        view.doItemsLayout();
        QElapsedTimer t;
        t.start();
        model.show(all, {}, false);
        view.doItemsLayout();
        paint(view, image);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = model.rowCount();
    report(state, ms);
}

void scroll_frame_20000(benchmark::State& state)
{
    MedicineListModel model;
    MedicineListView view(&model);
    view.delegate()->setWithHistory(true);
    view.resize(1280, 800);
    view.show();
    model.show(rows(), {}, false);
    view.doItemsLayout();
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    int value = 0;
    for (auto _ : state) {
        value = (value + 120) % std::max(1, view.verticalScrollBar()->maximum());
        QElapsedTimer t;
        t.start();
        view.verticalScrollBar()->setValue(value);
        paint(view, image);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

QStringList bareNames()
{
    QStringList names;
    for (const MedicineListItemDto& m : *rows())
        names << m.name;
    return names;
}

void bare_reset_and_first_paint_20000(benchmark::State& state)
{
    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QStringList names = bareNames();
    std::vector<double> ms;
    for (auto _ : state) {
        model.setStringList({});
        view.doItemsLayout();
        QElapsedTimer t;
        t.start();
        model.setStringList(names);
        view.doItemsLayout();
        paint(view, image);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

void bare_scroll_frame_20000(benchmark::State& state)
{
    QStringListModel model(bareNames());
    QListView view;
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.resize(1280, 800);
    view.show();
    view.doItemsLayout();
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    int value = 0;
    for (auto _ : state) {
        value = (value + 120) % std::max(1, view.verticalScrollBar()->maximum());
        QElapsedTimer t;
        t.start();
        view.verticalScrollBar()->setValue(value);
        paint(view, image);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

} // namespace

BENCHMARK(reset_and_first_paint_20000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(scroll_frame_20000)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(bare_reset_and_first_paint_20000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(bare_scroll_frame_20000)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
