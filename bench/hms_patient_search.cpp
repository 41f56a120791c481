// The patient search and the payment totals of a big hospital.
//
// - patient_search_keystroke_10000: the search over 10,000 patients as the screen has it (the table's
//   model behind the patient filter, the table shown at 1280 x 800, its columns fitted to what they
//   show with the name giving way): one keystroke's query set on the filter (the columns measured again
//   for the rows it keeps) and one painted frame. Goal: under 16 ms per keystroke, and within 3x of the bare match.
//   filter_p50_ms: the query set on the filter alone (part of the keystroke). Each keystroke is followed
//   by the bare match of the same query (below) in the same run, twice: once right after the frame
//   (bare_cold_*: its keys have been pushed out of the caches by the frame's pixels, so it is slower
//   than the bare match is), and at once again (bare_*: its keys just read, as bare_match_10000 has
//   them). to_bare_p50, to_bare_p99: the keystroke's percentile over the second's, the ratio the goal
//   is about; to_cold_bare_p50, to_cold_bare_p99 the same over the first's.
// - bare_match_10000: the reference on its own: the same queries tested against the same lower-cased
//   keys in a plain loop, nothing shown.
// - payment_totals_50000: the three totals of 50,000 payments. Goal: under 16 ms.
// - bare_sum_50000: the reference: the 50,000 amounts summed in a plain loop.
//
// Counters are in milliseconds.

#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/widgets/patient_filter.h"
#include "support/bench_main.h"
#include "support/timings.h"
#include "widgets/text_table.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

using namespace kelvora;
using bench::reportTimes;

namespace {

const char* kFirst[] = {"Asha", "Ravi", "Meena", "Suresh", "Farah", "Kiran", "Lakshmi", "Arjun", "Neha", "Imran"};
const char* kLast[] = {"Verma", "Rao", "Iyer", "Patil", "Khan", "Nair", "Menon", "Reddy", "Joshi", "Das"};
// What a desk types, one keystroke after another, and clears again.
const QStringList kKeystrokes{"r", "ra", "rav", "ravi", "rav", "ra", "r", "", "9", "98", "984", "9845", "98450", "", "cw-", "cw-2026-1001", ""};

std::vector<HmsPatientDto> patients(int count)
{
    std::vector<HmsPatientDto> out;
    out.reserve(size_t(count));
    const QDateTime registered = QDateTime::currentDateTime().addDays(-3);
    for (int n = 0; n < count; ++n) {
        HmsPatientDto p;
        p.id = QStringLiteral("pat-%1").arg(n);
        p.mrn = QStringLiteral("CW-2026-%1").arg(100000 + n);
        p.firstName = QString::fromLatin1(kFirst[n % 10]);
        p.lastName = QString::fromLatin1(kLast[(n / 10) % 10]);
        p.fullName = p.firstName + QLatin1Char(' ') + p.lastName;
        p.dateOfBirth = QDateTime(QDate(1984, 3, 12), QTime(0, 0));
        p.gender = n % 2 ? QStringLiteral("Female") : QStringLiteral("Male");
        if (n % 7)
            p.phoneNumber = QString::number(9845000000LL + n);
        p.createdAt = registered.addSecs(-n * 60);
        out.push_back(std::move(p));
    }
    return out;
}

void patient_search_keystroke_10000(benchmark::State& state)
{
    const std::vector<HmsPatientDto> list = patients(10000);
    TextTableModel model({"MRN", "Patient Name", "Gender", "DOB", "Phone", "Actions"});
    std::vector<TableRow> rows;
    for (const HmsPatientDto& p : list)
        rows.push_back({TableCell::plain(p.mrn), TableCell::strong(p.fullName), TableCell::plain(p.gender),
                        TableCell::plain(hms::birthDay(p.dateOfBirth)), TableCell::plain(p.phoneNumber.value_or(QStringLiteral("-"))),
                        TableCell::buttons({QStringLiteral("View Patient"), QStringLiteral("Book Appointment")})});
    PatientFilter filter;
    filter.setSourceModel(&model);
    filter.setPatients(list);
    model.setRows(std::move(rows));
    TextTableView view;
    view.setModel(&filter);
    // As the screen has it: the columns sized to what they show, the name giving way.
    view.fitColumns({1});
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    QPixmap frame(view.size());
    std::vector<hms::PatientSearchKey> keys;
    for (const HmsPatientDto& p : list)
        keys.push_back(hms::PatientSearchKey::of(p));
    std::vector<double> ms, filtered, bare, bareCold;
    int key = 0;
    int shown = 0;
    for (auto _ : state) {
        const QString typed = kKeystrokes[key++ % kKeystrokes.size()];
        QElapsedTimer t;
        t.start();
        filter.setQuery(typed);
        filtered.push_back(double(t.nsecsElapsed()) / 1e6);
        view.render(&frame);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        shown = filter.rowCount();
        const QString lowered = typed.toLower();
        for (std::vector<double>* times : {&bareCold, &bare}) {
            t.restart();
            int kept = 0;
            for (const hms::PatientSearchKey& k : keys)
                kept += hms::matchesQuery(k, lowered) ? 1 : 0;
            benchmark::DoNotOptimize(kept);
            times->push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["last_rows"] = shown;
    reportTimes(state, ms);
    state.counters["filter_p50_ms"] = bench::percentile(filtered, 0.50);
    reportTimes(state, bare, "bare_");
    reportTimes(state, bareCold, "bare_cold_");
    bench::reportRatios(state, ms, bare, "to_bare_");
    bench::reportRatios(state, ms, bareCold, "to_cold_bare_");
}

void bare_match_10000(benchmark::State& state)
{
    std::vector<hms::PatientSearchKey> keys;
    for (const HmsPatientDto& p : patients(10000))
        keys.push_back(hms::PatientSearchKey::of(p));
    std::vector<double> ms;
    int key = 0;
    for (auto _ : state) {
        const QString typed = kKeystrokes[key++ % kKeystrokes.size()];
        QElapsedTimer t;
        t.start();
        int kept = 0;
        for (const hms::PatientSearchKey& k : keys)
            kept += hms::matchesQuery(k, typed) ? 1 : 0;
        benchmark::DoNotOptimize(kept);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportTimes(state, ms);
}

std::vector<HmsPaymentDto> payments(int count)
{
    const char* modes[] = {"Cash", "UPI", "Card", "Insurance", "Bank Transfer"};
    std::vector<HmsPaymentDto> out(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        out[size_t(n)].amount = 100.0 + (n % 997) * 1.25;
        out[size_t(n)].paymentMode = QString::fromLatin1(modes[n % 5]);
    }
    return out;
}

void payment_totals_50000(benchmark::State& state)
{
    const std::vector<HmsPaymentDto> list = payments(50000);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const hms::PaymentTotals totals = hms::paymentTotals(list);
        benchmark::DoNotOptimize(totals.collected + totals.cash + totals.other);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportTimes(state, ms);
}

void bare_sum_50000(benchmark::State& state)
{
    const std::vector<HmsPaymentDto> list = payments(50000);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double sum = 0;
        for (const HmsPaymentDto& p : list)
            sum += p.amount;
        benchmark::DoNotOptimize(sum);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportTimes(state, ms);
}

} // namespace

BENCHMARK(patient_search_keystroke_10000)->Unit(benchmark::kMillisecond)->Iterations(170);
BENCHMARK(bare_match_10000)->Unit(benchmark::kMillisecond)->Iterations(170);
BENCHMARK(payment_totals_50000)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(bare_sum_50000)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
