// What the doctor desk sends: typed vital signs in the request (a word or a fraction in the heart rate
// leaves it out), a stored record back into the fields, the ticked tests' order, and the prescription's
// body with its doctor.

#include "features/hms/logic/doctor_desk_rules.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::hms;

Q_DECLARE_METATYPE(kelvora::hms::VitalsTexts)

class TestDoctorDeskRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vitalsRequestBody_data()
    {
        QTest::addColumn<VitalsTexts>("typed");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("all empty") << VitalsTexts{} << QByteArray(R"({"encounterId":"e1"})");
        QTest::newRow("blanks around numbers") << VitalsTexts{"120/80", " 72 ", " 98.6", "70.5 "}
                                               << QByteArray(R"({"encounterId":"e1","bloodPressure":"120/80","heartRate":72,"temperature":98.6,"weightKg":70.5})");
        QTest::newRow("fractional heart rate") << VitalsTexts{"", "72.5", "99", ""}
                                               << QByteArray(R"({"encounterId":"e1","temperature":99.0})");
        QTest::newRow("words and non-finite") << VitalsTexts{"high", "fast", "nan", "inf"}
                                              << QByteArray(R"({"encounterId":"e1","bloodPressure":"high"})");
    }

    void vitalsRequestBody()
    {
        QFETCH(VitalsTexts, typed);
        QFETCH(QByteArray, body);
        QCOMPARE(QByteArray::fromStdString(vitalsRequest(QStringLiteral("e1"), typed).toJson().dump()), body);
    }

    void storedVitalsFillTheFields()
    {
        VitalSignDto stored;
        stored.heartRate = 72;
        stored.temperature = 98.6;
        stored.weightKg = 70;
        const VitalsTexts texts = vitalsTexts(stored);
        QCOMPARE(texts, (VitalsTexts{QString(), "72", "98.6", "70.0"}));
        // Put back unchanged, the fields send what was stored.
        QCOMPARE(QByteArray::fromStdString(vitalsRequest(QStringLiteral("e"), texts).toJson().dump()),
                 QByteArray(R"({"encounterId":"e","heartRate":72,"temperature":98.6,"weightKg":70.0})"));
    }

    void ticksKeepTheirOrder()
    {
        const auto test = [](const char* id) {
            LabTestMasterDto t;
            t.id = QString::fromLatin1(id);
            return t;
        };
        std::vector<LabTestMasterDto> selection;
        tickTest(selection, test("A"), true);
        tickTest(selection, test("B"), true);
        tickTest(selection, test("C"), true);
        tickTest(selection, test("B"), false);
        tickTest(selection, test("B"), true);
        QCOMPARE(testIds(selection), (std::vector<QString>{"A", "C", "B"}));
        QVERIFY(isTicked(selection, QStringLiteral("C")));
        tickTest(selection, test("A"), false);
        QVERIFY(!isTicked(selection, QStringLiteral("A")));
    }

    void prescriptionBodyAndItsDoctor()
    {
        const std::vector<json> lines{json{{"drugName", "Paracetamol"}, {"extra", 1}}};
        QCOMPARE(QByteArray::fromStdString(prescriptionBody(QStringLiteral("e1"), std::nullopt, {}).dump()),
                 QByteArray(R"({"encounterId":"e1","doctorId":"DOC-001","patientId":"","items":[]})"));
        HmsEncounterDto encounter;
        encounter.patientId = QStringLiteral("pat-1");
        QCOMPARE(QByteArray::fromStdString(prescriptionBody(QStringLiteral("e1"), encounter, lines).dump()),
                 QByteArray(R"({"encounterId":"e1","doctorId":"DOC-001","patientId":"pat-1","items":[{"drugName":"Paracetamol","extra":1}]})"));
        ClinicalNoteDto first, last;
        first.doctorId = QStringLiteral("doc-1");
        last.doctorId = QStringLiteral("doc-2");
        encounter.notes = {first, last};
        QCOMPARE(QString::fromStdString(prescriptionBody(QStringLiteral("e1"), encounter, lines)["doctorId"].get<std::string>()),
                 QStringLiteral("doc-2"));
    }
};

QTEST_MAIN(TestDoctorDeskRules)
#include "tst_doctor_desk_rules.moc"
