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
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <functional>

using namespace kelvora;
using kelvora::bench::reportTimes;

namespace {

constexpr int kRows = 20000;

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

QStringList bareNames()
{
    QStringList names;
    for (const MedicineListItemDto& m : *rows())
        names << m.name;
    return names;
}

// Times frames of a list view of 1280 x 800 on screen: each frame is a change to the list, then the
// viewport painted into an image, as the window would paint it.
class Frames {
public:
    explicit Frames(QAbstractItemView& view) : m_view(view)
    {
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(1280, 800);
        view.show();
        view.doItemsLayout();
        QApplication::processEvents();
        m_image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    // Each run: `before` untimed, then `change` and the paint timed.
    void time(benchmark::State& state, const std::function<void()>& before, const std::function<void()>& change)
    {
        std::vector<double> ms;
        for (auto _ : state) {
            before();
            QElapsedTimer t;
            t.start();
            change();
            QPainter p(&m_image);
            m_view.viewport()->render(&p);
            p.end();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        reportTimes(state, ms);
    }

    // The whole list arriving: emptied (untimed), then `fill` and the layout.
    void timeReset(benchmark::State& state, const std::function<void()>& empty, const std::function<void()>& fill)
    {
        time(state, [&] { empty(); m_view.doItemsLayout(); }, [&] { fill(); m_view.doItemsLayout(); });
    }

    // Scrolling: 120 pixels further down each frame, from the top again at the end.
    void timeScroll(benchmark::State& state)
    {
        int value = 0;
        QScrollBar* bar = m_view.verticalScrollBar();
        time(state, [] {}, [&] {
            value = (value + 120) % std::max(1, bar->maximum());
            bar->setValue(value);
        });
    }

private:
    QAbstractItemView& m_view;
    QImage m_image;
};

// The inventory's cards, as the screen shows them (with History).
struct Cards {
    MedicineListModel model;
    MedicineListView view{&model};
    Cards() { view.delegate()->setWithHistory(true); }
};

// The bare reference: a QListView of the names with the default delegate.
struct Bare {
    QStringListModel model;
    QListView view;
    Bare()
    {
        view.setUniformItemSizes(true);
        view.setModel(&model);
    }
};

void reset_and_first_paint_20000(benchmark::State& state)
{
    Cards cards;
    Frames frames(cards.view);
    const MedicineRows all = rows();
    frames.timeReset(state, [&] { cards.model.show(noMedicines(), {}, false); }, [&] { cards.model.show(all, {}, false); });
    state.counters["rows"] = cards.model.rowCount();
}

void scroll_frame_20000(benchmark::State& state)
{
    Cards cards;
    cards.model.show(rows(), {}, false);
    Frames(cards.view).timeScroll(state);
}

void bare_reset_and_first_paint_20000(benchmark::State& state)
{
    Bare bare;
    Frames frames(bare.view);
    const QStringList names = bareNames();
    frames.timeReset(state, [&] { bare.model.setStringList({}); }, [&] { bare.model.setStringList(names); });
}

void bare_scroll_frame_20000(benchmark::State& state)
{
    Bare bare;
    bare.model.setStringList(bareNames());
    Frames(bare.view).timeScroll(state);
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
