// The hospital service client against the stand-in server as the hospital's administrator: the reply
// kinds (a lenient list empties on an error reply, a strict one fails; an error reply is never taken for
// data or for success), the status tests with their own messages, and the front desk's round trip from
// registration to a paid invoice.

#include "features/hms/services/hms_replies.h"
#include "features/hms/services/hms_service.h"
#include "support/signed_in_api.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Gives the failure's text, or an empty string for a success. A comparison with an expected
// message therefore also fails when a call that should have been refused went through, and the
// test output shows an empty actual value.
template <class T>
QString messageOf(const Result<T>& result)
{
    return result.isFailure() ? result.failure().message : QString();
}

QString text(const json& o, const char* key) { return readString(o, key); }

} // namespace

// The tests share one running server and one client signed in as the hospital's administrator. A
// test either plants an answer for a path and looks at how the client reads it, or plants nothing
// and works with the server's own replies. The members are declared in the order they depend on
// each other, so they are destroyed in reverse: the service first, the server last.
class TestHmsService : public QObject {
    Q_OBJECT

    TestServer server;
    // Held by pointer because signing in needs a server that is already running, which is so only
    // once initTestCase has started it.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<HmsService> hms;

private slots:
    void initTestCase()
    {
        // A failure here returns before the client and the service are made. Qt Test then skips
        // the test functions, so none of them dereferences the empty pointers.
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        hms = std::make_unique<HmsService>(*client->api);
    }
    // Qt Test calls this before each test function and also before each data row, so the reset
    // comes between the rows of statusTests as well.
    void init() { server.resetControls(); }

    // Sets a lenient list beside two strict ones. The same 404 with the same body is an empty
    // success for today's appointments and a failure for payments, whose message is taken from the
    // body and prefixed with "Exception: ".
    void errorRepliesToLists()
    {
        const QByteArray error = R"({"message":"Not here"})";
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/appointments/today"), 404, error));
        const auto today = await(hms->getTodayAppointments());
        // The macro returns from the test on a failure, so data() below is read only from a
        // success.
        QVERIFY2(today.isSuccess(), qPrintable(messageOf(today)));
        QVERIFY(today.data().empty());

        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/payments"), 404, error));
        const auto payments = await(hms->getPayments());
        QVERIFY(payments.isFailure());
        QCOMPARE(payments.failure().message, QStringLiteral("Exception: Not here"));

        // The status is 200 here, so the shape alone makes the failure: an object that wraps a
        // list is not accepted as the list, and the wrapped items are not looked for.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/service-charges"), 200, R"({"items":[]})"));
        QCOMPARE(messageOf(await(hms->getServiceCharges())), QStringLiteral("Exception: type error: the reply is not a list"));
    }

    void errorRepliesAreNeverDataOrSuccess()
    {
        // An allergy that is not there, a patient that is not there: failures, not success or data.
        QCOMPARE(messageOf(await(hms->deleteAllergy(QStringLiteral("no-such-allergy")))), QStringLiteral("Exception: Allergy not found"));
        QCOMPARE(messageOf(await(hms->getPatientById(QStringLiteral("no-such-patient")))), QStringLiteral("Exception: Patient not found"));
        // An id is one encoded segment: it cannot reach another route.
        QCOMPARE(messageOf(await(hms->getPatientById(QStringLiteral("pat-1/timeline")))), QStringLiteral("Exception: Patient not found"));
    }

    // Each row names the client call to make, the status and body to plant, and the message
    // expected without its "Exception: " prefix, which statusTests adds. The rows differ mainly in
    // what a call reads from the body and in the fixed text it falls back on.
    void statusTests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("status move refused with a title") << "appointment" << 409 << QByteArray(R"({"title":"Illegal move"})") << "Illegal move";
        // With no body to read, the fallback carries the status itself: 422 gives "(422)" at the
        // end. The fallbacks of the other calls in this table have no number.
        QTest::newRow("status move refused, empty body") << "appointment" << 422 << QByteArray() << "Failed to update appointment status (422)";
        // A status of 200 is not enough for success; a body that is not JSON still fails the call,
        // with a message about the format instead of the update.
        QTest::newRow("status move answered with text") << "appointment" << 200 << QByteArray("ok") << "Invalid server response format";
        QTest::newRow("activation refused with a message") << "activate" << 403 << QByteArray(R"({"message":"Not allowed"})") << "Not allowed";
        QTest::newRow("activation refused with text") << "activate" << 404 << QByteArray("gone") << "Failed to activate doctor";
        // The same kind of body as in the first row, but this call ignores the title and gives its
        // fixed text. Reading titles everywhere would break this row.
        QTest::newRow("toggle does not read the title") << "toggle" << 400 << QByteArray(R"({"title":"Bad"})") << "Failed to toggle status";
        QTest::newRow("booking answered with text") << "book" << 200 << QByteArray("ok") << "Failed to create appointment";
    }
    void statusTests()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The content type follows from the body's first character: an opening brace is sent as
        // JSON, while "ok", "gone" and the empty body go as plain text.
        const QByteArray type = body.startsWith('{') ? QByteArray("application/json") : QByteArray("text/plain");
        QString result;
        if (call == "appointment") {
            // The id in the planted path has to match the id passed to the call below, or the
            // request misses the planted answer. The same holds for the other branches.
            server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/appointments/x/status"), status, body, {}, type));
            result = messageOf(await(hms->updateAppointmentStatus(QStringLiteral("x"), AppointmentStatus::checkedIn)));
        } else if (call == "activate") {
            server.addFault(ServerFault::answer(QStringLiteral("/api/hms/staff/doctors/doc-4/activate"), status, body, {}, type));
            result = messageOf(await(hms->activateDoctor(QStringLiteral("doc-4"))));
        } else if (call == "toggle") {
            server.addFault(ServerFault::answer(QStringLiteral("/api/hms/departments/d/toggle-status"), status, body, {}, type));
            result = messageOf(await(hms->toggleDepartmentStatus(QStringLiteral("d"))));
        } else {
            // Any call name not matched above lands here, so a new kind of row in the table needs
            // its own branch before this one.
            server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/appointments"), status, body, {}, type));
            CreateAppointmentRequest req;
            req.patientId = QStringLiteral("pat-1");
            req.doctorId = QStringLiteral("doc-1");
            req.scheduledTime = QDateTime::currentDateTime();
            result = messageOf(await(hms->createAppointment(req)));
        }
        // The expected text is never empty because of the prefix, so a call that wrongly
        // succeeded, and left the result empty, fails here.
        QCOMPARE(result, QStringLiteral("Exception: ") + message);
    }

    // Checks what the client tolerates in a reply: keys with capital initials and a missing field
    // pass, while an element of the wrong kind does not.
    void wardsInPascalCaseAndTestsUnderData()
    {
        // The reply has no type for the ward, so the "General" expected below is the value the
        // client fills in.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/wards"), 200, R"([{"Id":"w9","Name":"Annexe","Beds":[]}])"));
        const auto wards = await(hms->getWards());
        QVERIFY2(wards.isSuccess(), qPrintable(messageOf(wards)));
        QCOMPARE(int(wards.data().size()), 1);
        QCOMPARE(wards.data()[0].name, QStringLiteral("Annexe"));
        QCOMPARE(wards.data()[0].type, QStringLiteral("General"));

        // The outer shape is right, a list, but its element is a string instead of an object. The
        // whole call must fail, not return a shorter list.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/wards"), 200, R"(["ward"])"));
        QVERIFY(await(hms->getWards()).isFailure());

        const auto tests = await(hms->getLabTests(QString(), QStringLiteral("Biochemistry")));
        QVERIFY2(tests.isSuccess(), qPrintable(messageOf(tests)));
        QCOMPARE(int(tests.data()["data"].size()), 10);
        const auto categories = await(hms->getLabTestCategories());
        QVERIFY(std::find(categories.data().begin(), categories.data().end(), QStringLiteral("Hematology")) != categories.data().end());
    }

    // Each step feeds the next: the new patient's id goes into the booking and the invoice, the
    // booking's id into the encounter, and the invoice's id into the payment. The steps cannot be
    // reordered, and a failed check ends the test at once.
    void frontDeskRoundTrip()
    {
        CreatePatientRequest patient;
        patient.firstName = QStringLiteral("Neha");
        patient.lastName = QStringLiteral("Joshi");
        // Fixed to UTC so that the instant sent does not depend on the time zone of the machine
        // running the test.
        patient.dateOfBirth = QDateTime(QDate(1994, 2, 3), QTime(0, 0), Qt::UTC);
        patient.phoneNumber = QStringLiteral("9000000001");
        patient.emergencyContactName = QStringLiteral("Vikram");
        const auto registered = await(hms->registerPatient(patient));
        QVERIFY2(registered.isSuccess(), qPrintable(messageOf(registered)));
        QCOMPARE(registered.data().fullName, QStringLiteral("Neha Joshi"));
        QVERIFY(registered.data().mrn.startsWith(QStringLiteral("CW-")));
        const QString patientId = registered.data().id;

        const auto doctors = await(hms->getDoctors());
        // The plain list has to include doctors who are not active; a filter on active ones would
        // fail here.
        QVERIFY(std::any_of(doctors.data().begin(), doctors.data().end(), [](const HmsDoctorDto& d) { return !d.isActive; }));

        CreateAppointmentRequest booking;
        booking.patientId = patientId;
        booking.doctorId = QStringLiteral("doc-1");
        booking.scheduledTime = QDateTime(QDate::currentDate(), QTime(12, 0));
        // Read before the booking is made. Afterwards the list could hold the new appointment too,
        // and the highest token would already be its own.
        const auto before = await(hms->getTodayAppointments());
        const auto booked = await(hms->createAppointment(booking));
        QVERIFY2(booked.isSuccess(), qPrintable(messageOf(booked)));
        QCOMPARE(booked.data().patient->fullName, QStringLiteral("Neha Joshi"));
        // Starting from zero makes an empty day expect token 1. With tokens 3, 7 and 5 already
        // given, the new one must be 8.
        int highest = 0;
        for (const HmsAppointmentDto& a : before.data())
            highest = std::max(highest, a.tokenNumber);
        QCOMPARE(booked.data().tokenNumber, highest + 1);

        // The server refuses a move it does not allow, with its title.
        const auto skipped = await(hms->updateAppointmentStatus(booked.data().id, AppointmentStatus::completed));
        // Only the start of the message is compared, so the test does not depend on what the
        // server writes after it.
        QVERIFY(messageOf(skipped).startsWith(QStringLiteral("Exception: An appointment that is Scheduled cannot become Completed")));

        const auto first = await(hms->createEncounter(booked.data().id));
        // Asking twice for the same appointment must give the same encounter back. The ids are
        // compared below, and the timeline must then hold one entry, not two.
        const auto again = await(hms->createEncounter(booked.data().id));
        QVERIFY2(first.isSuccess(), qPrintable(messageOf(first)));
        QCOMPARE(text(again.data(), "id"), text(first.data(), "id"));
        const auto timeline = await(hms->getPatientTimeline(patientId));
        QCOMPARE(int(timeline.data().size()), 1);
        QCOMPARE(text(timeline.data()[0], "appointmentId"), booked.data().id);

        GenerateInvoiceRequest bill;
        bill.patientId = patientId;
        bill.totalAmount = 999.5;
        const auto invoice = await(hms->generateInvoice(bill));
        QVERIFY2(invoice.isSuccess(), qPrintable(messageOf(invoice)));
        json payment = json::object();
        payment["patientInvoiceId"] = ss(invoice.data().id);
        payment["patientId"] = ss(patientId);
        // The invoice's full amount, so one payment settles it; the second attempt below depends
        // on that.
        payment["amount"] = 999.5;
        payment["paymentMode"] = "UPI";
        payment["transactionReference"] = "UTR123";
        const auto paid = await(hms->collectPayment(payment));
        QVERIFY2(paid.isSuccess(), qPrintable(messageOf(paid)));
        QCOMPARE(paid.data().amount, 999.5);
        QVERIFY(paid.data().receiptNumber.startsWith(QStringLiteral("RCPT-")));
        // The identical body sent again is refused, because the first payment has already settled
        // the invoice.
        QCOMPARE(messageOf(await(hms->collectPayment(payment))), QStringLiteral("Exception: Invoice is already paid"));

        const auto paidInvoices = await(hms->getInvoices(QStringLiteral("Paid"), patientId));
        // Exactly one, since this patient was registered in this test and has been billed once.
        QCOMPARE(int(paidInvoices.data().size()), 1);
    }
};

// The guiless main creates no widget application, so this test can run where there is no display.
QTEST_GUILESS_MAIN(TestHmsService)
#include "tst_hms_service.moc"
