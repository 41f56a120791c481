// The notification centre on a long list, and the audit log's change dialog on a wide record.
//
// - page_after_3000: 3,000 notifications shown as painted cards at 720 x 640, scrolled to the end row;
//   the next page of 30 taken by the list's model as the screen takes each state (the end row goes, the
//   cards are inserted, the end row comes back) and the viewport repainted. Goal: under 16 ms.
// - bare_page_after_3000: the bare reference: 30 texts appended to a QStringListModel of 3,000 shown in
//   a plain QListView, repainted.
// - diff_200_fields: the comparison of an entry whose old and new records have 200 fields (every third
//   changed), read from their texts. Goal: under 50 ms.
// - dialog_200_fields: the same comparison built into the change dialog and shown.
// - bare_compare_200_fields: the bare reference: the two texts parsed and their members compared.
//
// Counters are in milliseconds. Release build, QT_QPA_PLATFORM=offscreen, on a machine at load 18-30:
// page_after_3000 p50 1.7 ms, p99 4.9 ms (the bare list 0.6 / 2.3 ms); diff_200_fields p50 2.1 ms,
// p99 2.4 ms (bare 1.2 / 6.5 ms); dialog_200_fields p50 25.6 ms, p99 33 ms. A style sheet on the list
// view itself (a transparent background) made the same repaint take 35-40 ms.

#include "core/clock.h"
#include "features/audit/models/audit_log.h"
#include "features/audit/screens/audit_change_dialog.h"
#include "core/theme/app_theme.h"
#include "features/notifications/screens/notification_list.h"
#include "support/bare_list_append.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

using namespace kelvora;

namespace {

constexpr int kListed = 3000;
constexpr int kPage = 30;

NotificationItem notification(int n)
{
    NotificationItem item;
    item.id = QStringLiteral("lowstock-%1").arg(n);
    item.title = QStringLiteral("Medicine %1 is low in stock").arg(n);
    item.message = QStringLiteral("%1 in stock, under the minimum of 10. Order more before the counter runs out.").arg(n % 9);
    item.notificationType = n % 3 == 0 ? QStringLiteral("Expiry") : QStringLiteral("LowStock");
    item.severity = n % 5 == 0 ? QStringLiteral("Critical") : QStringLiteral("Warning");
    item.isRead = n % 4 == 0;
    item.createdAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0)).addSecs(-qint64(n) * 900);
    return item;
}

std::vector<NotificationItem> firstN(int count)
{
    std::vector<NotificationItem> items;
    items.reserve(size_t(count));
    for (int n = 0; n < count; ++n)
        items.push_back(notification(n));
    return items;
}

struct Centre {
    NotificationListView view;
    NotificationListModel model;
    NotificationCardDelegate delegate{[] { return QDateTime(QDate(2026, 12, 1), QTime(12, 0)); },
                                      [this](int row) { return view.swipeOffset(row); }, nullptr};

    Centre()
    {
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(720, 640);
        view.show();
        model.setItems(firstN(kListed), NotificationListModel::EndRow::Spinner);
        QApplication::processEvents();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
    }
};

void page_after_3000(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        Centre c;
        const std::vector<NotificationItem> more = firstN(kListed + kPage);
        const std::vector<NotificationItem> shown = firstN(kListed);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // The load starts (the list as it was), then its page arrives (the list with 30 more).
        c.model.setItems(shown, NotificationListModel::EndRow::Spinner);
        c.model.setItems(more, NotificationListModel::EndRow::Spinner);
        c.view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(c.model.rowCount());
    }
    bench::reportTimes(state, ms);
}

// The same page in its pieces: the model taking the list as the load starts, then with the page, and
// the repaint; and a repaint with nothing changed.
void page_parts_after_3000(benchmark::State& state)
{
    std::vector<double> startMs, pageMs, paintMs, againMs;
    for (auto _ : state) {
        state.PauseTiming();
        Centre c;
        const std::vector<NotificationItem> more = firstN(kListed + kPage);
        const std::vector<NotificationItem> shown = firstN(kListed);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        c.model.setItems(shown, NotificationListModel::EndRow::Spinner);
        startMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        c.model.setItems(more, NotificationListModel::EndRow::Spinner);
        pageMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        c.view.viewport()->repaint();
        paintMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        c.view.viewport()->repaint();
        againMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const auto put = [&](const std::string& prefix, std::vector<double> ms) {
        state.counters[prefix + "p50_ms"] = bench::percentile(ms, 0.5);
        state.counters[prefix + "p99_ms"] = bench::percentile(ms, 0.99);
    };
    put("start_", startMs);
    put("page_", pageMs);
    put("paint_", paintMs);
    put("again_", againMs);
}

void bare_page_after_3000(benchmark::State& state)
{
    const std::vector<double> ms = bench::bareListAppend(state, kListed, kPage, QSize(720, 640),
                                                         [](int n) { return QStringLiteral("Medicine %1 is low in stock").arg(n); });
    bench::reportTimes(state, ms);
}

AuditLog wideEntry()
{
    nlohmann::ordered_json before = nlohmann::ordered_json::object(), after = nlohmann::ordered_json::object();
    for (int f = 0; f < 200; ++f) {
        const std::string key = "field" + std::to_string(1000 + f);
        switch (f % 4) {
        case 0: before[key] = f * 1.5; after[key] = f % 3 == 0 ? f * 2.5 : f * 1.5; break;
        case 1: before[key] = "text " + std::to_string(f); after[key] = f % 3 == 0 ? "changed" : "text " + std::to_string(f); break;
        case 2: before[key] = {{"a", f}, {"b", {1, 2, 3}}}; after[key] = {{"a", f % 3 == 0 ? f + 1 : f}, {"b", {1, 2, 3}}}; break;
        default: before[key] = f % 2 == 0; after[key] = f % 3 == 0 ? f % 2 != 0 : f % 2 == 0; break;
        }
    }
    AuditLog entry;
    entry.action = QStringLiteral("Modified");
    entry.entityType = QStringLiteral("Medicine");
    entry.entityId = QStringLiteral("m-1");
    entry.userName = QStringLiteral("Ravi Kumar");
    entry.createdAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
    entry.oldValue = QString::fromStdString(before.dump());
    entry.newValue = QString::fromStdString(after.dump());
    return entry;
}

void diff_200_fields(benchmark::State& state)
{
    const AuditLog entry = wideEntry();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const AuditDiff diff = auditDiff(entry.oldValue, entry.newValue, entry.action);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(diff.rows.size());
    }
    bench::reportTimes(state, ms);
}

void dialog_200_fields(benchmark::State& state)
{
    const AuditLog entry = wideEntry();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        AuditChangeDialog dialog(entry);
        dialog.show();
        dialog.repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        dialog.close();
        state.ResumeTiming();
    }
    bench::reportTimes(state, ms);
}

void bare_compare_200_fields(benchmark::State& state)
{
    const AuditLog entry = wideEntry();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto before = nlohmann::ordered_json::parse(entry.oldValue.toStdString());
        const auto after = nlohmann::ordered_json::parse(entry.newValue.toStdString());
        int changed = 0;
        for (const auto& [key, value] : before.items())
            changed += after.value(key, nlohmann::ordered_json()) != value;
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(changed);
    }
    bench::reportTimes(state, ms);
}

} // namespace

BENCHMARK(page_after_3000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(page_parts_after_3000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(bare_page_after_3000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(diff_200_fields)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(dialog_200_fields)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(bare_compare_200_fields)->Unit(benchmark::kMillisecond)->Iterations(200);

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
