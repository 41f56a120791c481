// A hospital's day played through the client's own services, as its screens call them, against the
// stand-in server: a patient registered at the reception, given an appointment, checked in and seen
// (vitals, a note, a prescription and a lab order at the doctor's desk, the encounter ended); the lab
// collecting the sample, entering the result and verifying it; the patient admitted, moved to another
// bed and discharged; the bill paid at the checkout with a discount and the lab charge. Then the counts
// and the money the reception, the queue, the lab, the bed map, the billing and the reports show are
// checked against each other and against the bill.
//
// The server's clock is held at noon of the day the test starts, so that the day cannot turn over in
// the middle of it.

#include "core/calc_engine/paise.h"
#include "core/lab_values.h"
#include "features/hms/logic/doctor_desk_rules.h"
#include "features/hms/logic/lab_rules.h"
#include "features/hms/logic/today_queue.h"
#include "features/hms/models/hms_report_reader.h"
#include "features/hms/providers/hms_bill.h"
#include "features/hms/services/hms_service.h"
#include "support/await.h"
#include "support/failure_text.h"
#include "support/signed_in_api.h"
#include "support/day_figures.h"
#include "support/json_fields.h"

#include <QTest>

#include <stdexcept>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Looks up a nested object and falls back to an empty one when the key is absent or holds
// something else, such as null, so lookups can be chained. The result refers into doc, which must
// therefore outlive it.
const json& member(const json& doc, const char* key)
{
    // Static, so that the reference handed out stays valid after the return.
    static const json none = json::object();
    const auto it = doc.find(key);
    return it != doc.end() && it->is_object() ? *it : none;
}

struct BedCounts {
    qint64 beds = 0, occupied = 0;
};

// Counts over all wards. A bed with a status other than "Occupied" still counts as a bed.
BedCounts bedCounts(const std::vector<WardDto>& wards)
{
    BedCounts c;
    for (const WardDto& w : wards)
        for (const BedDto& b : w.beds) {
            ++c.beds;
            // The comparison adds 1 or 0.
            c.occupied += b.status == QLatin1String("Occupied");
        }
    return c;
}

// Takes the first available bed in the order of the wards, or nothing when none is free. The
// transfer passes the patient's present bed as notThis, so that the move has to go to a different
// one.
std::optional<BedDto> freeBed(const std::vector<WardDto>& wards, const QString& notThis = {})
{
    for (const WardDto& w : wards)
        for (const BedDto& b : w.beds)
            if (b.status == QLatin1String("Available") && b.id != notThis)
                return b;
    return std::nullopt;
}

} // namespace

class TestHospitalDay : public QObject {
    Q_OBJECT

    TestServer server;
    // Declared after the server and so destroyed before it. It stays empty until initTestCase has
    // started the server and set its clock.
    std::unique_ptr<SignedInApi> client;
    QDate day;
    QDateTime noon;

    template <class T>
    T ok(Result<T> result, const char* what)
    {
        return succeeded(std::move(result), what);
    }
    // The counterpart of ok for calls whose success carries no value to hand on.
    void done(Result<void> result, const char* what) { succeeded(std::move(result), what); }

    QString isoDay() const { return day.toString(Qt::ISODate); }

    // Today's queue as the reception counts it: every appointment of today by where it stands.
    struct Queue {
        int total = 0, waiting = 0, consulting = 0, completed = 0;
    };
    // Asks the server anew at each call, so two results are snapshots whose difference shows what
    // the steps between them did.
    Queue queue(HmsService& hms)
    {
        Queue q;
        for (const HmsAppointmentDto& a : ok(await(hms.getTodayAppointments()), "today's appointments")) {
            ++q.total;
            switch (hms::queueStage(a.status)) {
            case hms::QueueStage::waiting: ++q.waiting; break;
            case hms::QueueStage::consulting: ++q.consulting; break;
            case hms::QueueStage::completed: ++q.completed; break;
            // Takes back the count made above, so an appointment whose status has no place in the
            // queue is left out and total equals waiting + consulting + completed. Five
            // appointments with one of this kind give a total of 4.
            case hms::QueueStage::none: --q.total; break;
            }
        }
        return q;
    }

    // Finds the doctor's row in the performance report of the test's day. A doctor without a row
    // gets an empty object, so callers can look up fields either way.
    json doctorRow(HmsService& hms, const QString& doctorId)
    {
        const QString from = QDateTime(day, QTime(0, 0)).toString(Qt::ISODateWithMs);
        const QString to = QDateTime(day, QTime(23, 59, 59)).toString(Qt::ISODateWithMs);
        for (const json& row : ok(await(hms.getDoctorPerformanceReport(from, to)), "doctor performance"))
            if (row.value("doctorId", std::string()) == doctorId.toStdString())
                return row;
        return json::object();
    }

private Q_SLOTS:
    // Qt Test runs this once before the test function, and a failed check here keeps the test from
    // running at all.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        day = QDate::currentDate();
        noon = QDateTime(day, QTime(12, 0));
        // Set before the sign-in, so the session and everything after it happen on the held day.
        QVERIFY(server.setClock(noon));
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        QVERIFY(!client->token.isEmpty());
    }

    void aDayAtTheHospitalAddsUpOnEveryScreen()
    {
        HmsService hms(*client->api);
        // Collects wrong figures instead of stopping at the first, so one run shows each screen
        // that disagrees. The QVERIFY checks in between are for things the following steps cannot
        // do without.
        Disagreements d;
        const QString from = QDateTime(day, QTime(0, 0)).toString(Qt::ISODateWithMs);
        const QString to = QDateTime(day, QTime(23, 59, 59)).toString(Qt::ISODateWithMs);

        // The server may already hold appointments, payments and patients of its own, so the
        // figures are read before the day begins and most checks below compare the growth since
        // then.
        const Queue queueBefore = queue(hms);
        const json misBefore = ok(await(hms.getDailyMisReport(noon.toString(Qt::ISODateWithMs))), "daily MIS");
        const json revenueBefore = ok(await(hms.getRevenueReport(from, to)), "revenue");
        const json censusBefore = ok(await(hms.getCensusReport()), "census");
        // Kept whole and not just counted, because the admission later picks its bed from this
        // map.
        const auto wardsBefore = ok(await(hms.getWards()), "wards");
        const BedCounts bedsBefore = bedCounts(wardsBefore);
        const size_t paymentsBefore = ok(await(hms.getPayments()), "payments").size();

        // The doctor and the lab test of the day.
        HmsDoctorDto doctor;
        // A fee above zero is required because the bill and the doctor's revenue are checked
        // against it; with a fee of zero those checks would pass without proving anything.
        for (const HmsDoctorDto& candidate : ok(await(hms.getDoctors()), "doctors"))
            if (candidate.isActive && candidate.standardConsultationFee > 0) {
                // Copied, since the list lives only as long as the loop.
                doctor = candidate;
                break;
            }
        QVERIFY2(!doctor.id.isEmpty(), "no active doctor with a fee");
        const json testsReply = ok(await(hms.getLabTests()), "lab tests");
        std::optional<LabTestMasterDto> test;
        // The reply wraps the tests in "data". Without that key the loop has nothing to visit and
        // the check below reports it.
        for (const json& t : testsReply.value("data", json::array())) {
            const LabTestMasterDto candidate = LabTestMasterDto::fromJson(t);
            // A test that does not say whether it is active counts as active. The numeric range
            // suits the number entered as its result later on.
            if (candidate.isActive.value_or(true) && candidate.price > 0 && candidate.normalRange &&
                isNumericRange(*candidate.normalRange)) {
                test = candidate;
                break;
            }
        }
        QVERIFY2(test, "no active lab test with a numeric range and a price");
        // Read before the booking, so that the appointment and the fee both show up as growth.
        const json doctorBefore = doctorRow(hms, doctor.id);

        // The reception: the patient registered and given an appointment at 12:30, then checked in.
        CreatePatientRequest patientForm;
        patientForm.firstName = QStringLiteral("Meera");
        patientForm.lastName = QStringLiteral("Day");
        patientForm.dateOfBirth = QDateTime(QDate(1986, 4, 12), QTime(0, 0));
        patientForm.gender = QStringLiteral("Female");
        patientForm.phoneNumber = QStringLiteral("9876501234");
        patientForm.emergencyContactName = QStringLiteral("Arun Day");
        const HmsPatientDto patient = ok(await(hms.registerPatient(patientForm)), "registration");
        CreateAppointmentRequest booking;
        booking.patientId = patient.id;
        booking.doctorId = doctor.id;
        // 1800 s after the held noon: still ahead on the server's clock and well inside the same
        // day.
        booking.scheduledTime = noon.addSecs(30 * 60);
        booking.reasonForVisit = QStringLiteral("Fever for three days");
        const HmsAppointmentDto appointment = ok(await(hms.createAppointment(booking)), "appointment");
        ok(await(hms.updateAppointmentStatus(appointment.id, AppointmentStatus::checkedIn)), "check-in");
        const Queue queueWaiting = queue(hms);
        // The booking adds one to the total and the check-in puts that same appointment among the
        // waiting, so both grow by exactly 1.
        d.count(QStringLiteral("appointments today after booking"), queueWaiting.total - queueBefore.total, 1);
        d.count(QStringLiteral("waiting after check-in"), queueWaiting.waiting - queueBefore.waiting, 1);

        // The doctor's desk: the consultation opened from the hub, vitals, a note, a prescription and a
        // lab order, the encounter ended.
        ok(await(hms.updateAppointmentStatus(appointment.id, AppointmentStatus::inConsultation)), "consultation");
        // The vitals, the note, the prescription and the lab order below all hang on this id.
        const QString encounterId = ok(await(hms::openEncounter(hms, appointment.id)), "encounter");
        d.count(QStringLiteral("in consultation"), queue(hms).consulting - queueBefore.consulting, 1);
        const json history = ok(await(hms.getEncounterHistory(encounterId)), "encounter history");
        const HmsEncounterDto encounter = HmsEncounterDto::fromJson(history.value("encounter", json::object()));
        // Taken from the encounter the server returned and not from the doctor chosen above, so
        // the next check proves that the booking's doctor reached the encounter.
        const QString deskDoctor = hms::deskDoctorId(encounter);
        d.check(QStringLiteral("the desk writes as the appointment's doctor"), deskDoctor == doctor.id);
        const hms::VitalsTexts vitals{QStringLiteral("118/76"), QStringLiteral("88"), QStringLiteral("100.4"), QStringLiteral("61")};
        // The texts must pass the desk's own input check first, as the same texts are turned into
        // the request on the next line.
        QVERIFY(!hms::vitalsProblem(vitals));
        ok(await(hms.addVitals(hms::vitalsRequest(encounterId, vitals))), "vitals");
        ok(await(hms.addClinicalNote(hms::noteRequest(encounterId, deskDoctor,
                                                      {QStringLiteral("Fever, body ache"), QStringLiteral("Temp 100.4 F"),
                                                       QStringLiteral("Viral fever"), QStringLiteral("Rest, fluids, CBC")}))),
           "clinical note");
        const json prescription = ok(await(hms.createPrescription(hms::prescriptionBody(
                                         encounterId, encounter,
                                         {json{{"drugName", "Paracetamol"}, {"dosage", "650mg"}, {"frequency", "TDS"},
                                               {"duration", "3 days"}, {"route", "Oral"}, {"instructions", "After food"}}}))),
                                     "prescription");
        // Finalising needs the id from the creation reply. If the reply had none, an empty id
        // would be sent.
        done(await(hms.finalizePrescription(QString::fromStdString(prescription.value("id", std::string())))), "finalise");
        CreateLabOrderRequest labOrder;
        labOrder.patientId = patient.id;
        labOrder.encounterId = encounterId;
        // The lab's queue and its report are both expected to name this doctor later.
        labOrder.orderingDoctorId = deskDoctor;
        // One test in the order, which is why exactly one result is expected in the lab's queue.
        labOrder.testMasterIds = {test->id};
        const json ordered = ok(await(hms.createLabOrder(labOrder)), "lab order");
        const QString orderId = QString::fromStdString(ordered.value("id", std::string()));
        // No appointment status is sent here. The move from consulting to completed checked below
        // has to follow from closing the encounter.
        done(await(hms.closeEncounter(encounterId)), "end of the encounter");
        const Queue queueSeen = queue(hms);
        d.count(QStringLiteral("seen today after the encounter ended"), queueSeen.completed - queueBefore.completed, 1);
        // Back to the starting figure: an appointment counted as completed while still counted as
        // consulting would give 1 here.
        d.count(QStringLiteral("in consultation after the encounter ended"), queueSeen.consulting - queueBefore.consulting, 0);
        d.count(QStringLiteral("prescriptions of the encounter"),
                double(ok(await(hms.getEncounterPrescriptions(encounterId)), "prescriptions").size()), 1);

        // The lab: the order in the queue with the doctor who ordered it, the sample, the result, its
        // verification.
        std::optional<LabOrderDto> pending;
        for (const LabOrderDto& o : ok(await(hms.getPendingLabOrders()), "lab queue"))
            if (o.id == orderId)
                pending = o;
        // Stops the test, since the id of the result to fill in is known only from this entry.
        QVERIFY2(pending, "the order is not in the lab's queue");
        d.check(QStringLiteral("the lab queue names the ordering doctor"), pending->orderingDoctorId == doctor.id);
        // The steps below use results[0], so an empty list must not get past this line.
        QCOMPARE(pending->results.size(), size_t(1));
        // The sample is recorded for the whole order, at 13:00, while the value and its
        // verification go to the single result. The three steps follow the order in which the lab
        // works.
        done(await(hms.collectSample(orderId, hms::collectionBody(noon.addSecs(3600), QStringLiteral("Nurse Asha"),
                                                                  QStringLiteral("Blood")))),
             "sample");
        done(await(hms.updateLabResult(pending->results[0].id, {QStringLiteral("9.8")})), "result");
        done(await(hms.verifyLabResult(pending->results[0].id, QStringLiteral("Dr. Lab Head"))), "verification");
        // Fetched after the verification, so that the verified value and the name of the verifier
        // can be in it.
        const json report = ok(await(hms.getLabOrderReport(orderId)), "lab report");
        // The conditional makes a json of its own, which this reference keeps alive to the end of
        // the function. With no results it is an empty object, so the checks below record a
        // disagreement instead of indexing an empty array.
        const json& reported = report.value("results", json::array()).empty() ? json::object() : report["results"][0];
        d.check(QStringLiteral("the report names its test"), reported.value("testName", std::string()) == test->testName.toStdString());
        // The value comes back as the text that was entered. A missing verifiedBy defaults to
        // null, which is not a string and so fails the check.
        d.check(QStringLiteral("the report has the verified value"),
                reported.value("resultValue", std::string()) == "9.8" && reported.value("verifiedBy", json()).is_string());
        d.check(QStringLiteral("the report names the ordering doctor"),
                member(report, "doctor").value("fullName", std::string()) == doctor.fullName.toStdString());
        // The same order read through the patient's record, a different call from the lab's queue.
        // An order that is not found there counts as a disagreement too.
        std::optional<LabOrderDto> afterVerify;
        for (const LabOrderDto& o : ok(await(hms.getPatientLabOrders(patient.id)), "patient's lab orders"))
            if (o.id == orderId)
                afterVerify = o;
        d.check(QStringLiteral("the order is verified on the patient's record"), afterVerify && afterVerify->status == QLatin1String("Verified"));

        // The wards: admitted to a free bed, moved to another, discharged.
        const auto firstBed = freeBed(wardsBefore);
        QVERIFY2(firstBed, "no free bed");
        AdmitRequest admit{patient.id, firstBed->id, doctor.id};
        const auto admission = ok(await(hms.admitPatient(admit)), "admission");
        // A successful call can still come back without an admission, and its id is needed for the
        // transfer and the discharge.
        QVERIFY(admission);
        const auto wardsAdmitted = ok(await(hms.getWards()), "wards");
        d.count(QStringLiteral("occupied beds after the admission"), bedCounts(wardsAdmitted).occupied - bedsBefore.occupied, 1);
        // Searched in the map read after the admission, with the first bed ruled out as well.
        const auto secondBed = freeBed(wardsAdmitted, firstBed->id);
        QVERIFY2(secondBed, "no second free bed");
        ok(await(hms.transferPatient({admission->id, secondBed->id})), "transfer");
        const auto wardsMoved = ok(await(hms.getWards()), "wards");
        // Still 1 and not 2: the move has to free the old bed as well as fill the new one.
        d.count(QStringLiteral("occupied beds after the transfer"), bedCounts(wardsMoved).occupied - bedsBefore.occupied, 1);
        for (const WardDto& w : wardsMoved)
            for (const BedDto& b : w.beds)
                if (b.id == secondBed->id)
                    d.check(QStringLiteral("the new bed holds the patient"), b.patientId == patient.id);
        // Read while the patient is in, because after the discharge the number of inpatients is
        // back where it was.
        const json censusIn = ok(await(hms.getCensusReport()), "census");
        d.count(QStringLiteral("census inpatients while admitted"),
                number(censusIn, "totalInpatients") - number(censusBefore, "totalInpatients"), 1);
        ok(await(hms.dischargePatient({admission->id})), "discharge");
        const auto wardsAfter = ok(await(hms.getWards()), "wards");
        const BedCounts bedsAfter = bedCounts(wardsAfter);
        d.count(QStringLiteral("occupied beds after the discharge"), bedsAfter.occupied - bedsBefore.occupied, 0);
        // Admitting, moving and discharging change the status of beds but never their number.
        d.count(QStringLiteral("beds"), bedsAfter.beds, bedsBefore.beds);

        // The checkout: the consultation at the doctor's fee and the lab test at its price, 10 % off,
        // paid in cash.
        HmsBill bill;
        bill.lines = {{QStringLiteral("Consultation - ") + doctor.fullName, QStringLiteral("Consultation"),
                       doctor.standardConsultationFee, 1, 1},
                      {test->testName, QStringLiteral("Lab"), test->price, 1, 2}};
        bill.setDiscountPercent(10);
        GenerateInvoiceRequest raise;
        raise.patientId = patient.id;
        // Going through whole paise and back removes fractions of a paisa: a fee of 500 and a test
        // of 250 less 10 % give 67500 paise, sent as 675.0.
        raise.totalAmount = double(paise(bill.netTotal())) / 100.0;
        raise.coverageLimit = bill.coverage;
        const PatientInvoiceDto invoice = ok(await(hms.generateInvoice(raise)), "invoice");
        // What the bill leaves to the patient. This one figure is then expected as the co-pay, the
        // payment and the growth of the revenue in the reports.
        const qint64 payable = paise(bill.patientPayable());
        // Worked out from the two prices without the bill's own arithmetic, so an error there
        // cannot hide. For 500 and 250 it is 75000 - 7500 = 67500 paise.
        const qint64 expectedNet = paise(doctor.standardConsultationFee + test->price) -
                                   paise((doctor.standardConsultationFee + test->price) * 0.10);
        d.money(QStringLiteral("the bill after its discount"), paise(invoice.totalAmount), expectedNet);
        d.money(QStringLiteral("the patient's share"), paise(invoice.patientCoPay), payable);
        // The payment is tied to both the invoice and the patient, and its amount is the payable
        // in rupees: 67500 paise become 675.0.
        const HmsPaymentDto payment = ok(await(hms.collectPayment(json{{"patientInvoiceId", invoice.id.toStdString()},
                                                                       {"patientId", patient.id.toStdString()},
                                                                       {"amount", double(payable) / 100.0},
                                                                       {"paymentMode", "Cash"},
                                                                       {"transactionReference", nullptr}})),
                                         "payment");
        d.money(QStringLiteral("the payment"), paise(payment.amount), payable);
        // Stays false when the invoice is missing from the patient's list as well as when it is
        // there with another status.
        bool paid = false;
        for (const PatientInvoiceDto& i : ok(await(hms.getInvoices(std::nullopt, patient.id)), "patient's invoices"))
            paid = paid || (i.id == invoice.id && i.status == QLatin1String("Paid"));
        d.check(QStringLiteral("the invoice is paid"), paid);
        // Lists the payments of all patients, as the count at the start did, so the two can be
        // compared.
        const auto payments = ok(await(hms.getPayments()), "payments");
        d.count(QStringLiteral("payments added"), double(payments.size() - paymentsBefore), 1);

        // The reports: the day's MIS, the revenue of the day, the census, the doctor's performance.
        const json mis = ok(await(hms.getDailyMisReport(noon.toString(Qt::ISODateWithMs))), "daily MIS");
        // Visits, admissions, discharges and lab orders add up over the day, so each must have
        // grown by the one the patient caused.
        d.count(QStringLiteral("MIS OPD visits"), number(mis, "opdVisits") - number(misBefore, "opdVisits"), 1);
        d.count(QStringLiteral("MIS admissions"), number(mis, "newAdmissions") - number(misBefore, "newAdmissions"), 1);
        d.count(QStringLiteral("MIS discharges"), number(mis, "discharges") - number(misBefore, "discharges"), 1);
        d.count(QStringLiteral("MIS lab orders"), number(mis, "labOrders") - number(misBefore, "labOrders"), 1);
        d.money(QStringLiteral("MIS revenue"), paise(number(member(mis, "revenue"), "total")) - paise(number(member(misBefore, "revenue"), "total")),
                payable);
        // The bill was paid in cash in full, so the cash part has to grow by the same amount as
        // the total.
        d.money(QStringLiteral("MIS cash"), paise(number(member(mis, "revenue"), "cash")) - paise(number(member(misBefore, "revenue"), "cash")),
                payable);
        // Beds are a level and not a daily sum, so they are compared directly with the bed map
        // read after the discharge.
        d.count(QStringLiteral("MIS occupied beds"), number(member(mis, "bedStatus"), "occupied"), bedsAfter.occupied);
        d.count(QStringLiteral("MIS beds"), number(member(mis, "bedStatus"), "total"), bedsAfter.beds);
        const json revenue = ok(await(hms.getRevenueReport(from, to)), "revenue");
        d.money(QStringLiteral("revenue report total"), paise(number(revenue, "totalRevenue")) - paise(number(revenueBefore, "totalRevenue")),
                payable);
        // These sums cover the whole report, earlier payments included, and need no figure from
        // before: both must equal the total of the same report. Each row is turned into whole
        // paise before adding, so no floating-point error builds up.
        qint64 byCategory = 0, byDay = 0;
        for (const json& row : revenue.value("byCategory", json::array()))
            byCategory += paise(number(row, "amount"));
        for (const json& row : revenue.value("daily", json::array()))
            byDay += paise(number(row, "amount"));
        d.money(QStringLiteral("revenue by category against its total"), byCategory, paise(number(revenue, "totalRevenue")));
        d.money(QStringLiteral("revenue by day against its total"), byDay, paise(number(revenue, "totalRevenue")));
        const json census = ok(await(hms.getCensusReport()), "census");
        d.count(QStringLiteral("census admissions today"), number(census, "admissionsToday") - number(censusBefore, "admissionsToday"), 1);
        d.count(QStringLiteral("census discharges today"), number(census, "dischargesToday") - number(censusBefore, "dischargesToday"), 1);
        // Compares two sources for the same thing: patients admitted according to the census and
        // occupied beds according to the ward map.
        d.count(QStringLiteral("census inpatients"), number(census, "totalInpatients"), bedsAfter.occupied);
        // The tolerance leaves room for a percentage rounded to one decimal: 23.3 against 23.333
        // differs by 0.033 and passes.
        d.check(QStringLiteral("census occupancy as the bed map has it"),
                qAbs(number(census, "occupancyPercent") - occupancyPercent(bedsAfter.occupied, bedsAfter.beds)) < 0.05);
        const json doctorAfter = doctorRow(hms, doctor.id);
        d.count(QStringLiteral("the doctor's appointments"), number(doctorAfter, "appointmentsCount") - number(doctorBefore, "appointmentsCount"), 1);
        // The full fee is expected here, without the discount and without the lab charge: with a
        // fee of 500 and a test of 250 the patient pays 675, yet the doctor's revenue grows by
        // 500.
        d.money(QStringLiteral("the doctor's revenue"), paise(number(doctorAfter, "revenue")) - paise(number(doctorBefore, "revenue")),
                paise(doctor.standardConsultationFee));

        // The only place where the collected disagreements fail the test, so it has to come after
        // the last check; the message lists them one to a line.
        QVERIFY2(d.found.isEmpty(), qPrintable(d.found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestHospitalDay)
#include "tst_hospital_day.moc"
