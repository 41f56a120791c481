// The bed map of a big hospital: 2,000 beds in 60 wards.
//
// - bed_map_keystroke_2000: one keystroke of the search as the screen takes it: the filters set on the
//   bed map's view (the beds that pass, grouped by ward and in one list). Goal: under 2 ms.
// - bare_search_2000: the reference: the same texts looked for in the same four fields in a plain loop.
// - bed_map_reset_paint_2000: a reload as the screen shows it: the view given the new wards, the card
//   model reset and the card view at 1366 x 768 painted once. Goal: under 16 ms.
//
// Counters are in milliseconds.

#include "features/hms/logic/bed_map_view.h"
#include "features/hms/widgets/bed_cards.h"
#include "support/bench_main.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

using namespace kelvora;
using namespace kelvora::hms;
using bench::reportTimes;

namespace {

const char* kNames[] = {"Ramesh Kumar", "Lakshmi Menon", "Farhan Qureshi", "Sunita Devi", "Aarav Patel", "Kavya Reddy"};
const char* kDoctors[] = {"Priya Sharma", "Rajesh Iyer", "Meera Nair", "Arjun Rao"};
const char* kTypes[] = {"General", "ICU", "VIP", "Pediatric", "Maternity"};
const char* kStatuses[] = {"Available", "Occupied", "Occupied", "Cleaning", "Available"};
// What a nurse types, one keystroke after another, and clears again.
const QStringList kKeystrokes{"i", "ic", "icu", "icu ", "icu", "ic", "i", "", "m", "me", "mee", "meer", "", "g-1", "g-10", "g-105", ""};

std::vector<WardDto> hospital()
{
    std::vector<WardDto> wards;
    int n = 0;
    for (int w = 0; w < 60; ++w) {
        WardDto ward;
        ward.id = QStringLiteral("w-%1").arg(w);
        ward.type = QString::fromLatin1(kTypes[w % 5]);
        ward.name = ward.type + QStringLiteral(" Block %1").arg(w);
        const int beds = w < 20 ? 34 : 33; // 2,000 in all
        for (int b = 0; b < beds; ++b, ++n) {
            BedDto bed;
            bed.id = QStringLiteral("bed-%1").arg(n);
            bed.wardId = ward.id;
            bed.bedNumber = QStringLiteral("%1-%2").arg(ward.type.left(1)).arg(100 + b);
            bed.dailyRent = 1500 + 500 * (w % 5);
            bed.status = QString::fromLatin1(kStatuses[n % 5]);
            if (bed.status == QLatin1String("Occupied")) {
                bed.patientName = QString::fromLatin1(kNames[n % 6]);
                bed.doctorName = QString::fromLatin1(kDoctors[n % 4]);
                bed.admissionId = QStringLiteral("adm-%1").arg(n);
                bed.admittedDate = QDateTime(QDate(2026, 3, 1 + n % 20), QTime(10, 0));
            }
            ward.beds.push_back(std::move(bed));
        }
        wards.push_back(std::move(ward));
    }
    return wards;
}

void bed_map_keystroke_2000(benchmark::State& state)
{
    BedMapView view;
    view.setWards(hospital());
    std::vector<double> ms;
    int key = 0;
    for (auto _ : state) {
        BedFilters f = view.filters();
        f.search = kKeystrokes[key++ % kKeystrokes.size()];
        QElapsedTimer t;
        t.start();
        view.setFilters(f);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(view.flat().size());
    }
    state.counters["beds"] = view.counts().total;
    reportTimes(state, ms);
}

void bare_search_2000(benchmark::State& state)
{
    const std::vector<WardDto> wards = hospital();
    std::vector<double> ms;
    int key = 0;
    for (auto _ : state) {
        const QString query = kKeystrokes[key++ % kKeystrokes.size()].trimmed();
        QElapsedTimer t;
        t.start();
        int kept = 0;
        for (const WardDto& w : wards)
            for (const BedDto& b : w.beds)
                kept += query.isEmpty() || w.name.contains(query, Qt::CaseInsensitive) || b.bedNumber.contains(query, Qt::CaseInsensitive)
                        || (b.patientName && b.patientName->contains(query, Qt::CaseInsensitive))
                        || (b.doctorName && b.doctorName->contains(query, Qt::CaseInsensitive));
        benchmark::DoNotOptimize(kept);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportTimes(state, ms);
}

void bed_map_reset_paint_2000(benchmark::State& state)
{
    const std::vector<WardDto> wards = hospital();
    BedMapView view;
    BedCardView cards;
    cards.resize(1366, 768);
    cards.show();
    QApplication::processEvents();
    QPixmap frame(cards.size());
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        view.setWards(wards);
        cards.bedModel()->show(&view, true);
        cards.refresh();
        cards.render(&frame);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["cards"] = cards.bedModel()->rowCount();
    reportTimes(state, ms);
}

} // namespace

BENCHMARK(bed_map_keystroke_2000)->Unit(benchmark::kMillisecond)->Iterations(340);
BENCHMARK(bare_search_2000)->Unit(benchmark::kMillisecond)->Iterations(340);
BENCHMARK(bed_map_reset_paint_2000)->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv) { return kelvora::bench::runBenchmarks<QApplication>(argc, argv); }
