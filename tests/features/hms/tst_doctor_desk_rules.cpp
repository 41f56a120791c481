// What the doctor desk sends: typed vital signs in the request (a word or a fraction in the heart rate
// leaves it out), which typed vital signs are refused before anything is sent (numbers that cannot be
// read; no range, no form of blood pressure), a stored record back
// into the fields, the ticked tests' order, and the prescription's body with its doctor.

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
                 QByteArray(R"({"encounterId":"e1","doctorId":"","patientId":"","items":[]})"));
        HmsEncounterDto encounter;
        encounter.patientId = QStringLiteral("pat-1");
        encounter.doctorId = QStringLiteral("doc-3");
        QCOMPARE(QByteArray::fromStdString(prescriptionBody(QStringLiteral("e1"), encounter, lines).dump()),
                 QByteArray(R"({"encounterId":"e1","doctorId":"doc-3","patientId":"pat-1","items":[{"drugName":"Paracetamol","extra":1}]})"));
        // The encounter's doctor comes before the notes'; without one, the last note's.
        ClinicalNoteDto first, last;
        first.doctorId = QStringLiteral("doc-1");
        last.doctorId = QStringLiteral("doc-2");
        encounter.notes = {first, last};
        QCOMPARE(deskDoctorId(encounter), QStringLiteral("doc-3"));
        encounter.doctorId = QString();
        QCOMPARE(QString::fromStdString(prescriptionBody(QStringLiteral("e1"), encounter, lines)["doctorId"].get<std::string>()),
                 QStringLiteral("doc-2"));
        QCOMPARE(noteRequest(QStringLiteral("e1"), deskDoctorId(encounter), {}).doctorId, QStringLiteral("doc-2"));
    }

    void unreadableVitalsAreRefused_data()
    {
        QTest::addColumn<VitalsTexts>("typed");
        QTest::addColumn<int>("field"); // -1: saved
        QTest::newRow("all empty") << VitalsTexts{} << -1;
        QTest::newRow("readable, blanks around") << VitalsTexts{" 120 / 80 ", " 72 ", "98.6", " 70.5"} << -1;
        // No form of blood pressure and no range is checked: what reads as a number is a reading.
        QTest::newRow("pressure in words") << VitalsTexts{"abc", "72", "", ""} << -1;
        QTest::newRow("pressure upside down") << VitalsTexts{"80/120", "", "", ""} << -1;
        QTest::newRow("heart rate 500") << VitalsTexts{"", "500", "", ""} << -1;
        QTest::newRow("temperature far below") << VitalsTexts{"", "", "-40", ""} << -1;
        QTest::newRow("weight zero") << VitalsTexts{"", "", "", "0"} << -1;
        QTest::newRow("heart rate in words") << VitalsTexts{"", "seventy-two", "", ""} << 1;
        QTest::newRow("heart rate fraction") << VitalsTexts{"", "72.5", "", ""} << 1;
        QTest::newRow("temperature not finite") << VitalsTexts{"", "", "inf", ""} << 2;
        QTest::newRow("temperature in words") << VitalsTexts{"", "", "warm", ""} << 2;
        QTest::newRow("weight in words") << VitalsTexts{"", "", "", "heavy"} << 3;
        QTest::newRow("first bad field named") << VitalsTexts{"120/80", "fast", "x", ""} << 1;
    }

    // Each refusal names what its field takes.
    void unreadableVitalsAreRefused()
    {
        QFETCH(VitalsTexts, typed);
        QFETCH(int, field);
        const std::optional<VitalsProblem> problem = vitalsProblem(typed);
        QCOMPARE(problem ? problem->field : -1, field);
        if (!problem)
            return;
        const QStringList rules[4] = {{}, {"whole number"}, {"number", "°F"}, {"number", "kg"}};
        for (const QString& part : rules[problem->field])
            QVERIFY2(problem->message.contains(part), qPrintable(problem->message + QStringLiteral(" lacks ") + part));
    }

    // What passes is sent: blood pressure as typed, the numbers as read, whatever their size.
    void readableVitalsAreSentAsRead()
    {
        const CreateVitalsRequest sent = vitalsRequest(QStringLiteral("e1"), VitalsTexts{"abc", " 500 ", "-40", "0"});
        QCOMPARE(sent.bloodPressure, std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(sent.heartRate, std::optional<qint64>(500));
        QCOMPARE(sent.temperature, std::optional<double>(-40));
        QCOMPARE(sent.weightKg, std::optional<double>(0));
    }
};

QTEST_MAIN(TestDoctorDeskRules)
#include "tst_doctor_desk_rules.moc"
