// The laboratory's rules: stages and chips by exact status, the queue's search, the order and row texts,
// which typed results a save sends, the collection body, the walk-in filter, categories and total, and
// the printed report's status, verifiers and job name.

#include "core/date_text.h"
#include "features/hms/logic/lab_rules.h"
#include "features/hms/services/lab_report_pdf.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::hms;

namespace {

// Checks the laboratory's rules as plain functions on orders, results and test masters built by
// hand, with no server and no screen. Two small builders fill just the fields a case needs and
// leave the rest at their defaults. A slot with a _data twin runs once for each row of that table.
// The last tests feed JSON to LabReportFacts::read and compare the facts behind the printed report
// and its job name.
LabResultDto result(const char* id, const char* stored, const char* verifiedBy = nullptr)
{
    LabResultDto r;
    r.id = QString::fromLatin1(id);
    r.resultValue = QString::fromLatin1(stored);
    // Without a name verifiedBy stays unset, which marks the result as not verified and so still
    // open to change.
    if (verifiedBy)
        r.verifiedBy = QString::fromLatin1(verifiedBy);
    return r;
}

// An empty category stands for a test without one, a case the walk-in filter treats separately.
LabTestMasterDto test(const char* id, const char* name, const char* code, const char* category, double price)
{
    LabTestMasterDto t;
    t.id = QString::fromLatin1(id);
    t.testName = QString::fromLatin1(name);
    t.testCode = QString::fromLatin1(code);
    t.category = QString::fromLatin1(category);
    t.price = price;
    return t;
}

} // namespace

class TestLabRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs this table with stagesAndChips() by name. Tab 0 in a row means that the status
    // belongs to no stage and is listed under all orders only.
    void stagesAndChips_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("chip");
        QTest::newRow("pending") << "Pending" << 1 << "Sample Pending";
        QTest::newRow("collected") << "SampleCollected" << 2 << "Sample Collected";
        QTest::newRow("processing") << "Processing" << 2 << "Processing";
        QTest::newRow("verified") << "Verified" << 3 << "Verified";
        QTest::newRow("completed") << "Completed" << 3 << "Verified";
        // Statuses are compared by exact letter case, so "pending" is as unknown as "OnHold": it
        // has no stage, and its chip shows the raw text.
        QTest::newRow("other letter case") << "pending" << 0 << "pending";
        QTest::newRow("unknown") << "OnHold" << 0 << "OnHold";
    }

    void stagesAndChips()
    {
        QFETCH(QString, status);
        QFETCH(int, tab);
        QFETCH(QString, chip);
        // Each of the three stage tabs is tried, so a status must be in its own tab and in no
        // other; with tab 0 it must be in none.
        for (int t = 1; t <= 3; ++t)
            QCOMPARE(inTab(status, t), t == tab);
        QVERIFY(inTab(status, allOrders));
        QCOMPARE(labStatusChip(status).text, chip);
        LabOrderDto o;
        o.status = status;
        const LabCounts c = countOrders({o});
        QCOMPARE(c.total, 1);
        // An unknown status counts in the total but in no stage, so the three stage counts may add
        // up to less than the total.
        QCOMPARE(c.pending + c.processing + c.done, tab == 0 ? 0 : 1);
    }

    void searchAndRowTexts()
    {
        LabOrderDto o;
        o.id = QStringLiteral("9f3a2b7c-0000-4000-8000-000000000001");
        LabResultDto r = result("r1", "");
        r.labTestMaster = test("t1", "Blood Sugar", "BIO-01", "Biochemistry", 120);
        o.results = {r};
        const QString hay = labSearchText(o);
        QVERIFY(matchesSearch(hay, QStringLiteral("bio-01")));      // the test code only
        QVERIFY(matchesSearch(hay, QStringLiteral("9f3a2b7c")));    // the id's start, as the badge shows it upper-cased
        // An empty search lets every order through.
        QVERIFY(matchesSearch(hay, QString()));
        QVERIFY(!matchesSearch(hay, QStringLiteral("sugar bio")));  // no match across two values
        // This order has neither patient nor doctor yet, so both texts come from their fallbacks.
        QCOMPARE(patientName(o), QStringLiteral("Walk-in Patient"));
        QCOMPARE(orderingDoctor(o), QStringLiteral("Attending Clinician"));
        HmsDoctorDto d;
        d.fullName = QStringLiteral("dr. Rao");
        o.orderingDoctor = d;
        // The check for an existing title respects letter case: "dr. Rao" gets a second one, while
        // "Dr.Rao" below, even without a blank, is left as it is.
        QCOMPARE(orderingDoctor(o), QStringLiteral("Dr. dr. Rao"));
        o.orderingDoctor->fullName = QStringLiteral("Dr.Rao");
        QCOMPARE(orderingDoctor(o), QStringLiteral("Dr.Rao"));
        QCOMPARE(testCount(1), QStringLiteral("1 Test"));
        QCOMPARE(testCount(3), QStringLiteral("3 Tests"));
        // An id of exactly eight characters is returned untouched, not even upper-cased. With nine
        // it is cut to eight and upper-cased.
        QCOMPARE(shortOrderId(QStringLiteral("abcdefgh")), QStringLiteral("abcdefgh"));
        QCOMPARE(shortOrderId(QStringLiteral("abcdefghi")), QStringLiteral("ABCDEFGH"));
    }

    void savesSendOnlyChangedValues()
    {
        LabOrderDto o;
        // Of these four only "b" may be sent. "a" equals its stored 5.1 once trimmed, "c" is
        // already verified, and "d" was given nothing but blanks.
        o.results = {result("a", "5.1"), result("b", ""), result("c", "7", "Meera"), result("d", "")};
        const std::map<QString, QString> typed{{"a", " 5.1 "}, {"b", " 6.2 "}, {"c", "8"}, {"d", "   "}};
        const auto sent = changedResults(o, typed);
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].resultId, QStringLiteral("b"));
        QCOMPARE(sent[0].value, QStringLiteral("6.2"));
        // "a" has a stored value and no verifier, and that is enough. What was typed plays no
        // part, as the function sees only the order.
        QVERIFY(canAuthorizeAll(o));
        // One result is verified and the other has no value, so nothing is left to authorize.
        o.results = {result("c", "7", "Meera"), result("d", "")};
        QVERIFY(!canAuthorizeAll(o));
    }

    void collectionBody_data()
    {
        QTest::addColumn<QString>("collector");
        QTest::addColumn<QString>("sent");
        QTest::newRow("name trimmed") << "  Asha Nair " << "Asha Nair";
        QTest::newRow("blank") << "   " << "Phlebotomist";
        QTest::newRow("empty") << "" << "Phlebotomist";
    }

    void collectionBody()
    {
        QFETCH(QString, collector);
        QFETCH(QString, sent);
        // A fixed local time with milliseconds; the text expected below keeps all three digits and
        // carries no time zone.
        const QDateTime now(QDate(2026, 3, 5), QTime(9, 30, 15, 120), Qt::LocalTime);
        // The hms:: is needed because this slot has the same name as the function and would hide
        // it.
        const json body = hms::collectionBody(now, collector, kSpecimenTypes.front());
        const QString expected = QStringLiteral("{\"sampleCollectedAt\":\"2026-03-05T09:30:15.120\",\"sampleCollectedBy\":\"%1\","
                                                "\"sampleType\":\"Blood (EDTA / Serum)\"}").arg(sent);
        // Comparing the whole text also shows that no further key is sent.
        QCOMPARE(QString::fromStdString(body.dump()), expected);
    }

    void walkInPicking()
    {
        const std::vector<LabTestMasterDto> tests{test("1", "Blood Sugar", "BIO-01", "Biochemistry", 99.5),
                                                  test("2", "Lipid Profile", "BIO-02", "Biochemistry", 100.25),
                                                  test("3", "Urine Routine", "PAT-01", "", 150),
                                                  test("4", "CBC", "HEM-01", "Haematology", 350)};
        // "All" comes first, Biochemistry appears once although two tests have it, and the empty
        // category of the third test adds no entry.
        QCOMPARE(walkInCategories(tests), (QStringList{"All", "Biochemistry", "Haematology"}));
        QVERIFY(walkInListed(tests[2], QString(), QStringLiteral("All")));
        // A test without a category can be found under "All" only.
        QVERIFY(!walkInListed(tests[2], QString(), QStringLiteral("Biochemistry")));
        QVERIFY(walkInListed(tests[3], QStringLiteral("hem"), QStringLiteral("All"))); // the code only
        // "Blood Sugar" ends right after "Sugar", so "sugar " finds nothing, while "blood "
        // matches the blank inside the name.
        QVERIFY(!walkInListed(tests[0], QStringLiteral("sugar "), QStringLiteral("All"))); // a trailing blank counts
        QVERIFY(walkInListed(tests[0], QStringLiteral("blood "), QStringLiteral("All")));
        // Adds the prices of the picked ids alone: 99.5 + 100.25 = 199.75.
        QCOMPARE(walkInTotal(tests, {"1", "2"}), 199.75);
    }

    // The order's and the verification's days on the local clock: 00:14 on 25 Dec in India is 18:44
    // UTC on the 24th. A text that is no moment shows its first 10 characters.
    void reportDaysAreLocal_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        // The expected day is worked out by localText(), so this row holds in any time zone; the
        // fixed date is checked only where India's offset applies.
        QTest::newRow("after midnight in India") << "2026-12-24T18:44:00.000Z" << localText(QDateTime(QDate(2026, 12, 24), QTime(18, 44), Qt::UTC), QStringLiteral("yyyy-MM-dd"));
        QTest::newRow("noon UTC") << "2026-03-05T12:00:00Z" << "2026-03-05";
        QTest::newRow("no moment") << "sometime in March" << "sometime i";
        QTest::newRow("empty") << "" << "";
    }
    void reportDaysAreLocal()
    {
        QFETCH(QString, written);
        QFETCH(QString, shown);
        // The same text serves as order time and as verification time, so each row tests both
        // readings.
        const json report{{"orderedAt", written.toStdString()}, {"results", json::array({json{{"testName", "Sugar"}, {"verifiedAt", written.toStdString()}}})}};
        const LabReportFacts f = LabReportFacts::read(report);
        QCOMPARE(f.orderedDate, shown);
        QCOMPARE(f.firstVerifiedAt, shown);
        // 19800 seconds are 5 h 30 min, India's offset. 18:44 plus 5:30 is 24:14, that is 00:14 on
        // the 25th.
        if (QDateTime::currentDateTime().offsetFromUtc() == 19800 && written.startsWith(QLatin1String("2026-12-24T18:44")))
            QCOMPARE(f.orderedDate, QStringLiteral("2026-12-25"));
    }

    void reportStatusAndVerifiers()
    {
        // The three results differ on purpose: a true flag, the text "true" with a null verifier,
        // and a number as value. One unverified result is enough to keep the report from being
        // final.
        const json report = json::parse(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","orderedAt":"2026-03-05T10:00:00Z",
            "patient":{"fullName":"Ramesh Kumar"},
            "results":[{"testName":"Sugar","resultValue":"142","isAbnormal":true,"verifiedBy":"Meera","verifiedAt":"2026-03-05T06:00:00Z"},
                       {"testName":"CBC","resultValue":"Normal","isAbnormal":"true","verifiedBy":null},
                       {"testName":"TSH","resultValue":3,"isAbnormal":false,"verifiedBy":"Meera"}]})");
        LabReportFacts f = LabReportFacts::read(report);
        QCOMPARE(f.shortId, QStringLiteral("0F8FAD5B"));
        QCOMPARE(f.orderedDate, QStringLiteral("2026-03-05"));
        QVERIFY(!f.final);
        QCOMPARE(f.verifier, QStringLiteral("Meera"));
        QVERIFY(f.results[0].abnormal);
        QVERIFY2(!f.results[1].abnormal, "the text \"true\" is not the value true");
        // A value sent as the number 3 is read as text, not dropped.
        QCOMPARE(f.results[2].value, QStringLiteral("3"));
        QCOMPARE(labReportJobName(f), QStringLiteral("Lab_Report_0f8fad5b-d9cb-469f-a165-70867728950e"));

        // Works on a copy with the missing verifier and an MRN filled in, which makes the report
        // final and changes the job name from the order's id to the MRN.
        json all = report;
        all["results"][1]["verifiedBy"] = "Ravi";
        all["patient"]["mrn"] = "CW-2026-000001";
        f = LabReportFacts::read(all);
        QVERIFY(f.final);
        QCOMPARE(f.verifier, QStringLiteral("Meera")); // the first result's, whoever verified the others
        QCOMPARE(labReportJobName(f), QStringLiteral("Lab_Report_CW-2026-000001"));
        // "All results verified" would be true of an empty list, so a report without results has
        // to be ruled out separately.
        QVERIFY2(!LabReportFacts::read(json::parse(R"({"id":"x"})")).final, "a report without results is not final");
        QVERIFY(LabReportFacts::read(json::parse(R"({"id":"x"})")).verifier.isEmpty());
        // With no verifier on the first result the field stays empty; the names on the other two
        // are not used instead.
        all["results"][0]["verifiedBy"] = nullptr;
        QVERIFY(LabReportFacts::read(all).verifier.isEmpty());
        // With neither MRN nor id the job name falls back to "Order".
        QCOMPARE(labReportJobName(LabReportFacts::read(json::object())), QStringLiteral("Lab_Report_Order"));
    }
};

QTEST_MAIN(TestLabRules)
#include "tst_lab_rules.moc"
