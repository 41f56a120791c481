// The hospital holder against the stand-in server: which appointments a status reply replaces, which
// failures keep their "Exception: " and which lose it, what a failure leaves in place and what clears it.

#include "features/hms/providers/hms_provider.h"
#include "support/signed_in_api.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Token number 9 acts as a marker: the status test looks for it in the stored list to see that the
// whole reply was taken over, not just its status.
QByteArray appointmentJson(const QString& id, const QString& patientId, const QString& status)
{
    json a = json::object();
    a["id"] = ss(id);
    a["patientId"] = ss(patientId);
    a["status"] = ss(status);
    a["tokenNumber"] = 9;
    return QByteArray::fromStdString(a.dump());
}

// Flattens the list to "id:status" in its stored order, so one comparison covers length, order,
// ids and statuses together.
QStringList statuses(const HmsState& s)
{
    QStringList out;
    for (const HmsAppointmentDto& a : s.todayAppointments)
        out << a.id + QLatin1Char(':') + a.status;
    return out;
}

} // namespace

// Server, signed-in client and service live for the whole run. Members are destroyed in reverse
// order, so the notifier goes before the service it was built on, and the server goes last.
class TestHmsNotifier : public QObject {
    Q_OBJECT

    TestServer server;
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<HmsService> service;
    std::unique_ptr<HmsNotifier> hms;

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        service = std::make_unique<HmsService>(*client->api);
    }
    void init()
    {
        server.resetControls();
        // A new notifier before each test or data row means no list or error carries over from the
        // one before.
        hms = std::make_unique<HmsNotifier>(*service);
    }

    void statusReplyReplacesByAppointmentOrPatient_data()
    {
        QTest::addColumn<QString>("sentId");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the appointment's id") << "first" << true;
        QTest::newRow("its patient's id") << "patient" << true;
        QTest::newRow("an id of nothing") << "nothing" << false;
    }
    void statusReplyReplacesByAppointmentOrPatient()
    {
        QFETCH(QString, sentId);
        QFETCH(bool, replaced);
        await(hms->loadTodayAppointments());
        // This has to be a copy. The update below changes the notifier's own list, while the
        // expected result is built from the list as it was; the reference to its first entry also
        // stays valid for that reason.
        const std::vector<HmsAppointmentDto> before = hms->state().todayAppointments;
        // With two or more entries there is at least one that must come through unchanged.
        QVERIFY(before.size() >= 2);
        const HmsAppointmentDto& first = before[0];
        const QString id = sentId == "first" ? first.id : sentId == "patient" ? first.patientId : QStringLiteral("nobody");
        // The reply describes the first appointment in all three rows, even when "nobody" was
        // sent. Only the id passed to the call differs, so the last row shows that the id sent,
        // not the one in the reply, decides what is replaced.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/appointments/%1/status").arg(id), 200,
                                            appointmentJson(first.id, first.patientId, QStringLiteral("Cancelled")),
                                            {}, "application/json"));
        // Success means the server accepted the change; it is true even when no entry in the list
        // matches.
        QVERIFY(await(hms->updateAppointmentStatus(id, AppointmentStatus::cancelled)));

        QStringList expected = statuses(HmsState{.todayAppointments = before});
        if (replaced) {
            expected[0] = first.id + QStringLiteral(":Cancelled");
            QCOMPARE(hms->state().todayAppointments[0].tokenNumber, 9);
        }
        QCOMPARE(statuses(hms->state()), expected);
    }

    void failuresKeepOrLoseTheirPrefix_data()
    {
        // The operation picks the call to make, and the path must be the one that call requests,
        // or the fault would not be met.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stripped");
        QTest::newRow("patients") << "patients" << "/api/hms/opd/patients" << false;
        QTest::newRow("today's appointments") << "today" << "/api/hms/opd/appointments/today" << true;
        QTest::newRow("pending lab orders") << "lab" << "/api/hms/lab/orders/pending" << false;
        QTest::newRow("status change") << "status" << "/api/hms/opd/appointments/a1/status" << true;
    }
    void failuresKeepOrLoseTheirPrefix()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(bool, stripped);
        // A list whose element is no object, or a refused status: errors the hospital client raises.
        if (operation == "status")
            server.addFault(ServerFault::answer(path, 409, R"({"title":"Not now"})", {}, "application/json"));
        else
            server.addFault(ServerFault::answer(path, 200, "[1]", {}, "application/json"));
        if (operation == "patients")
            await(hms->loadPatients());
        else if (operation == "today")
            await(hms->loadTodayAppointments());
        else if (operation == "lab")
            await(hms->loadPendingLabOrders());
        else
            QVERIFY(!await(hms->updateAppointmentStatus(QStringLiteral("a1"), AppointmentStatus::checkedIn)));
        // Checked first because the next line dereferences the optional.
        QVERIFY(hms->state().error.has_value());
        // One comparison serves both outcomes: a stripped row must lack the prefix, the others
        // must still have it.
        QCOMPARE(hms->state().error->startsWith(QStringLiteral("Exception: ")), !stripped);
        QVERIFY(!hms->state().isLoading);
    }

    void aFailedLoadKeepsTheListUntilASuccessClearsTheError()
    {
        await(hms->loadPatients());
        const size_t loaded = hms->state().patients.size();
        QVERIFY(loaded > 0);
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/opd/patients"), 500, R"({"message":"Down"})", {}, "application/json"));
        await(hms->loadPatients());
        // The server's own message arrives bare here, although the same load keeps its prefix when
        // the list is malformed. The prefix depends on where the error arose, not only on the
        // operation.
        QCOMPARE(hms->state().error, std::optional(QStringLiteral("Down")));
        QCOMPARE(hms->state().patients.size(), loaded);
        // A different load is used on purpose: the error is shared by the whole state, so a
        // success of wards clears what patients left.
        await(hms->loadWards());
        QVERIFY(!hms->state().error);
        QVERIFY(!hms->state().wards.empty());
    }

    void bookingPutsTheAppointmentFirstOrChangesNothing()
    {
        await(hms->loadTodayAppointments());
        const size_t before = hms->state().todayAppointments.size();
        CreateAppointmentRequest req;
        req.patientId = QStringLiteral("pat-6");
        req.doctorId = QStringLiteral("doc-4"); // inactive: refused
        req.scheduledTime = QDateTime::currentDateTime();
        // A refusal comes back as an empty result, with the reason left in the state and the list
        // at its old length.
        QVERIFY(!await(hms->createAppointment(req)));
        QCOMPARE(hms->state().error, std::optional(QStringLiteral("The doctor is not active")));
        QCOMPARE(hms->state().todayAppointments.size(), before);

        // Only the doctor changes, so the earlier refusal can be put down to that field alone.
        req.doctorId = QStringLiteral("doc-3");
        const auto booked = await(hms->createAppointment(req));
        QVERIFY(booked);
        QVERIFY(!hms->state().error);
        QCOMPARE(hms->state().todayAppointments.size(), before + 1);
        // The new entry is matched by the id in the returned booking, which ties the return value
        // to the stored list.
        QCOMPARE(hms->state().todayAppointments.front().id, booked->id);
    }

    void aRefusedWardIsStoredAndReturned()
    {
        // The fault names POST because the same path also serves the ward list.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/wards"), 400, R"({"message":"Name taken"})", "POST", "application/json"));
        const Result<void> created = await(hms->createWard(QStringLiteral("ICU"), QStringLiteral("ICU")));
        QVERIFY(created.isFailure());
        // The failure is reported twice with the same prefixed text: in the returned result and in
        // the state. The state's copy stays until it is cleared.
        QCOMPARE(created.failure().message, QStringLiteral("Exception: Name taken"));
        QCOMPARE(hms->state().error, std::optional(QStringLiteral("Exception: Name taken")));
        QVERIFY(!hms->state().isLoading);
        hms->clearError();
        QVERIFY(!hms->state().error);

        const Result<void> added = await(hms->createWard(QStringLiteral("Maternity Block"), QStringLiteral("Maternity")));
        QVERIFY(added.isSuccess());
        // Looked up by name anywhere in the list, so the test does not depend on where a new ward
        // is placed. The test makes no load call itself; the wards must be current once creation
        // returns.
        QVERIFY(std::any_of(hms->state().wards.begin(), hms->state().wards.end(),
                            [](const WardDto& w) { return w.name == QStringLiteral("Maternity Block"); }));
    }
};

// No widgets are used, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestHmsNotifier)
#include "tst_hms_notifier.moc"
