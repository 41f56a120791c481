// Hospital records: each reading rule on the values that tell it apart, the records whose defaults and
// failures the screens rely on, and the request bodies byte for byte (key order, 100.0 kept a decimal).

#include "core/json_parse.h"
#include "features/hms/models/hms_billing_models.h"
#include "features/hms/models/hms_care_models.h"

#include <QTest>

using namespace kelvora;

namespace {

// Feeds short JSON texts to the field readers and record types, and compares the bytes that
// request types produce. The reading rules run through one function that picks a reader by name
// and folds its three outcomes, a value, no value or an exception, into a single string, so one
// table can cover them all. The later tests call the records directly and check defaults, nesting
// and the exception type. Only the value of a parse is used here, so the texts have to be valid
// JSON.
json parsed(const QByteArray& text) { return parseJson(text).value; }

// What a rule makes of member `v`: its value as text, "none" for no value, "fails" when it throws.
QString applyRule(const QString& rule, const json& o)
{
    // Takes an optional of whichever type a reader returns and picks the text form from that type
    // at compile time.
    const auto show = [](const auto& value) -> QString {
        // Tests whether there is a value, not what it is: a boolean that is present and false
        // still shows as "false", and a number 0 as "0".
        if (!value)
            return QStringLiteral("none");
        using V = std::decay_t<decltype(*value)>;
        // The branches must be if constexpr: with a plain if, every branch would have to compile
        // for every type, and a date cannot be returned as a QString.
        if constexpr (std::is_same_v<V, QString>)
            return *value;
        else if constexpr (std::is_same_v<V, QDateTime>)
            return value->toUTC().toString(Qt::ISODate);
        else if constexpr (std::is_same_v<V, bool>)
            return *value ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_same_v<V, HmsPatientDto>)
            return value->fullName;
        else if constexpr (std::is_same_v<V, LabTestMasterDto>)
            return value->id;
        else
            return QString::number(*value);
    };
    // The readers run inside the try, so what they throw becomes a result to compare. The kind of
    // exception is lost here; the record tests below check for JsonKindError themselves.
    try {
        if (rule == "text")
            return show(hms::text(o, "v"));
        if (rule == "string")
            return show(hms::string(o, "v"));
        if (rule == "required string")
            return hms::requiredString(o, "v");
        if (rule == "number")
            return show(hms::number(o, "v"));
        if (rule == "integer")
            return show(hms::integer(o, "v"));
        if (rule == "boolean")
            return show(hms::boolean(o, "v"));
        if (rule == "date")
            return show(hms::date(o, "v"));
        // This reader returns a plain date, so it is wrapped in an optional to suit the helper
        // above.
        if (rule == "required date")
            return show(std::optional(hms::requiredDate(o, "v")));
        if (rule == "lenient date")
            return show(hms::lenientDate(o, "v"));
        if (rule == "object")
            return show(hms::object<LabTestMasterDto>(o, "v"));
        if (rule == "lenient object")
            return show(hms::lenientObject<HmsPatientDto>(o, "v"));
        // A list is shown by its element count alone.
        if (rule == "list")
            return QString::number(hms::list<LabTestMasterDto>(o, "v").size());
    } catch (const std::exception&) {
        return QStringLiteral("fails");
    }
    // No row expects this text, so a misspelt rule name fails its row.
    return QStringLiteral("no such rule");
}

} // namespace

class TestHmsModels : public QObject {
    Q_OBJECT

private slots:
    void readingRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text of a whole number") << "text" << QByteArray(R"({"v":42})") << "42";
        // The decimal point survives: 72.0 must not become "72", as it would if it went through a
        // number format.
        QTest::newRow("text of a decimal keeps it") << "text" << QByteArray(R"({"v":72.0})") << "72.0";
        QTest::newRow("text of a boolean") << "text" << QByteArray(R"({"v":true})") << "true";
        QTest::newRow("text of null") << "text" << QByteArray(R"({"v":null})") << "none";
        // The same 42 that "text" turns into a string is an error for "string"; the two rules
        // differ in just this kind of input.
        QTest::newRow("string refuses a number") << "string" << QByteArray(R"({"v":42})") << "fails";
        QTest::newRow("string absent") << "string" << QByteArray(R"({})") << "none";
        QTest::newRow("required string null") << "required string" << QByteArray(R"({"v":null})") << "fails";
        QTest::newRow("number of an integer") << "number" << QByteArray(R"({"v":7})") << "7";
        QTest::newRow("number refuses text") << "number" << QByteArray(R"({"v":"7"})") << "fails";
        QTest::newRow("integer") << "integer" << QByteArray(R"({"v":72})") << "72";
        // The way the number is written decides, not its value: 72.0 is whole, yet it is refused.
        QTest::newRow("integer refuses a decimal") << "integer" << QByteArray(R"({"v":72.0})") << "fails";
        QTest::newRow("boolean refuses 1") << "boolean" << QByteArray(R"({"v":1})") << "fails";
        QTest::newRow("date with Z is UTC") << "date" << QByteArray(R"({"v":"2025-01-15T10:30:00Z"})") << "2025-01-15T10:30:00Z";
        // 16:00 less the offset of 5:30 is 10:30 UTC.
        QTest::newRow("date with an offset") << "date" << QByteArray(R"({"v":"2025-01-15T16:00:00+05:30"})") << "2025-01-15T10:30:00Z";
        // The expected text has no fraction because Qt::ISODate leaves it out; the row shows that
        // seven digits are accepted, not how many are kept.
        QTest::newRow("date with seven decimals") << "date" << QByteArray(R"({"v":"2025-01-15T10:30:05.1234567Z"})") << "2025-01-15T10:30:05Z";
        // A negative offset is added back: 05:30 plus 5:00 is 10:30 UTC.
        QTest::newRow("date behind UTC") << "date" << QByteArray(R"({"v":"2025-01-15T05:30:00-05:00"})") << "2025-01-15T10:30:00Z";
        // A day the month lacks is an error and is not rolled over into March.
        QTest::newRow("date refuses 30 February") << "date" << QByteArray(R"({"v":"2025-02-30"})") << "fails";
        QTest::newRow("date refuses no date") << "date" << QByteArray(R"({"v":"15/01/2025"})") << "fails";
        QTest::newRow("date refuses a number") << "date" << QByteArray(R"({"v":20250115})") << "fails";
        QTest::newRow("required date absent") << "required date" << QByteArray(R"({})") << "fails";
        QTest::newRow("lenient date of no date") << "lenient date" << QByteArray(R"({"v":"soon"})") << "none";
        QTest::newRow("object of a text fails") << "object" << QByteArray(R"({"v":"x"})") << "fails";
        // The value is an object, but it has no id, and the record's own failure passes through
        // the rule.
        QTest::newRow("object whose record fails") << "object" << QByteArray(R"({"v":{"testName":"CBC"}})") << "fails";
        QTest::newRow("lenient object of a list") << "lenient object" << QByteArray(R"({"v":[1]})") << "none";
        QTest::newRow("lenient object read") << "lenient object" << QByteArray(R"({"v":{"firstName":"Asha"}})") << "Asha";
        QTest::newRow("list of null is empty") << "list" << QByteArray(R"({"v":null})") << "0";
        // One bad element fails the whole list, unlike the beds of a ward, where it is dropped.
        QTest::newRow("list with a bad element fails") << "list" << QByteArray(R"({"v":[{"id":"a"},{"id":5}]})") << "fails";
        QTest::newRow("list of an object fails") << "list" << QByteArray(R"({"v":{"id":"a"}})") << "fails";
    }
    void readingRules()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, object);
        QFETCH(QString, expected);
        QCOMPARE(applyRule(rule, parsed(object)), expected);
    }

    void dateWithoutZoneIsLocal()
    {
        const QDateTime d = *hms::date(parsed(R"({"v":"1990-05-04"})"), "v");
        QCOMPARE(d, QDateTime(QDate(1990, 5, 4), QTime(0, 0)));
        // Comparing two QDateTime values compares moments, so on a machine running in UTC a UTC
        // result would pass the line above; the time spec has to be checked as well.
        QCOMPARE(d.timeSpec(), Qt::LocalTime);
        const QDateTime t = *hms::date(parsed(R"({"v":"2025-01-15T10:30:00.250"})"), "v");
        QCOMPARE(t, QDateTime(QDate(2025, 1, 15), QTime(10, 30, 0, 250)));
        QCOMPARE(t.timeSpec(), Qt::LocalTime);
    }

    void patientNamesAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("fullName");
        // A full name that is given wins over the parts.
        QTest::newRow("given") << QByteArray(R"({"fullName":"Asha Rao","firstName":"X"})") << "Asha Rao";
        QTest::newRow("both parts") << QByteArray(R"({"firstName":"Asha","lastName":"Rao"})") << "Asha Rao";
        // The missing last name must leave no trailing blank.
        QTest::newRow("first name only") << QByteArray(R"({"firstName":"Asha"})") << "Asha";
        QTest::newRow("no names") << QByteArray(R"({"fullName":null})") << "";
    }
    void patientNamesAndDefaults()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, fullName);
        const HmsPatientDto p = HmsPatientDto::fromJson(parsed(object));
        QCOMPARE(p.fullName, fullName);
        // No row gives a gender or a birth date, so each one also checks these two defaults, the
        // date being local midnight.
        QCOMPARE(p.gender, QStringLiteral("Male"));
        QCOMPARE(p.dateOfBirth, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    }

    void numericIdsReadOnlyWhereTheRuleIsText()
    {
        QCOMPARE(HmsPatientDto::fromJson(parsed(R"({"id":42})")).id, QStringLiteral("42"));
        QCOMPARE(HmsDoctorDto::fromJson(parsed(R"({"id":42})")).id, QStringLiteral("42"));
        // The department reads its id by the stricter rule, so a number throws instead of becoming
        // "42".
        QVERIFY_THROWS_EXCEPTION(JsonKindError, HmsDepartmentDto::fromJson(parsed(R"({"id":42})")));
    }

    void appointmentTokensStatusAndNesting()
    {
        // The token 7.9 is cut to 7, not rounded to 8. The patient is a text where an object
        // belongs, which leaves the appointment without a patient instead of failing it.
        const HmsAppointmentDto a = HmsAppointmentDto::fromJson(parsed(R"({"id":"a1","tokenNumber":7.9,"patient":"x"})"));
        QCOMPARE(a.tokenNumber, 7);
        QCOMPARE(a.status, AppointmentStatus::scheduled);
        QVERIFY(!a.patient);
        // Even an empty object makes an appointment, with token 0.
        QCOMPARE(HmsAppointmentDto::fromJson(parsed(R"({})")).tokenNumber, 0);
        QVERIFY_THROWS_EXCEPTION(JsonKindError, HmsAppointmentDto::fromJson(parsed(R"({"tokenNumber":"7"})")));
    }

    void vitalsAndEncounters()
    {
        const QByteArray vitals = R"({"id":"v","encounterId":"e","recordedAt":"2025-01-15T10:30:00Z","heartRate":%1})";
        // The template is copied first because replace() changes the array it is called on, and
        // the next line needs the %1 again.
        QCOMPARE(VitalSignDto::fromJson(parsed(QByteArray(vitals).replace("%1", "72"))).heartRate, 72);
        QVERIFY_THROWS_EXCEPTION(JsonKindError, VitalSignDto::fromJson(parsed(QByteArray(vitals).replace("%1", "72.0"))));

        const HmsEncounterDto e = HmsEncounterDto::fromJson(parsed(R"({"id":"e","patientId":"p","startTime":"2025-01-15T10:30:00Z","vitals":null})"));
        QVERIFY(e.vitals.empty());
        // The start time is required, so leaving it out throws.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, HmsEncounterDto::fromJson(parsed(R"({"id":"e","patientId":"p"})")));
    }

    void pascalWardDropsTheBedItCannotRead()
    {
        // Four entries, each a different case: a full bed with capitalised keys, one whose rent is
        // a text, one that is no object, and one in lowerCamelCase with a null rent. The second
        // and third are dropped, so two remain and b3 moves up to index 1.
        const WardDto w = WardDto::fromJson(parsed(R"({"Id":"w1","Name":"ICU","Beds":[
            {"Id":"b1","BedNumber":"1","DailyRent":800,"Status":"Occupied","AdmittedDate":"2025-01-01"},
            {"Id":"b2","BedNumber":"2","DailyRent":"800"},
            "not a bed",
            {"id":"b3","bedNumber":"3","dailyRent":null}]})"));
        QCOMPARE(w.id, QStringLiteral("w1"));
        QCOMPARE(w.name, QStringLiteral("ICU"));
        QCOMPARE(w.type, QStringLiteral("General"));
        QCOMPARE(int(w.beds.size()), 2);
        QCOMPARE(w.beds[0].bedNumber, QStringLiteral("1"));
        QCOMPARE(w.beds[0].dailyRent, 800.0);
        QCOMPARE(w.beds[0].status, QStringLiteral("Occupied"));
        QVERIFY(!w.beds[0].admittedDate); // only the lowerCamelCase key is read
        QCOMPARE(w.beds[1].id, QStringLiteral("b3"));
        // A null rent reads as 0, while the rent given as text cost b2 its place.
        QCOMPARE(w.beds[1].dailyRent, 0.0);
        QCOMPARE(w.beds[1].status, QStringLiteral("Available"));
        // Beds given as an object instead of a list make an empty ward, not a failure.
        QVERIFY(WardDto::fromJson(parsed(R"({"beds":{"id":"b1"}})")).beds.empty());
    }

    void billingRecordsRequireWhatTheyMust()
    {
        const PatientInvoiceDto i = PatientInvoiceDto::fromJson(parsed(R"({"id":"i","patientId":"p","createdAt":"2025-01-15T10:30:00Z"})"));
        QCOMPARE(i.status, QStringLiteral("Pending"));
        QVERIFY(i.lines.empty());
        QVERIFY_THROWS_EXCEPTION(JsonKindError, PatientInvoiceDto::fromJson(parsed(R"({"id":"i","patientId":"p"})")));
        QVERIFY(InsuranceCompanyDto::fromJson(parsed(R"({"id":"c","name":"N","code":"C"})")).isActive);
        QVERIFY_THROWS_EXCEPTION(JsonKindError, InsuranceCompanyDto::fromJson(parsed(R"({"id":"c","name":"N"})")));
        // The other members given here are filled in; the null encounterId is what must make the
        // order fail.
        QVERIFY_THROWS_EXCEPTION(JsonKindError, LabOrderDto::fromJson(parsed(R"({"id":"o","patientId":"p","encounterId":null,"orderingDoctorId":"d","orderedAt":"2025-01-15"})")));
    }

    void requestBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");

        CreatePatientRequest patient;
        patient.firstName = QStringLiteral("Asha");
        patient.lastName = QStringLiteral("Rao");
        // Built in UTC, so the expected text is the same in every zone.
        patient.dateOfBirth = QDateTime(QDate(1990, 5, 4), QTime(0, 0), Qt::UTC);
        patient.phoneNumber = QStringLiteral("98450");
        patient.emergencyContactName = QStringLiteral("Ravi");
        // The body is dumped as the row is added, so the changes made to the same request further
        // down do not reach this row. Members left unset are omitted, not sent as null.
        QTest::newRow("patient without e-mail and blood group") << QByteArray::fromStdString(patient.toJson().dump())
            << QByteArray(R"({"firstName":"Asha","lastName":"Rao","dateOfBirth":"1990-05-04T00:00:00.000Z","gender":"Male","phoneNumber":"98450","emergencyContactName":"Ravi"})");
        patient.bloodGroup = QStringLiteral("O+");
        patient.email = QStringLiteral("a@b.in");
        // Blood group and e-mail appear in their fixed places, on either side of the phone number,
        // though they were set last.
        QTest::newRow("patient with both") << QByteArray::fromStdString(patient.toJson().dump())
            << QByteArray(R"({"firstName":"Asha","lastName":"Rao","dateOfBirth":"1990-05-04T00:00:00.000Z","gender":"Male","bloodGroup":"O+","phoneNumber":"98450","email":"a@b.in","emergencyContactName":"Ravi"})");

        GenerateInvoiceRequest invoice;
        invoice.patientId = QStringLiteral("p1");
        invoice.totalAmount = 1250.5;
        // Members left unset are sent here with their defaults, unlike the optional ones of a
        // patient or of vitals.
        QTest::newRow("invoice") << QByteArray::fromStdString(invoice.toJson().dump())
            << QByteArray(R"({"encounterId":"00000000-0000-0000-0000-000000000000","patientId":"p1","totalAmount":1250.5,"coverageLimit":0.0,"coPayPercentage":100.0})");

        CreateVitalsRequest vitals;
        vitals.encounterId = QStringLiteral("e1");
        QTest::newRow("vitals with only the encounter") << QByteArray::fromStdString(vitals.toJson().dump()) << QByteArray(R"({"encounterId":"e1"})");

        CreateAppointmentRequest appointment;
        appointment.patientId = QStringLiteral("p");
        appointment.doctorId = QStringLiteral("d");
        appointment.scheduledTime = QDateTime(QDate(2025, 1, 15), QTime(5, 0), Qt::UTC);
        QTest::newRow("appointment without a reason") << QByteArray::fromStdString(appointment.toJson().dump())
            << QByteArray(R"({"patientId":"p","doctorId":"d","scheduledTime":"2025-01-15T05:00:00.000Z"})");
    }
    void requestBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        // Compares bytes, so a body that means the same JSON but orders its keys differently
        // fails.
        QCOMPARE(body, expected);
    }
};

// Runs on a core application without a GUI, so this test needs no display.
QTEST_GUILESS_MAIN(TestHmsModels)
#include "tst_hms_models.moc"
