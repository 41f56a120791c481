// The front desk on a big hospital: reading the replies and laying out the reception's list.
//
// - read_5000_patients_1000_appointments: the two replies as text (5,000 patients; 1,000 appointments of
//   the day, each with its patient and doctor nested) parsed and read into records, as the service
//   does. Goal: under 50 ms for both.
// - bare_parse_only: the reference: the same texts parsed to JSON without reading records.
// - reception_layout_5000: the reception's list over 5,000 patients and 1,000 appointments: the lists
//   handed to its model (a reset), the view's layout and one painted frame of a 1280 x 800 screen.
//   Goal: under 16 ms per frame.
//
// Counters are in milliseconds.

#include "core/json_parse.h"
#include "features/hms/services/hms_replies.h"
#include "features/hms/widgets/reception_list.h"
#include "support/bench_main.h"
#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>

#include <algorithm>

using namespace kelvora;

namespace {

// Builds two JSON texts once per process and measures three things with them: parsing plus reading
// into records, parsing alone, and drawing the list made from those records. The parse-only run
// repeats the first half of the full read on the same texts, so the gap between the two is the
// cost of making the records. The layout run reads its records before its loop and hands the same
// lists to the model each time. Each loop takes its own millisecond samples and passes them to
// reportTimes at the end.
constexpr int kPatients = 5000;
constexpr int kAppointments = 1000;

const char* kFirst[] = {"Asha", "Ravi", "Meena", "Suresh", "Farah", "Kiran", "Lakshmi", "Arjun", "Neha", "Imran"};
const char* kLast[] = {"Verma", "Rao", "Iyer", "Patil", "Khan", "Nair", "Menon", "Reddy", "Joshi", "Das"};

// The same n gives the same patient, which lets an appointment nest a copy that agrees with the
// patient list. The units digit picks the first name and the tens digit the last, so the 100 full
// names repeat: n = 123 takes first name 3, last name 2 and the mrn CW-2026-100123.
json patient(int n)
{
    return {{"id", "pat-" + std::to_string(n)},
            {"mrn", "CW-2026-" + std::to_string(100000 + n)},
            {"firstName", kFirst[n % 10]},
            {"lastName", kLast[(n / 10) % 10]},
            {"fullName", std::string(kFirst[n % 10]) + " " + kLast[(n / 10) % 10]},
            {"dateOfBirth", "1984-03-12T00:00:00.000Z"},
            {"gender", n % 2 ? "Female" : "Male"},
            {"bloodGroup", "O+"},
            {"phoneNumber", std::to_string(9845000000LL + n)},
            {"emergencyContactName", "Family"},
            {"createdAt", "2026-01-05T09:12:44.120Z"}};
}

std::string patientsText()
{
    json list = json::array();
    for (int n = 0; n < kPatients; ++n)
        list.push_back(patient(n));
    return list.dump();
}

// Appointment n belongs to patient n * 5, so the last one, 999, points at pat-4995, still inside
// the 5,000. Raising kAppointments or lowering kPatients alone would leave appointments whose
// patient is not in the list. The five statuses come out at 200 each.
std::string appointmentsText()
{
    static const char* statuses[] = {"Scheduled", "CheckedIn", "InConsultation", "Completed", "Cancelled"};
    json list = json::array();
    for (int n = 0; n < kAppointments; ++n)
        list.push_back({{"id", "apt-" + std::to_string(n)},
                        {"patientId", "pat-" + std::to_string(n * 5)},
                        {"doctorId", "doc-1"},
                        {"scheduledTime", "2026-12-18T04:30:00.000Z"},
                        {"tokenNumber", n + 1},
                        {"status", statuses[n % 5]},
                        {"reasonForVisit", "Follow-up"},
                        {"createdAt", "2026-12-18T03:00:00.000Z"},
                        {"patient", patient(n * 5)},
                        {"doctor", {{"id", "doc-1"}, {"fullName", "Priya Sharma"}, {"specialty", "General Medicine"}}}});
    return list.dump();
}

using bench::reportTimes;

// The static local is filled at the first call and then kept, so later calls return the same text.
const std::string& patientsReply()
{
    static const std::string text = patientsText();
    return text;
}

const std::string& appointmentsReply()
{
    static const std::string text = appointmentsText();
    return text;
}

void read_5000_patients_1000_appointments(benchmark::State& state)
{
    std::vector<double> ms;
    std::size_t read = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const json patients = parseJson(patientsReply()).value;
        const json appointments = parseJson(appointmentsReply()).value;
        const auto p = hms::readElements<HmsPatientDto>(patients);
        const auto a = hms::readElements<HmsAppointmentDto>(appointments);
        // Taken while the JSON and the records are still alive, so freeing them at the end of the
        // iteration is not in the sample.
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // The sum is 6,000 when every element becomes a record; a lower counter means some were
        // left out.
        read = p.size() + a.size();
    }
    state.counters["records"] = double(read);
    reportTimes(state, ms);
}

void bare_parse_only(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const json patients = parseJson(patientsReply()).value;
        const json appointments = parseJson(appointmentsReply()).value;
        // Uses both results so that the optimizer can't drop the parsing as dead work.
        benchmark::DoNotOptimize(patients.size() + appointments.size());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportTimes(state, ms);
}

void reception_layout_5000(benchmark::State& state)
{
    const auto patients = hms::readElements<HmsPatientDto>(parseJson(patientsReply()).value);
    const auto appointments = hms::readElements<HmsAppointmentDto>(parseJson(appointmentsReply()).value);
    ReceptionListModel model;
    QListView view;
    view.setModel(&model);
    // A view doesn't own its delegate; the parent given here is what deletes it.
    view.setItemDelegate(new ReceptionRowDelegate(&view));
    // Lets the view take one row's size for all of them instead of asking the delegate row by row.
    // It holds only while the rows are equally high.
    view.setUniformItemSizes(true);
    view.resize(1280, 800);
    view.show();
    // Handles the events of the first showing now, so they don't fall into the first sample.
    QApplication::processEvents();
    QPixmap frame(view.size());
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        model.setLists(patients, appointments);
        // A model reset would otherwise leave the layout for later; calling it here puts it inside
        // the sample, before the frame is painted.
        view.doItemsLayout();
        view.render(&frame);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = model.rowCount();
    reportTimes(state, ms);
}

} // namespace

// The iteration count is fixed, so a run gives exactly 20 samples rather than a number chosen by
// the library.
BENCHMARK(read_5000_patients_1000_appointments)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(bare_parse_only)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(reception_layout_5000)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return kelvora::bench::runBenchmarks<QApplication>(argc, argv);
}
