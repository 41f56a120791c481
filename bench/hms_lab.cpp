// The laboratory on a busy day.
//
// - queue_keystroke_2000x10: 2,000 pending orders of 10 results each in the lab dashboard's queue; one
//   keystroke in the search field (the filter over every order's search text, the model reset, the
//   view's layout and one painted frame of a 560 x 700 queue). Goal: under 16 ms.
// - bare_filter_only: the reference: the same substring test over the same texts, nothing else.
// - report_200_rows_layout: a 200-result report read and written as the printed PDF (A4 pages, the
//   table running on with its heading row). Goal: under 200 ms.
//
// Counters are in milliseconds.

#include "features/hms/logic/lab_rules.h"
#include "features/hms/services/lab_report_pdf.h"
#include "features/hms/widgets/lab_queue.h"
#include "support/bench_main.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>

using namespace kelvora;

namespace {

// Measures typing in the lab queue and writing a long report, on made-up data. The queue run and
// its reference start from the same 2,000 orders and cycle through the same five needles, so their
// difference is what the model, layout and painting add to the bare text search. The report run
// shares no data with them: it goes from one JSON document to PDF bytes. Data is prepared ahead of
// each loop, and the loops collect their own millisecond samples for reportTimes.
const char* kFirst[] = {"Asha", "Ravi", "Meena", "Suresh", "Farah", "Kiran", "Lakshmi", "Arjun", "Neha", "Imran"};
const char* kLast[] = {"Verma", "Rao", "Iyer", "Patil", "Khan", "Nair", "Menon", "Reddy", "Joshi", "Das"};
const char* kStatuses[] = {"Pending", "SampleCollected", "Processing", "Verified"};

// Everything follows from n, so two calls give equal orders. The statuses take turns, 500 orders
// each, and the patient names repeat after 100 orders.
std::vector<LabOrderDto> orders()
{
    std::vector<LabOrderDto> out;
    for (int n = 0; n < 2000; ++n) {
        LabOrderDto o;
        // The first part is n in hexadecimal over 8 digits, the last n * 7919 in decimal over 12:
        // n = 26 gives 0000001a-4f1a-9b2c-000000205894. The largest product, 1999 * 7919 =
        // 15,830,081, fits an int.
        o.id = QStringLiteral("%1-4f1a-9b2c-%2").arg(n, 8, 16, QLatin1Char('0')).arg(n * 7919, 12, 10, QLatin1Char('0'));
        o.status = QString::fromLatin1(kStatuses[n % 4]);
        o.orderedAt = QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC).addSecs(n * 30);
        HmsPatientDto p;
        p.fullName = QString::fromLatin1(kFirst[n % 10]) + QLatin1Char(' ') + QString::fromLatin1(kLast[(n / 10) % 10]);
        p.mrn = QStringLiteral("CW-2026-%1").arg(100000 + n);
        o.patient = p;
        HmsDoctorDto d;
        d.fullName = QStringLiteral("Priya Sharma");
        o.orderingDoctor = d;
        for (int r = 0; r < 10; ++r) {
            LabResultDto result;
            result.id = QStringLiteral("r%1-%2").arg(n).arg(r);
            LabTestMasterDto t;
            t.testName = QStringLiteral("Test number %1").arg(r);
            t.testCode = QStringLiteral("LAB-%1").arg(r, 2, 10, QLatin1Char('0'));
            result.labTestMaster = t;
            o.results.push_back(result);
        }
        out.push_back(std::move(o));
    }
    return out;
}

using bench::reportTimes;

void queue_keystroke_2000x10(benchmark::State& state)
{
    LabQueueModel model;
    model.setOrders(orders());
    QListView view;
    view.setModel(&model);
    // The view is the delegate's parent because setItemDelegate takes no ownership.
    view.setItemDelegate(new LabQueueDelegate(&view));
    view.setUniformItemSizes(true);
    view.resize(560, 700);
    view.show();
    QApplication::processEvents();
    QPixmap frame(view.size());
    // One word typed letter by letter, then from the start again, so the samples mix short needles
    // with many matches and long ones with fewer.
    const QStringList typed{QStringLiteral("k"), QStringLiteral("ki"), QStringLiteral("kir"), QStringLiteral("kira"), QStringLiteral("kiran")};
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        model.setFilter(0, typed[i++ % typed.size()]);
        // Forces the layout at once, so it is timed with the keystroke instead of waiting for the
        // event loop.
        view.doItemsLayout();
        view.render(&frame);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Rows left by the last needle only: with 40 iterations, index 39 % 5 = 4 picks the full word.
    state.counters["rows"] = model.rowCount();
    reportTimes(state, ms);
}

void bare_filter_only(benchmark::State& state)
{
    // The search texts are made before the clock runs, which leaves the scan alone in the samples.
    std::vector<QString> texts;
    for (const LabOrderDto& o : orders())
        texts.push_back(hms::labSearchText(o));
    const QStringList typed{QStringLiteral("k"), QStringLiteral("ki"), QStringLiteral("kir"), QStringLiteral("kira"), QStringLiteral("kiran")};
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QString& needle = typed[i++ % typed.size()];
        int hits = 0;
        // Each match adds 1. The comparison is case-sensitive, so these lower-case needles match
        // only lower-case text.
        for (const QString& text : texts)
            hits += text.contains(needle);
        benchmark::DoNotOptimize(hits);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportTimes(state, ms);
}

void report_200_rows_layout(benchmark::State& state)
{
    json results = json::array();
    // The abnormal flag agrees with the value and its range: r = 40 gives 100, still within 70-100
    // and not flagged, while r = 41 gives 101 and is. Values run from 90 to 119 and start over
    // every 30 rows.
    for (int r = 0; r < 200; ++r)
        results.push_back({{"testName", "Test number " + std::to_string(r)}, {"resultValue", std::to_string(90 + r % 30)},
                           {"unit", "mg/dL"}, {"normalRange", "70-100"}, {"isAbnormal", r % 30 > 10},
                           {"verifiedBy", "Meera Iyer"}, {"verifiedAt", "2026-12-18T06:00:00.000Z"}});
    const json report{{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"orderedAt", "2026-12-18T04:00:00.000Z"},
                      {"sampleType", "Blood (EDTA / Serum)"},
                      {"patient", {{"fullName", "Kiran Rao"}, {"mrn", "CW-2026-000001"}, {"gender", "Male"}, {"dateOfBirth", "1984-03-12T00:00:00.000Z"}}},
                      {"doctor", {{"fullName", "Priya Sharma"}}}, {"results", results}};
    const hms::LabHeader header{QStringLiteral("Carewell Hospital"), QStringLiteral("12 MG Road, Pune"), QStringLiteral("020 4000 1234"),
                                QStringLiteral("lab@carewell.test")};
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Reading the facts from the JSON is timed together with the writing of the PDF.
        const QByteArray pdf = hms::buildLabReportPdf(hms::LabReportFacts::read(report), header);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        bytes = size_t(pdf.size());
    }
    state.counters["bytes"] = double(bytes);
    reportTimes(state, ms);
}

} // namespace

// 40 iterations are eight full rounds of the five needles, so each needle weighs the same. The
// reference below needs the same count to stay comparable.
BENCHMARK(queue_keystroke_2000x10)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(bare_filter_only)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(report_200_rows_layout)->Unit(benchmark::kMillisecond)->Iterations(20);

// The queue's view and pixmap need a GUI application, hence QApplication as the type.
int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
