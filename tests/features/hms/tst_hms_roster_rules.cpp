// The rules of the doctor roster and the department list: the roster's search, filters, figures and
// initials; the department chosen in the doctor form (the unassigned entry clears both the id and the
// name; a general specialty follows the department); the specialties offered as typed; the bodies the
// two forms send; the department list's head-of-department test, filters and figures.

#include "features/hms/logic/department_rules.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/logic/roster_rules.h"

#include <QTest>

#include <ctime>

using namespace kelvora;

namespace {

HmsDoctorDto doctor(QString id, QString first, QString last, QString specialty, std::optional<QString> departmentId = {},
                    std::optional<QString> departmentName = {}, std::optional<QString> code = {},
                    std::optional<QString> licence = {}, bool active = true)
{
    HmsDoctorDto d;
    d.id = std::move(id);
    d.firstName = std::move(first);
    d.lastName = std::move(last);
    d.fullName = (d.firstName + QLatin1Char(' ') + d.lastName).trimmed();
    d.specialty = std::move(specialty);
    d.departmentId = std::move(departmentId);
    d.departmentName = std::move(departmentName);
    d.departmentCode = std::move(code);
    d.licenseNumber = std::move(licence);
    d.isActive = active;
    return d;
}

HmsDepartmentDto department(QString id, QString name, QString code, std::optional<QString> head = {}, bool active = true,
                            std::optional<QString> headName = {}, std::optional<QString> headSpecialty = {})
{
    HmsDepartmentDto d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.code = std::move(code);
    d.headDoctorId = std::move(head);
    d.isActive = active;
    d.headDoctorName = std::move(headName);
    d.headDoctorSpecialty = std::move(headSpecialty);
    return d;
}

const std::vector<HmsDoctorDto>& roster()
{
    static const std::vector<HmsDoctorDto> list{
        doctor("d1", "Priya", "Sharma", "Cardiology & Vascular Sciences", "dep-card", "Heart Unit", "HRT-01", "KMC-1"),
        doctor("d2", "Ravi", "Kumar", "General Medicine", "dep-gen", "General Medicine", "CARE-01", "KMC-2", false),
        doctor("d3", "Asha", "", "Pediatrics & Neonatology", {}, {}, {}, "kmc-car-9"),
        doctor("d4", "", "Bose", "Emergency Medicine"),
    };
    return list;
}

} // namespace

class TestHmsRosterRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Days are shown on the local clock; these tests run in India's zone.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void doctorFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QList<int>>("shown");
        // "car" finds the specialty, a department code and a licence, in any letter case.
        QTest::newRow("car via specialty, code, licence") << " CaR " << "All" << "All" << QList<int>{0, 1, 2};
        QTest::newRow("department name") << "heart" << "All" << "All" << QList<int>{0};
        QTest::newRow("active only") << "" << "Active" << "All" << QList<int>{0, 2, 3};
        QTest::newRow("inactive only") << "" << "Inactive" << "All" << QList<int>{1};
        QTest::newRow("by department id") << "" << "All" << "dep-card" << QList<int>{0};
        QTest::newRow("by specialty") << "" << "All" << "Emergency Medicine" << QList<int>{3};
        // A doctor without a department never passes a department's id.
        QTest::newRow("no department, id filter") << "asha" << "All" << "dep-gen" << QList<int>{};
        QTest::newRow("nothing") << "zzz" << "All" << "All" << QList<int>{};
    }
    void doctorFilter()
    {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QString, department);
        QFETCH(QList<int>, shown);
        const std::vector<int> got = hms::filterDoctors(roster(), query, status, department);
        QCOMPARE(QList<int>(got.begin(), got.end()), shown);
    }

    void initialsAndFigures()
    {
        QCOMPARE(hms::doctorInitials(roster()[0]), QStringLiteral("PS"));
        QCOMPARE(hms::doctorInitials(roster()[2]), QStringLiteral("A"));
        QCOMPARE(hms::doctorInitials(roster()[3]), QStringLiteral("DR"));
        QCOMPARE(hms::doctorInitials(doctor("x", "émile", "zola", "")), QStringLiteral("ÉZ"));

        const std::vector<HmsDepartmentDto> departments{department("a", "A", "A-01"), department("b", "B", "B-01", {}, false)};
        hms::StaffFigures f = hms::staffFigures(roster(), departments);
        QCOMPARE(f.total, 4);
        QCOMPARE(f.active, 3);
        QCOMPARE(f.inactive, 1);
        QCOMPARE(f.departments, 2); // inactive departments count too
        // Without departments: the distinct specialties.
        QCOMPARE(hms::staffFigures(roster(), {}).departments, 4);
        f = hms::staffFigures({}, {});
        QCOMPARE(f.total + f.active + f.inactive + f.departments, 0);
    }

    // The unassigned entry clears both fields (the name last held was sent with a null id); a chosen
    // department names itself and takes over a general or empty specialty only.
    void pickingADepartment_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: the unassigned entry
        QTest::addColumn<QString>("specialty");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("newSpecialty");
        QTest::newRow("unassigned") << "" << "Cardiology & Vascular Sciences" << "<null>" << "<null>" << "Cardiology & Vascular Sciences";
        QTest::newRow("general medicine follows") << "dep-card" << "General Medicine" << "dep-card" << "Heart Unit" << "Heart Unit";
        QTest::newRow("empty follows") << "dep-card" << "" << "dep-card" << "Heart Unit" << "Heart Unit";
        QTest::newRow("other specialty stays") << "dep-card" << "Ophthalmology" << "dep-card" << "Heart Unit" << "Ophthalmology";
        QTest::newRow("letter case counts") << "dep-card" << "general medicine" << "dep-card" << "Heart Unit" << "general medicine";
    }
    void pickingADepartment()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, specialty);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, newSpecialty);
        const std::vector<HmsDepartmentDto> departments{department("dep-gen", "General", "GEN-01"),
                                                        department("dep-card", "Heart Unit", "HRT-01")};
        const hms::DepartmentPick pick = hms::pickDepartment(chosen.isEmpty() ? std::nullopt : std::optional(chosen), specialty, departments);
        QCOMPARE(pick.department.id.value_or(QStringLiteral("<null>")), id);
        QCOMPARE(pick.department.name.value_or(QStringLiteral("<null>")), name);
        QCOMPARE(pick.specialty, newSpecialty);
        // What the form then sends for the department.
        hms::DoctorForm form;
        form.department = pick.department;
        const json body = hms::doctorBody(form);
        QCOMPARE(body["departmentId"].is_null(), id == QLatin1String("<null>"));
        QCOMPARE(body["departmentName"].is_null(), name == QLatin1String("<null>"));
    }

    void specialtySuggestions()
    {
        QCOMPARE(hms::standardSpecialties().size(), 17);
        QStringList all = hms::specialtySuggestions(QStringLiteral("Heart Unit"), QString());
        QCOMPARE(all.size(), 18);
        QCOMPARE(all.first(), QStringLiteral("Heart Unit"));
        // A department named as a standard specialty is not offered twice.
        QCOMPARE(hms::specialtySuggestions(QStringLiteral("Ophthalmology"), QString()).size(), 17);
        QCOMPARE(hms::specialtySuggestions(std::nullopt, QStringLiteral("SURG")),
                 (QStringList{QStringLiteral("Neurology & Neuro Surgery"), QStringLiteral("General & Laparoscopic Surgery"),
                              QStringLiteral("Dental & Maxillofacial Surgery")}));
    }

    // The body: keys in order, trimmed texts, a blank licence as null, an empty last name as text.
    void doctorBody()
    {
        hms::DoctorForm form;
        form.firstName = QStringLiteral("  Asha ");
        form.lastName = QStringLiteral("   ");
        form.specialty = QStringLiteral(" Pediatrics ");
        form.licence = QStringLiteral("  ");
        form.fee = 350.75;
        form.active = false;
        const json body = hms::doctorBody(form);
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"firstName":"Asha","lastName":"","departmentId":null,"departmentName":null,)"
                                R"("specialty":"Pediatrics","licenseNumber":null,"standardConsultationFee":350.75,"isActive":false})"));
    }

    // A fee as typed: "Invalid number" for letters, a negative one sent as typed (the server decides),
    // and the edit starts from the fee as stored.
    void feeCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << " " << "Fee required";
        QTest::newRow("letters") << "abc" << "Invalid number";
        QTest::newRow("negative, sent as typed") << "-300" << "";
        QTest::newRow("decimals") << "350.75" << "";
        QTest::newRow("zero") << "0" << "";
    }
    void feeCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(hms::checkFee(text).message, message);
        QCOMPARE(hms::exactAmountText(499.5), QStringLiteral("499.5"));
    }

    void departmentFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("card in name, code, head, specialty") << "  CARD " << "All" << QList<int>{0, 1, 2, 3};
        QTest::newRow("active") << "" << "Active" << QList<int>{0, 1, 3, 4};
        QTest::newRow("inactive") << "" << "Inactive" << QList<int>{2};
        // An empty head doctor's id is no head.
        QTest::newRow("HOD assigned") << "" << "HOD Assigned" << QList<int>{1, 2, 3};
        QTest::newRow("HOD unassigned") << "" << "HOD Unassigned" << QList<int>{0, 4};
    }
    void departmentFilter()
    {
        QFETCH(QString, query);
        QFETCH(QString, filter);
        QFETCH(QList<int>, shown);
        const std::vector<HmsDepartmentDto> list{
            department("1", "Cardiology", "CAR-01", QString()),
            department("2", "Heart", "CARD-02", QStringLiteral("d1")),
            department("3", "Ortho", "ORT-01", QStringLiteral("d2"), false, QStringLiteral("Dr Ricardo")),
            department("4", "Neuro", "NEU-01", QStringLiteral("d3"), true, {}, QStringLiteral("Cardiac Surgery")),
            department("5", "Eye", "EYE-01"),
        };
        const std::vector<int> got = hms::filterDepartments(list, query, filter);
        QCOMPARE(QList<int>(got.begin(), got.end()), shown);
        if (filter == QLatin1String("All")) {
            const hms::DepartmentFigures f = hms::departmentFigures(list);
            QCOMPARE(f.total, 5);
            QCOMPARE(f.active, 4);
            QCOMPARE(f.inactive, 1);
            QCOMPARE(f.assigned, 3);
            QCOMPARE(f.unassigned, 2);
        }
    }

    void departmentTexts()
    {
        QCOMPARE(QString::fromStdString(hms::departmentBody(QStringLiteral(" GI & Liver Unit "), QStringLiteral(" card-02 "),
                                                            QStringLiteral("doc-7"), true).dump()),
                 QStringLiteral(R"({"name":"GI & Liver Unit","code":"CARD-02","headDoctorId":"doc-7","isActive":true})"));
        const json blank = hms::departmentBody(QStringLiteral("Eye"), QStringLiteral("  "), std::nullopt, false);
        QVERIFY(blank["code"].is_null());
        QVERIFY(blank["headDoctorId"].is_null());
        QCOMPARE(hms::hodLetter(std::nullopt), QStringLiteral("D"));
        QCOMPARE(hms::hodLetter(QString()), QStringLiteral("D"));
        QCOMPARE(hms::hodLetter(QStringLiteral("meera Nair")), QStringLiteral("M"));
        QCOMPARE(hms::dayLine(std::nullopt, QStringLiteral("Est. "), QStringLiteral("Standard Dept")), QStringLiteral("Standard Dept"));
        // 20:00 UTC is the next morning in India: the card shows the local day.
        const QDateTime late = QDateTime::fromString(QStringLiteral("2024-03-04T20:00:00Z"), Qt::ISODate);
        QCOMPARE(hms::dayLine(late, QStringLiteral("Est. "), QString()), QStringLiteral("Est. 5/3/2024"));
    }
};

QTEST_MAIN(TestHmsRosterRules)
#include "tst_hms_roster_rules.moc"
