// The hospital's service tariff with a large price list.
//
// - tariff_keystroke_5000: 5,000 tariffs in the tariff master; one keystroke in its search field (the
//   filter, the figures, the table's rows, the card grid's count and one painted frame of a 1,200 x 800
//   screen showing the grid). Goal: under 16 ms.
// - tariff_keystroke_repaint: the same screen shown in its window; keys typed into its search field as
//   the keyboard sends them, each timed until the window has repainted what changed (the search field
//   and the list). Goal: under 16 ms.
// - bare_filter_only: the reference: the same filter over the same tariffs, nothing else.
//
// Counters are in milliseconds.

#include "core/container/provider_container.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/providers/hms_admin_lists.h"
#include "features/hms/screens/service_charge_master_screen.h"
#include "support/bench_main.h"
#include "support/keystrokes.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>

using namespace kelvora;

namespace {

const char* kWords[] = {"Consultation", "Dressing", "Ultrasound", "Therapy", "Room", "Panel", "Review", "Infusion", "Scan", "Visit"};

std::vector<ServiceChargeMasterDto> tariffs()
{
    std::vector<ServiceChargeMasterDto> out;
    const QStringList& categories = hms::tariffCategories();
    for (int n = 0; n < 5000; ++n) {
        ServiceChargeMasterDto t;
        t.id = QStringLiteral("t-%1").arg(n);
        t.serviceName = QString::fromLatin1(kWords[n % 10]) + QStringLiteral(" level ") + QString::number(n / 10);
        t.serviceCode = QStringLiteral("SRV-%1").arg(n, 4, 10, QLatin1Char('0'));
        t.category = categories[1 + n % 9];
        t.basePrice = 100.0 + (n * 37) % 9000 + 0.5 * (n % 2);
        t.isActive = n % 7 != 0;
        t.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(n * 600);
        out.push_back(std::move(t));
    }
    return out;
}

const QStringList kTyped{QStringLiteral("s"), QStringLiteral("sc"), QStringLiteral("sca"), QStringLiteral("scan"),
                         QStringLiteral("scan "), QStringLiteral("scan l")};

using bench::reportTimes;

// A container whose tariff list answers the 5,000 tariffs at once.
ProviderContainer tariffContainer()
{
    const std::vector<ServiceChargeMasterDto> list = tariffs();
    return ProviderContainer({overrideProvider(serviceChargeProvider, [list](Ref&) {
        return std::make_unique<AsyncList<ServiceChargeMasterDto>>(
            [list]() -> QCoro::Task<Result<std::vector<ServiceChargeMasterDto>>> { co_return Success{list}; });
    })});
}

void warmUp(ServiceChargeMasterScreen& screen)
{
    screen.searchField()->setText(QStringLiteral("x"));
    screen.searchField()->clear();
    QApplication::processEvents();
}

void tariff_keystroke_5000(benchmark::State& state)
{
    ProviderContainer container = tariffContainer();
    ServiceChargeMasterScreen screen(container);
    screen.resize(1200, 800);
    screen.show();
    QApplication::processEvents();
    QPixmap frame(screen.size());
    // Before timing: the first drawing into a new pixmap (a cost of the measurement: the window never
    // draws into one), and the process's first text in a search field (its clear button's icon loaded,
    // about 20 ms once; in the client an earlier search field has paid it).
    warmUp(screen);
    screen.render(&frame);
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        screen.searchField()->setText(kTyped[size_t(i++) % size_t(kTyped.size())]);
        screen.render(&frame);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = double(screen.shown().size());
    reportTimes(state, ms);
}

void tariff_keystroke_repaint(benchmark::State& state)
{
    ProviderContainer container = tariffContainer();
    ServiceChargeMasterScreen screen(container);
    screen.resize(1200, 800);
    screen.show();
    bench::waitShown(screen);
    warmUp(screen);
    screen.searchField()->setFocus();
    bench::timeKeystrokes(state, screen.searchField());
}

void bare_filter_only(benchmark::State& state)
{
    const std::vector<ServiceChargeMasterDto> list = tariffs();
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::vector<int> shown = hms::filterTariffs(list, kTyped[size_t(i++) % size_t(kTyped.size())], QStringLiteral("All"),
                                                          QStringLiteral("All"));
        benchmark::DoNotOptimize(shown.data());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportTimes(state, ms);
}

} // namespace

BENCHMARK(tariff_keystroke_5000)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(tariff_keystroke_repaint)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(bare_filter_only)->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
