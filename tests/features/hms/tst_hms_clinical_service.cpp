// The clinical side of the hospital service against the stand-in: prescriptions of an encounter, a lab
// order from creation to its report, and the theatre's board. Refusals (a second collection, a value
// changed after verification, a surgery without a member) fail with the server's message, never read as
// success.

#include "features/hms/services/hms_service.h"
#include "support/await.h"
#include "support/signed_in_api.h"

#include <QTest>

#include <algorithm>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A success yields a null string, so comparing the outcome with an expected refusal also fails
// when the call unexpectedly goes through.
template <class T>
QString messageOf(const Result<T>& result)
{
    return result.isFailure() ? result.failure().message : QString();
}

// Sent in both the second and the third field of the lab order requests below, by the accepted
// order as well as the refused ones.
const QString kNoEncounter = QStringLiteral("00000000-0000-0000-0000-000000000000");

} // namespace

// One server and one signed-in client serve all slots, which Qt Test runs in declaration order, so
// whatever a slot stores is still there for the next. The service is built on the client's api and
// is declared after it: members are destroyed in reverse order, so the service goes first, then
// the client, then the server.
class TestHmsClinicalService : public QObject {
    Q_OBJECT

    TestServer server;
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<HmsService> hms;

    // Translates a test's readable code into the id that orders must carry. The reply is held in a
    // named local because the loop walks references into it. An unknown code gives an empty
    // string, which the caller checks before ordering.
    QString testId(const QString& code)
    {
        const auto tests = await(hms->getLabTests());
        for (const json& t : tests.data()["data"])
            if (readString(t, "testCode") == code)
                return readString(t, "id");
        return {};
    }

    // Folds a failed creation into an empty id, so callers need a single emptiness check before
    // using it.
    QString encounterOf(const QString& appointmentId)
    {
        const auto encounter = await(hms->createEncounter(appointmentId));
        return encounter.isSuccess() ? readString(encounter.data(), "id") : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server's log becomes the failure text, and a failure here makes Qt Test skip the
        // remaining slots, so none of them runs without a client.
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        hms = std::make_unique<HmsService>(*client->api);
    }

    void prescriptionsOfAnEncounter()
    {
        const auto today = await(hms->getTodayAppointments());
        // A visit still open: a completed one's encounter is closed and takes nothing more.
        const auto open = std::find_if(today.data().begin(), today.data().end(),
                                       [](const auto& a) { return a.status != AppointmentStatus::completed; });
        // Guards the dereference that follows: QVERIFY leaves the slot on failure, so the end
        // iterator is not read when no visit is open.
        QVERIFY(open != today.data().end());
        const QString encounterId = encounterOf(open->id);
        QVERIFY(!encounterId.isEmpty());

        json first{{"encounterId", encounterId.toStdString()}, {"doctorId", "DOC-001"}, {"patientId", "pat-1"},
                   {"items", json::array({json{{"drugName", "Paracetamol"}, {"dosage", "500mg"}}})}};
        const auto saved = await(hms->createPrescription(first));
        QVERIFY2(saved.isSuccess(), qPrintable(messageOf(saved)));
        // The copy differs from the first save only in its empty item list, so the two can be told
        // apart by their content as well as by their ids once they are listed.
        json second = first;
        second["items"] = json::array();
        const auto again = await(hms->createPrescription(second));
        QVERIFY(again.isSuccess());

        // Newest first: the desk reopens the last save.
        const auto listed = await(hms->getEncounterPrescriptions(encounterId));
        // Exactly two assumes that nothing was prescribed for this encounter before this slot.
        QCOMPARE(listed.data().size(), size_t(2));
        QCOMPARE(readString(listed.data().front(), "id"), readString(again.data(), "id"));
        QVERIFY(listed.data().front()["items"].empty());

        QVERIFY(await(hms->finalizePrescription(readString(again.data(), "id"))).isSuccess());
        // The whole message is compared, including the "Exception: " prefix, so a change in how
        // the client words a refusal shows up here too.
        QCOMPARE(messageOf(await(hms->finalizePrescription(QStringLiteral("no-such")))), QStringLiteral("Exception: Prescription not found"));
        QCOMPARE(messageOf(await(hms->closeEncounter(QStringLiteral("no-such")))), QStringLiteral("Exception: Encounter not found"));
        // Closing comes last because a closed encounter accepts no further prescriptions.
        QVERIFY(await(hms->closeEncounter(encounterId)).isSuccess());
    }

    void labOrderFromCreationToReport()
    {
        // The order lists the sugar test first and the blood count second, and the checks below
        // rely on the results keeping that order: index 0 is BIO-01, index 1 is HEM-01.
        const QString sugar = testId(QStringLiteral("BIO-01"));
        const QString cbc = testId(QStringLiteral("HEM-01"));
        QVERIFY(!sugar.isEmpty() && !cbc.isEmpty());

        // A walk-in order: the all-zero encounter, one empty result per test.
        const auto created = await(hms->createLabOrder({QStringLiteral("pat-2"), kNoEncounter, kNoEncounter, {sugar, cbc}}));
        QVERIFY2(created.isSuccess(), qPrintable(messageOf(created)));
        const QString orderId = readString(created.data(), "id");
        const auto pending = await(hms->getPendingLabOrders());
        QVERIFY2(pending.isSuccess(), qPrintable(messageOf(pending)));
        // Searched by id, as the pending list may hold orders other than this one.
        const auto order = std::find_if(pending.data().begin(), pending.data().end(), [&](const LabOrderDto& o) { return o.id == orderId; });
        QVERIFY(order != pending.data().end());
        QCOMPARE(order->status, QStringLiteral("Pending"));
        QCOMPARE(order->results.size(), size_t(2));
        QCOMPARE(order->results[0].resultValue, QString());
        QCOMPARE(order->results[0].labTestMaster->testCode, QStringLiteral("BIO-01"));
        QVERIFY(order->patient.has_value());

        const json sample{{"sampleCollectedAt", "2026-03-05T10:00:00.000"}, {"sampleCollectedBy", "Asha"}, {"sampleType", "Blood (EDTA / Serum)"}};
        // The identical sample is sent twice, so the second refusal can come only from the order's
        // state and not from its contents.
        QVERIFY(await(hms->collectSample(orderId, sample)).isSuccess());
        QCOMPARE(messageOf(await(hms->collectSample(orderId, sample))),
                 QStringLiteral("Exception: The specimen of this order was already collected"));

        // The ids are taken from the listing fetched before the collection. The steps below
        // address single results, while collection addressed the whole order.
        const QString sugarResult = order->results[0].id, cbcResult = order->results[1].id;
        QVERIFY(await(hms->updateLabResult(sugarResult, {QStringLiteral("142")})).isSuccess());
        // Tried while this result is still empty. Entering its value before this step would make
        // the verification succeed.
        QCOMPARE(messageOf(await(hms->verifyLabResult(cbcResult, QStringLiteral("Meera")))),
                 QStringLiteral("Exception: Enter a result before verifying it"));
        QVERIFY(await(hms->verifyLabResult(sugarResult, QStringLiteral("Meera Iyer"))).isSuccess());
        // Verification locks the value: 142 was accepted while the result was unverified, 90 is
        // refused afterwards.
        QCOMPARE(messageOf(await(hms->updateLabResult(sugarResult, {QStringLiteral("90")}))),
                 QStringLiteral("Exception: A verified result cannot be changed"));
        QVERIFY(await(hms->updateLabResult(cbcResult, {QStringLiteral("Normal")})).isSuccess());

        // At this point one result is verified and the other merely has a value, so the order
        // still counts as Processing and already carries the first verifier's name.
        const auto processing = await(hms->getPendingLabOrders());
        for (const LabOrderDto& o : processing.data())
            if (o.id == orderId) {
                QCOMPARE(o.status, QStringLiteral("Processing"));
                QCOMPARE(o.results[0].verifiedBy, std::optional<QString>(QStringLiteral("Meera Iyer")));
            }
        // This is the last open verification. With both results verified, the report below reads
        // Verified for the order as a whole.
        QVERIFY(await(hms->verifyLabResult(cbcResult, QStringLiteral("Meera Iyer"))).isSuccess());

        const auto report = await(hms->getLabOrderReport(orderId));
        QVERIFY2(report.isSuccess(), qPrintable(messageOf(report)));
        const json& r = report.data();
        QCOMPARE(readString(r, "status"), QStringLiteral("Verified"));
        // The order was sent with the bare id pat-2, so a name here means the report brings the
        // patient's details along.
        QCOMPARE(readString(r["patient"], "fullName"), QStringLiteral("Lakshmi Menon"));
        QCOMPARE(readString(r, "sampleType"), QStringLiteral("Blood (EDTA / Serum)"));
        QCOMPARE(r["results"].size(), size_t(2));
        QVERIFY2(r["results"][0]["isAbnormal"] == true, "142 is outside 70-100");
        QVERIFY2(r["results"][1]["isAbnormal"] == false, "a text value has no range to be outside");
        QCOMPARE(readString(r["results"][0], "verifiedBy"), QStringLiteral("Meera Iyer"));
    }

    void refusedOrders_data()
    {
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QStringList>("tests");
        QTest::addColumn<QString>("message");
        QTest::newRow("no tests") << "pat-1" << QStringList{} << "Exception: Select at least one test";
        // Both the patient and the test are unknown in this row, which pins the order of the
        // checks: the patient is reported first.
        QTest::newRow("unknown patient") << "nobody" << QStringList{"x"} << "Exception: Patient not found";
        QTest::newRow("unknown test") << "pat-1" << QStringList{"no-test"} << "Exception: Lab test no-test not found";
    }

    void refusedOrders()
    {
        QFETCH(QString, patient);
        QFETCH(QStringList, tests);
        QFETCH(QString, message);
        // Starts without tests and is filled from the row, so the "no tests" row sends the request
        // exactly as built here.
        CreateLabOrderRequest request{patient, kNoEncounter, kNoEncounter, {}};
        for (const QString& t : tests)
            request.testMasterIds.push_back(t);
        QCOMPARE(messageOf(await(hms->createLabOrder(request))), message);
    }

    void theatreBoard()
    {
        // The theatre id is one encoded segment, whatever the user typed.
        const auto odd = await(hms->getTheatreSchedule(QStringLiteral("OT-1/schedule")));
        QVERIFY(odd.isSuccess());
        // A theatre with nothing booked is a success with an empty list, not a failure.
        QVERIFY(odd.data().empty());

        // The fifth field, the surgery's name, is left empty on purpose. The same request is sent
        // again once the name is filled in, so the name alone decides between refusal and success.
        ScheduleSurgeryRequest request{QStringLiteral("OT-7"), QStringLiteral("pat-1"), QStringLiteral("DUMMY-ENC"),
                                       QStringLiteral("doc-1"), QString(),
                                       QDateTime(QDate(2026, 3, 5), QTime(4, 0), Qt::UTC)};
        QCOMPARE(messageOf(await(hms->scheduleSurgery(request))), QStringLiteral("Exception: surgeryName is required"));
        request.surgeryName = QStringLiteral("Hernia Repair");
        const auto scheduled = await(hms->scheduleSurgery(request));
        QVERIFY2(scheduled.isSuccess(), qPrintable(messageOf(scheduled)));
        QCOMPARE(scheduled.data().status, QStringLiteral("Scheduled"));
        // The reply is brought to UTC first, so the check is about the moment and not about the
        // zone the reply was expressed in.
        QCOMPARE(scheduled.data().scheduledStartTime.toUTC(), request.scheduledStartTime);

        const auto moved = await(hms->updateSurgeryStatus(scheduled.data().id, QStringLiteral("InProgress")));
        QVERIFY(moved.isSuccess());
        QCOMPARE(moved.data().status, QStringLiteral("InProgress"));
        // Statuses are matched with their exact capitals: InProgress was accepted just above,
        // inprogress is refused.
        QCOMPARE(messageOf(await(hms->updateSurgeryStatus(scheduled.data().id, QStringLiteral("inprogress")))),
                 QStringLiteral("Exception: Unknown surgery status"));
        const auto board = await(hms->getTheatreSchedule(QStringLiteral("OT-7")));
        // A single entry also shows that the refused request left nothing behind. Another slot
        // booking OT-7 would break this count.
        QCOMPARE(board.data().size(), size_t(1));
        QCOMPARE(board.data().front().patient->fullName, QStringLiteral("Ramesh Kumar"));
    }
};

QTEST_MAIN(TestHmsClinicalService)
#include "tst_hms_clinical_service.moc"
