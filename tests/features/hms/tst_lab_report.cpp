// The lab report and the patient's lab results against the stand-in server: a test without a reference
// range is given no judgement (neither "Normal" on the screen nor "NORMAL" in the printed report), while a
// value outside its range is still "ABNORMAL"; the contact line under the hospital's name leaves out what
// the store settings lack; the profile lists one row per order.

#include "features/hms/providers/hms_provider.h"
#include "features/hms/screens/lab_report_screen.h"
#include "features/hms/screens/patient_profile_screen.h"
#include "features/hms/services/lab_report_pdf.h"
#include "features/settings/providers/settings_provider.h"
#include "hms_rig.h"
#include "services/pdf/pdf_text.h"
#include "support/fake_print_facility.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/shown.h"
#include "widgets/text_table.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

const QString kNoEncounter = QStringLiteral("00000000-0000-0000-0000-000000000000");

QStringList labelTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* l : root->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

} // namespace

class TestLabReport : public QObject {
    Q_OBJECT

    HospitalRig rig;
    std::vector<PrintedJob> jobs;

    QString testId(const char* code)
    {
        const json tests = rig.get(QStringLiteral("/api/hms/lab/tests"));
        for (const json& t : tests["data"])
            if (t.value("testCode", "") == code)
                return QString::fromStdString(t.value("id", ""));
        return {};
    }

    // A walk-in order of the tests with these codes, each given its value.
    QString orderWithValues(const char* patient, const std::vector<std::pair<const char*, const char*>>& values)
    {
        json ids = json::array();
        for (const auto& [code, value] : values)
            ids.push_back(testId(code).toStdString());
        const json order = rig.post(QStringLiteral("/api/hms/lab/orders"), {{"patientId", patient}, {"encounterId", kNoEncounter.toStdString()},
                                                                             {"orderingDoctorId", "doc-1"}, {"testMasterIds", ids}});
        const QString orderId = readString(order, "id");
        const json stored = rig.get(QStringLiteral("/api/hms/lab/orders/") + orderId);
        for (size_t i = 0; i < values.size(); ++i)
            rig.server.sendJson("PUT", QStringLiteral("/api/hms/lab/results/") + readString(stored["results"][i], "id"),
                                {{"resultValue", values[i].second}}, rig.token);
        return orderId;
    }

    void storeContact(const char* phone, const char* email)
    {
        json settings = rig.get(QStringLiteral("/api/store-settings"));
        settings["phone"] = phone;
        settings["email"] = email;
        QCOMPARE(rig.server.sendJson("PUT", QStringLiteral("/api/store-settings"), settings, rig.token).status, 200);
        rig.container->read(storeSettingsProvider).load();
        QVERIFY(settleNetwork());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(rig.start({overrideProvider(pdfPrintFacilityProvider,
                                             [this](Ref&) -> std::unique_ptr<PdfPrintFacility> { return std::make_unique<FakePrintFacility>(&jobs); })}),
                 qPrintable(rig.server.log()));
    }

    // Haemoglobin has no reference range in the master; sugar has 70-100.
    void noRangeNoJudgementAndTheContactLineAsStored()
    {
        const QString orderId = orderWithValues("pat-2", {{"HEM-01", "10.2"}, {"BIO-01", "142"}});
        const struct {
            const char* phone;
            const char* email;
            QString line; // empty: no contact line at all
        } contacts[] = {{"", "", QString()},
                        {"080-4000", "", QStringLiteral("Phone: 080-4000")},
                        {"", "lab@carewell.test", QStringLiteral("Email: lab@carewell.test")},
                        {"080-4000", "lab@carewell.test", QStringLiteral("Phone: 080-4000 | Email: lab@carewell.test")}};
        for (const auto& c : contacts) {
            storeContact(c.phone, c.email);
            LabReportScreen screen(*rig.container, orderId);
            screen.resize(1024, 900);
            QVERIFY(showActive(screen));
            QVERIFY(settleNetwork());
            const QStringList labels = labelTexts(&screen);
            const QString shown = labels.join(QLatin1Char('|'));
            QVERIFY2(*c.phone || labels.filter(QStringLiteral("Phone:")).isEmpty(), qPrintable(shown));
            QVERIFY2(*c.email || labels.filter(QStringLiteral("Email:")).isEmpty(), qPrintable(shown));
            QVERIFY2(c.line.isEmpty() || labels.contains(c.line), qPrintable(shown));

            auto* table = screen.findChild<TextTableView*>(QStringLiteral("labReportTable"));
            auto* model = static_cast<TextTableModel*>(table->model());
            QCOMPARE(model->rowCount(), 2);
            QCOMPARE(model->cell(0, 4).text, QStringLiteral("-")); // 10.2 without a range
            QCOMPARE(model->cell(1, 4).text, QStringLiteral("Abnormal")); // 142 above 70-100

            jobs.clear();
            screen.findChild<QToolButton*>(QStringLiteral("labReportPrint"))->click();
            QVERIFY(settleNetwork());
            QCOMPARE(jobs.size(), size_t(1));
            const QString text = flat(pdfPages(jobs[0].pdf).join(QLatin1Char(' ')));
            QCOMPARE(text.count(QStringLiteral("NORMAL")), 1); // the ABNORMAL of the sugar alone
            QVERIFY2(*c.phone || !text.contains(QStringLiteral("Phone:")), qPrintable(text));
            QVERIFY2(*c.email || !text.contains(QStringLiteral("Email:")), qPrintable(text));
            QVERIFY2(c.line.isEmpty() || text.contains(flat(c.line)), qPrintable(text));
        }

        // Within its range a value is NORMAL; with no value nothing is judged either.
        hms::LabReportFacts::Finding inRange{QStringLiteral("Sugar"), QStringLiteral("90"), QStringLiteral("mg/dL"), QStringLiteral("70-100"), false};
        QCOMPARE(inRange.judgement(), QStringLiteral("NORMAL"));
        inRange.value.clear();
        QCOMPARE(inRange.judgement(), QString());
    }

    // Every test of each order is its own row of the profile's Lab Results, named after its test.
    // The profile's Lab Results: one row per order, titled by the order's first test ("Lab Test" without
    // one), with its status and day and no results.
    void profileListsOneRowPerOrder()
    {
        orderWithValues("pat-4", {{"HEM-01", "13.1"}, {"BIO-01", "88"}});
        orderWithValues("pat-4", {{"END-01", ""}});
        const auto orders = await(rig.container->read(hmsServiceProvider).getPatientLabOrders(QStringLiteral("pat-4")));
        QVERIFY(orders.isSuccess());
        PatientProfileScreen profile(rig.container->read(hmsServiceProvider), QStringLiteral("pat-4"));
        profile.resize(1100, 800);
        QVERIFY(showActive(profile));
        QVERIFY(settleNetwork());
        auto* list = profile.findChild<QListWidget*>(QStringLiteral("profileLabList"));
        QVERIFY(list);
        QCOMPARE(list->count(), int(orders.data().size()));
        QStringList titles, rows;
        for (int i = 0; i < list->count(); ++i) {
            titles << list->item(i)->text().section(QLatin1Char('\n'), 0, 0);
            rows << list->item(i)->text();
        }
        for (size_t i = 0; i < orders.data().size(); ++i) {
            const LabOrderDto& o = orders.data()[i];
            const QString expected = !o.results.empty() && o.results.front().labTestMaster ? o.results.front().labTestMaster->testName
                                                                                             : QStringLiteral("Lab Test");
            QCOMPARE(titles[int(i)], expected);
            QVERIFY2(rows[int(i)].contains(QStringLiteral("Status: ") + o.status + QStringLiteral(" | Date: ")), qPrintable(rows[int(i)]));
        }
        QVERIFY2(titles.contains(QStringLiteral("Complete Blood Count")), qPrintable(titles.join(QLatin1Char('|'))));
        QCOMPARE(rows.filter(QStringLiteral("Result:")).size(), 0);
    }
};

QTEST_MAIN(TestLabReport)
#include "tst_lab_report.moc"
