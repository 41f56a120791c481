// The wards, beds, admissions and lab catalogue of the stand-in server, through the hospital client: a
// stay from admission to a bed made ready again, the refusals the bed screens rely on (a taken bed, an
// occupied bed or ward deleted), a ward deleted with its beds, and panels answered with their tests.

#include "features/hms/services/hms_service.h"
#include "support/await.h"
#include "support/signed_in_api.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Gives the empty string on success, so a `contains` check on the result fails both when the
// refusal has other words and when the call went through. In `QVERIFY2` it supplies the text
// printed for a failed call.
template <class T>
QString messageOf(const Result<T>& result)
{
    return result.isFailure() ? result.failure().message : QString();
}

} // namespace

// One server and one signed-in client serve all the slots, and what a slot changes stays for the
// next. Qt Test runs them in the order declared, so the count of four demo wards comes before the
// slot that creates a ward, and that slot removes its ward again.
class TestWardRoutes : public QObject {
    Q_OBJECT

    TestServer server;
    // Members are destroyed in reverse order: the service goes before the client whose api it was
    // built on, and both go before the server.
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<HmsService> hms;

    // A failed load reads as no wards. A test that needs a bed therefore has to check that it got
    // one, as the stay does with `free.size() >= 2`.
    std::vector<WardDto> wards()
    {
        auto loaded = await(hms->getWards());
        return loaded.isSuccess() ? loaded.data() : std::vector<WardDto>{};
    }

    // Loads the wards anew on each call, so the bed returned is a copy of what the server holds
    // after the last action, and nullopt means that no ward lists it.
    std::optional<BedDto> bed(const QString& id)
    {
        for (const WardDto& w : wards())
            for (const BedDto& b : w.beds)
                if (b.id == id)
                    return b;
        return std::nullopt;
    }

    // The ids of available beds, in ward order.
    QStringList availableBeds()
    {
        // The status is lowered before the comparison, so "Available" and "available" both count.
        QStringList ids;
        for (const WardDto& w : wards())
            for (const BedDto& b : w.beds)
                if (b.status.toLower() == QLatin1String("available"))
                    ids << b.id;
        return ids;
    }

private slots:
    void initTestCase()
    {
        // The server has to run before a client signs in to it, and the service needs that
        // client's api. If this fails, Qt Test skips the test functions, so they use both pointers
        // unchecked.
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server, TestServer::kHospitalAdminEmail);
        hms = std::make_unique<HmsService>(*client->api);
    }

    void demoWardsHoldPatients()
    {
        const std::vector<WardDto> all = wards();
        QCOMPARE(int(all.size()), 4);
        QStringList types;
        int occupied = 0;
        for (const WardDto& w : all) {
            types << w.type;
            for (const BedDto& b : w.beds)
                if (b.status == QLatin1String("Occupied")) {
                    ++occupied;
                    QVERIFY(b.patientName && !b.patientName->isEmpty());
                    QVERIFY(b.admissionId && b.admittedDate && b.doctorName);
                }
        }
        // Compared as a list, so the order in which the wards arrive counts as well as their
        // types.
        QCOMPARE(types, (QStringList{"General", "ICU", "VIP", "Pediatric"}));
        QVERIFY(occupied >= 2);
    }

    void aStayFromAdmissionToAReadyBed()
    {
        // Both beds are picked before anything is admitted. After the admission the first would no
        // longer be listed and the indexes would point to other beds.
        const QStringList free = availableBeds();
        QVERIFY(free.size() >= 2);
        const QString first = free[0];
        const QString second = free[1];

        const auto admitted = await(hms->admitPatient({QStringLiteral("pat-3"), first, QStringLiteral("doc-1")}));
        QVERIFY2(admitted.isSuccess(), qPrintable(messageOf(admitted)));
        // Success alone does not prove an admission was read: the data is itself an optional, as
        // `aMoveIsDoneByItsStatus` shows, so it is checked before its id is taken.
        QVERIFY(admitted.data() && admitted.data()->patient && admitted.data()->currentBed && admitted.data()->attendingDoctor);
        const QString admission = admitted.data()->id;
        // The bed is read back through the ward list, not taken from the admit answer, so this
        // checks what the bed screens would show.
        std::optional<BedDto> now = bed(first);
        QCOMPARE(now->status, QStringLiteral("Occupied"));
        QCOMPARE(now->patientName.value_or(QString()), QStringLiteral("Farhan Qureshi"));
        QCOMPARE(now->doctorName.value_or(QString()), QStringLiteral("Priya Sharma"));
        QCOMPARE(now->admissionId.value_or(QString()), admission);
        QVERIFY(now->admittedDate.has_value());

        // A taken bed is refused, with the server's message.
        const auto twice = await(hms->admitPatient({QStringLiteral("pat-6"), first, QStringLiteral("doc-1")}));
        QVERIFY(messageOf(twice).contains(QStringLiteral("is not available")));
        QVERIFY(messageOf(await(hms->deleteBed(first))).contains(QStringLiteral("occupied and cannot be deleted")));
        QVERIFY(bed(first).has_value());

        const auto moved = await(hms->transferPatient({admission, second}));
        QVERIFY2(moved.isSuccess(), qPrintable(messageOf(moved)));
        // The bed left behind goes to "Cleaning", not straight to "Available", and loses its
        // patient at once.
        QCOMPARE(bed(first)->status, QStringLiteral("Cleaning"));
        QVERIFY(!bed(first)->patientName.has_value());
        QCOMPARE(bed(second)->patientName.value_or(QString()), QStringLiteral("Farhan Qureshi"));
        // Never into a bed being cleaned.
        QVERIFY(messageOf(await(hms->transferPatient({admission, first}))).contains(QStringLiteral("is not available")));

        const auto out = await(hms->dischargePatient({admission}));
        QVERIFY2(out.isSuccess(), qPrintable(messageOf(out)));
        QCOMPARE(out.data()->status.value_or(QString()), QStringLiteral("Discharged"));
        QCOMPARE(bed(second)->status, QStringLiteral("Cleaning"));
        QVERIFY(messageOf(await(hms->dischargePatient({admission}))).contains(QStringLiteral("already been discharged")));

        const BedDto cleaned = *bed(second);
        // The call passes no status, just the id, number and rent. The bed must read "Available"
        // afterwards and keep the rent it was sent with.
        QVERIFY(await(hms->updateBedStatus(cleaned.id, cleaned.bedNumber, cleaned.dailyRent)).isSuccess());
        QCOMPARE(bed(second)->status, QStringLiteral("Available"));
        QCOMPARE(bed(second)->dailyRent, cleaned.dailyRent);
    }

    // The server made the change when it answers 2xx, whatever the body; a refusal keeps its message.
    void aMoveIsDoneByItsStatus()
    {
        // The body has an id but none of the nested patient, bed or doctor. The call still
        // succeeds, and its data is an empty optional.
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/adt/admit"), 201, R"({"id":"a-1","patientId":"p"})", "POST",
                                            "application/json"));
        const auto odd = await(hms->admitPatient({QStringLiteral("p"), QStringLiteral("b"), QStringLiteral("d")}));
        QVERIFY2(odd.isSuccess(), qPrintable(messageOf(odd)));
        QVERIFY(!odd.data().has_value());
        server.resetControls();
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/adt/discharge"), 200, "", "POST"));
        QVERIFY(await(hms->dischargePatient({QStringLiteral("a-1")})).isSuccess());
        server.resetControls();
        server.addFault(ServerFault::answer(QStringLiteral("/api/hms/adt/transfer"), 409, R"({"message":"Bed taken"})", "POST",
                                            "application/json"));
        // Compared whole, which fixes the "Exception: " put before the server's own message.
        QCOMPARE(messageOf(await(hms->transferPatient({QStringLiteral("a-1"), QStringLiteral("b")}))),
                 QStringLiteral("Exception: Bed taken"));
        // Without this last reset the made-up answers could reach the next slot, which admits and
        // discharges on the same paths.
        server.resetControls();
    }

    void wardsGoOnlyWhenAllTheirBedsAreFree()
    {
        const auto created = await(hms->createWard(QStringLiteral("Annexe"), QStringLiteral("Maternity")));
        QVERIFY2(created.isSuccess(), qPrintable(messageOf(created)));
        const QString wardId = created.data().id;
        const auto a = await(hms->addBed(wardId, QStringLiteral(" MAT-01 "), 1500.75));
        // A rent of 0 is the lowest accepted; the -5 below is refused.
        const auto b = await(hms->addBed(wardId, QStringLiteral("MAT-02"), 0));
        QVERIFY(a.isSuccess() && b.isSuccess());
        QCOMPARE(a.data().bedNumber, QStringLiteral("MAT-01"));
        QCOMPARE(a.data().dailyRent, 1500.75);
        QVERIFY(messageOf(await(hms->addBed(wardId, QStringLiteral("MAT-03"), -5))).contains(QStringLiteral("0 or more")));

        // Only the second bed is taken. One busy bed is enough to refuse the whole ward, though
        // the first is free.
        const auto admitted = await(hms->admitPatient({QStringLiteral("pat-6"), b.data().id, QStringLiteral("doc-3")}));
        QVERIFY(admitted.isSuccess());
        QCOMPARE(messageOf(await(hms->deleteWard(wardId))),
                 QStringLiteral("Exception: Ward has occupied or active beds. Discharge or transfer patients first."));
        QVERIFY(await(hms->dischargePatient({admitted.data()->id})).isSuccess());
        // Cleaning is not free either.
        QVERIFY(await(hms->deleteWard(wardId)).isFailure());
        // A bed being cleaned can be deleted by itself while its ward cannot. Removing it leaves
        // the free bed alone, and the ward then goes and takes that bed with it.
        QVERIFY(await(hms->deleteBed(b.data().id)).isSuccess());

        QVERIFY(await(hms->deleteWard(wardId)).isSuccess());
        QVERIFY(!bed(a.data().id).has_value());
        for (const WardDto& w : wards())
            QVERIFY(w.id != wardId);
    }

    void catalogueAndPanels()
    {
        const auto all = await(hms->getLabTests());
        QCOMPARE(int(all.data()["data"].size()), 30);
        // The text and the category must both match: the same text finds 9 tests under one
        // category and none under another.
        const auto byCode = await(hms->getLabTests(QStringLiteral("bio-0"), QStringLiteral("Biochemistry")));
        QCOMPARE(int(byCode.data()["data"].size()), 9);
        QCOMPARE(int(await(hms->getLabTests(QStringLiteral("bio-0"), QStringLiteral("Serology"))).data()["data"].size()), 0);

        const auto panels = await(hms->getLabPanels());
        QCOMPARE(int(panels.data().size()), 3);
        QCOMPARE(panels.data()[0].panelCode, QStringLiteral("LFT-01"));
        QCOMPARE(int(panels.data()[0].tests.size()), 3);

        const json tests = all.data()["data"];
        const QString first = readString(tests[0], "id");
        const QString second = readString(tests[1], "id");
        json body = json::object();
        body["panelCode"] = "FEV-01";
        body["panelName"] = "Fever Profile";
        body["price"] = 400.0;
        // Sent in the reverse of catalogue order, so finding `second` at the front later proves
        // that the panel keeps the order it was given.
        body["testIds"] = json::array({ss(second), ss(first)});
        QVERIFY(await(hms->createLabPanel(body)).isSuccess());
        std::optional<LabPanelDto> made;
        const auto withNew = await(hms->getLabPanels());
        for (const LabPanelDto& p : withNew.data())
            if (p.panelCode == QLatin1String("FEV-01"))
                made = p;
        QVERIFY(made);
        QCOMPARE(int(made->tests.size()), 2);
        QCOMPARE(made->tests[0].id, second);

        // A deleted test leaves the panels it was in.
        QVERIFY(await(hms->deleteLabTest(second)).isSuccess());
        // The panel held two tests, so one must remain. The catalogue is a test short from here
        // on, which is why its count of 30 is taken at the start of the slot.
        const auto afterDelete = await(hms->getLabPanels());
        for (const LabPanelDto& p : afterDelete.data())
            if (p.id == made->id)
                QCOMPARE(int(p.tests.size()), 1);

        QVERIFY(messageOf(await(hms->updateLabPanel(made->id, json{{"panelName", ""}}))).contains(QStringLiteral("required")));
        QVERIFY(await(hms->deleteLabPanel(made->id)).isSuccess());
        QCOMPARE(int(await(hms->getLabPanels()).data().size()), 3);
    }
};

// Runs on a QCoreApplication, since nothing here needs a screen. The moc include below is needed
// because the `Q_OBJECT` class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestWardRoutes)
#include "tst_ward_routes.moc"
