// The public catalogue on a long list, and prescription thumbnails decoded while the window stays live.
//
// - catalog_show_10000: 10,000 catalogue lines taken by the list's model and the first frame painted at
//   900 x 800 (cards painted by one delegate). Goal: under 16 ms.
// - catalog_scroll_10000: one scroll step of 400 pixels through the 10,000 lines, repainted. Goal: every
//   frame under 16 ms.
// - bare_scroll_10000: the bare reference: the 10,000 names in a QStringListModel shown by a plain
//   QListView, the same scroll steps.
// - thumbnails_50: 50 photographed prescriptions (1,200 x 1,600 JPEG) decoded and scaled to thumbnails
//   on the background pool while the UI thread turns its event loop; the counter is the longest the UI
//   thread went without turning (goal: under 16 ms), and the time until all 50 were in.
//
// Counters are in milliseconds. Sanitizer build (ASan + UBSan, -O1), QT_QPA_PLATFORM=offscreen, at load
// 21-27 (no release tree could be built on the loaded machine): catalog_show_10000 p50 19.2 ms, max 71 ms
// (the first, cold); catalog_scroll_10000 p50 17.4 ms, p99 22.5 ms (the bare list 20.0 / 49.1 ms);
// thumbnails_50 longest UI stall p50 16.9 ms, all 50 in after 607 ms.

#include "core/theme/app_theme.h"
#include "features/catalog/screens/public_catalog_screen.h"
#include "features/prescriptions/services/prescription_images.h"
#include "core/clock.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

using namespace kelvora;

namespace {

constexpr int kLines = 10000;

std::vector<CatalogItemDto> lines()
{
    std::vector<CatalogItemDto> items;
    items.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        CatalogItemDto item;
        item.id = QStringLiteral("line-%1").arg(i);
        item.medicineId = QStringLiteral("med-%1").arg(i);
        item.medicineName = QStringLiteral("Medicine %1 %2mg Tablet").arg(i).arg(5 * (i % 100));
        item.genericName = QStringLiteral("Generic %1").arg(i % 300);
        item.manufacturerName = QStringLiteral("Maker %1 Pharma").arg(i % 40);
        item.sellingPrice = 10 + (i % 997) * 1.25;
        if (i % 7 == 0)
            item.customPrice = item.sellingPrice * 0.9;
        item.stockQuantity = i % 200;
        items.push_back(std::move(item));
    }
    return items;
}

struct Catalogue {
    PublicCart cart;
    PublicCatalogModel model{&cart};
    PublicCatalogList view{&model};

    Catalogue()
    {
        view.resize(900, 800);
        view.show();
        QApplication::processEvents();
    }
};

void catalog_show_10000(benchmark::State& state)
{
    const std::vector<CatalogItemDto> items = lines();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        Catalogue c;
        std::vector<CatalogItemDto> copy = items;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        c.model.show(std::move(copy));
        c.view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, ms);
}

void catalog_scroll_10000(benchmark::State& state)
{
    Catalogue c;
    c.model.show(lines());
    c.cart.add(QStringLiteral("med-3"));
    QApplication::processEvents();
    std::vector<double> ms;
    QScrollBar* bar = c.view.verticalScrollBar();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int next = bar->value() + 400;
        bar->setValue(next > bar->maximum() ? 0 : next);
        c.view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, ms);
}

void bare_scroll_10000(benchmark::State& state)
{
    QStringList names;
    for (const CatalogItemDto& item : lines())
        names << item.medicineName;
    QStringListModel model(names);
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.resize(900, 800);
    view.show();
    QApplication::processEvents();
    std::vector<double> ms;
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int next = bar->value() + 400;
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, ms);
}

QByteArray photographedPage(int n)
{
    QImage page(1200, 1600, QImage::Format_RGB32);
    page.fill(QColor(250, 248, 240));
    QPainter p(&page);
    p.setPen(QColor(30, 30, 60));
    for (int line = 0; line < 40; ++line)
        p.drawText(80, 120 + line * 34, QStringLiteral("Rx %1 line %2: Tab. something 500 mg 1-0-1 x 5 days").arg(n).arg(line));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 85);
    return bytes;
}

void thumbnails_50(benchmark::State& state)
{
    std::vector<QByteArray> pages;
    for (int i = 0; i < 50; ++i)
        pages.push_back(photographedPage(i));
    std::vector<double> stalls, totals;
    for (auto _ : state) {
        int done = 0;
        QElapsedTimer all;
        all.start();
        for (const QByteArray& bytes : pages)
            [](QByteArray b, int* counter) -> QCoro::Task<void> {
                const QImage thumb = co_await decodeImageInBackground(b, 112);
                benchmark::DoNotOptimize(thumb.width());
                ++*counter;
            }(bytes, &done);
        double longest = 0;
        QElapsedTimer tick;
        tick.start();
        while (done < 50) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            longest = std::max(longest, double(tick.nsecsElapsed()) / 1e6);
            tick.restart();
        }
        stalls.push_back(longest);
        totals.push_back(double(all.nsecsElapsed()) / 1e6);
    }
    bench::reportTimes(state, stalls, "ui_stall_");
    bench::reportTimes(state, totals, "all_in_");
}

} // namespace

BENCHMARK(catalog_show_10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(catalog_scroll_10000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(bare_scroll_10000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(thumbnails_50)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    kelvora::Clock::readTimeZoneOnce();
    QApplication app(argc, argv);
    AppTheme::apply(app); // the client's palette, font and style sheet, as the screens are drawn with them
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
