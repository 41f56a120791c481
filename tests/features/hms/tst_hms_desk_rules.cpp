// The hospital desk's rules apart from its screens, run in India's zone so that a morning moment in UTC
// falls on the previous day there: registration filters, the patient query, payment totals, the insurance
// amounts and the claim export, byte for byte.

#include "core/json_parse.h"
#include "features/hms/models/hms_desk_rules.h"

#include <QTest>

#include <ctime>

using namespace kelvora;
using namespace kelvora::hms;

namespace {

json parsed(const char* text) { return parseJson(QByteArray(text)).value; }

// The phone is an optional so that a patient without one can be built, which is a different case
// from an empty number.
HmsPatientDto patient(const char* first, const char* last, const char* mrn, std::optional<QString> phone)
{
    HmsPatientDto p;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    p.mrn = QString::fromUtf8(mrn);
    p.phoneNumber = std::move(phone);
    return p;
}

// The mode is passed on exactly as written, capitals included, because the totals depend on them.
HmsPaymentDto payment(double amount, const char* mode)
{
    HmsPaymentDto p;
    p.amount = amount;
    p.paymentMode = QString::fromLatin1(mode);
    return p;
}

} // namespace

// The rules receive the current moment as an argument, so a fixed one makes the outcomes
// independent of the day the tests run. That moment is in local time and must not be asked for
// before initTestCase() has set the zone. The data functions run after it.
class TestHmsDeskRules : public QObject {
    Q_OBJECT

    // 10 March 2026, 08:00 in India (02:30 UTC).
    QDateTime now() const { return QDateTime(QDate(2026, 3, 10), QTime(8, 0), Qt::LocalTime); }

private Q_SLOTS:
    void initTestCase()
    {
        // Setting the variable is not enough by itself: tzset() makes the C library read it again.
        // The check then proves the zone took effect, as 08:00 less 5:30 is 02:30.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        QCOMPARE(now().toUTC().time(), QTime(2, 30));
    }

    void registeredWithin_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<bool>("kept");
        const QDateTime n = now();
        const qint64 hour = 3600;
        // 191 hours before now is 2 March, 09:00. The next row, 8 days back, is 2 March, 08:00.
        // Both fall on the same date and just one is kept, so the week is measured in whole
        // elapsed days, 7 against 8, and not by calendar dates.
        QTest::newRow("week: 7 days 23 hours ago") << filterThisWeek << n.addSecs(-(7 * 24 + 23) * hour) << true;
        QTest::newRow("week: 8 days ago") << filterThisWeek << n.addDays(-8) << false;
        // The week has no upper end: a moment after now is kept.
        QTest::newRow("week: in the future") << filterThisWeek << n.addDays(3) << true;
        // 00:30 in India is the previous evening in UTC: still today here.
        QTest::newRow("today: early morning, sent in UTC") << filterToday << QDateTime(QDate(2026, 3, 10), QTime(0, 30)).toUTC() << true;
        // This is 18:20 UTC on the 9th, and the row above is 19:00 UTC on the 9th. Both carry the
        // same UTC date, so the rule can separate them only by converting to local time first.
        QTest::newRow("today: yesterday late evening, sent in UTC")
            << filterToday << QDateTime(QDate(2026, 3, 9), QTime(23, 50)).toUTC() << false;
        // A QDateTime built without a zone is local. 21:00 is later than the test's 08:00, which
        // shows that the day decides and not the hour.
        QTest::newRow("today: no zone, today") << filterToday << QDateTime(QDate(2026, 3, 10), QTime(21, 0)) << true;
        QTest::newRow("all: long ago") << filterAll << n.addYears(-5) << true;
    }
    void registeredWithin()
    {
        QFETCH(QString, filter);
        QFETCH(QDateTime, createdAt);
        QFETCH(bool, kept);
        QCOMPARE(hms::registeredWithin(createdAt, filter, now()), kept);
    }

    void query_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("ravi");    // Ravi Kumar, MRN CW-2026-000101, phone 9876501234
        QTest::addColumn<bool>("nophone"); // Anita Rao, MRN CW-2026-000102, no phone
        QTest::newRow("empty") << "" << true << true;
        QTest::newRow("capitals") << "RAV" << true << false;
        // The query is not trimmed, so the blank has to be found as well.
        QTest::newRow("leading blank") << " rav" << false << false;
        QTest::newRow("part of a phone") << "98765" << true << false;
        // Both numbers begin with CW-2026-0001 and differ only in their last digits, so this part
        // matches the two patients.
        QTest::newRow("part of an MRN") << "cw-2026-0001" << true << true;
        // First and last name are searched separately, so text that spans the two matches neither.
        QTest::newRow("across first and last name") << "ravi kumar" << false << false;
        QTest::newRow("last name") << "rao" << false << true;
    }
    void query()
    {
        QFETCH(QString, query);
        QFETCH(bool, ravi);
        QFETCH(bool, nophone);
        const PatientSearchKey a = PatientSearchKey::of(patient("Ravi", "Kumar", "CW-2026-000101", QStringLiteral("9876501234")));
        // A missing phone must simply not match. The phone row checks that against this patient.
        const PatientSearchKey b = PatientSearchKey::of(patient("Anita", "Rao", "CW-2026-000102", std::nullopt));
        // The query is put in lower case by the caller. "RAV" arrives as "rav" and still finds a
        // name stored with a capital.
        QCOMPARE(matchesQuery(a, query.toLower()), ravi);
        QCOMPARE(matchesQuery(b, query.toLower()), nophone);
    }

    void totals()
    {
        // 500 in cash, and 300 plus 200 by the other modes, make 1000 collected. Cash and other
        // together cover the whole sum.
        PaymentTotals t = paymentTotals({payment(500, "Cash"), payment(300, "UPI"), payment(200, "Card")});
        QCOMPARE(listRupees(t.collected), QStringLiteral("₹1000.00"));
        QCOMPARE(listRupees(t.cash), QStringLiteral("₹500.00"));
        QCOMPARE(listRupees(t.other), QStringLiteral("₹500.00"));
        // The mode is compared with its capitals: "cash" is not "Cash", so the amount lands under
        // the other modes. Statuses, in smallTexts(), are compared without regard to capitals.
        t = paymentTotals({payment(250.5, "cash")});
        QCOMPARE(t.cash, 0.0);
        QCOMPARE(t.other, 250.5);
        t = paymentTotals({});
        QCOMPARE(listRupees(t.collected), QStringLiteral("₹0.00"));
    }

    void moments()
    {
        // A payment at 08:37 UTC is 14:07 in India.
        const QDateTime paid = QDateTime(QDate(2024, 3, 5), QTime(8, 37, 9, 120), Qt::UTC);
        // 08:37:09.120 plus 5:30 is 14:07:09. The milliseconds are cut off.
        QCOMPARE(localSeconds(paid), QStringLiteral("2024-03-05 14:07:09"));
        // 20:00 UTC plus 5:30 is 01:30 on the next day, so the local date is the 5th.
        QCOMPARE(localDay(QDateTime(QDate(2024, 3, 4), QTime(20, 0), Qt::UTC)), QStringLiteral("2024-03-05"));
        // Midnight UTC is 05:30 in India, still the 2nd, so the birth date does not shift.
        QCOMPARE(birthDay(QDateTime(QDate(1985, 3, 2), QTime(0, 0), Qt::UTC)), QStringLiteral("1985-03-02"));
    }

    void approval_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("sent");
        // Without a usable number the exact request is sent, decimals included, and not its
        // rounded form.
        QTest::newRow("cleared: the request") << "" << 15000.6 << 15000.6;
        QTest::newRow("not a number: the request") << "abc" << 15000.6 << 15000.6;
        // The field is prefilled with the rounded "15001". Left untouched, it stands for the
        // request itself, so 15000.6 is sent. Taking the text literally would approve 0.4 more
        // than was asked.
        QTest::newRow("prefill unchanged") << wholeAmount(15000.6) << 15000.6 << 15000.6;
        // Blanks around the number are ignored and its decimals are kept.
        QTest::newRow("less, with blanks") << "  12000.5 " << 15000.6 << 12000.5;
        QTest::newRow("all of it") << "15000" << 15000.0 << 15000.0;
        // The server decides: 0, a negative amount and one above the request are sent as typed.
        QTest::newRow("zero") << "0" << 15000.6 << 0.0;
        QTest::newRow("negative") << "-50" << 15000.6 << -50.0;
        // 15002 differs from the prefilled 15001, so it counts as typed and is not lowered to the
        // request.
        QTest::newRow("above the request") << "15002" << 15000.6 << 15002.0;
        QTest::newRow("request of 0, cleared") << "" << 0.0 << 0.0;
    }
    void approval()
    {
        QFETCH(QString, typed);
        QFETCH(double, requested);
        QFETCH(double, sent);
        // Pins the prefill that the "prefill unchanged" row depends on: 15000.6 rounds up.
        QCOMPARE(wholeAmount(15000.6), QStringLiteral("15001"));
        QCOMPARE(approvedAmount(typed, requested), sent);
    }

    void smallTexts()
    {
        QCOMPARE(patientIdLabel(QStringLiteral("3f2a9c1e-77aa-4b1e-9d2c-000000000001")), QStringLiteral("Patient ID: 3f2a9c1e"));
        // Shorter than eight characters, so it is shown whole. The dash inside it survives, which
        // tells that the label cuts by length and not at the first dash.
        QCOMPARE(patientIdLabel(QStringLiteral("p-1")), QStringLiteral("Patient ID: p-1"));
        PatientInvoiceDto invoice;
        invoice.totalAmount = 1500;
        // With no insurance share on the invoice, the claim defaults to the whole total. Once a
        // share is set, as below, it takes precedence, 1200 over 1500.
        QCOMPARE(wholeAmount(defaultClaimAmount(invoice)), QStringLiteral("1500"));
        invoice.insuranceClaimAmount = 1200;
        QCOMPARE(defaultClaimAmount(invoice), 1200.0);
        // The number is the prefix followed by the moment in milliseconds since the epoch.
        QCOMPARE(referenceNumber(QStringLiteral("CLM-"), QDateTime::fromMSecsSinceEpoch(1767225600123)), QStringLiteral("CLM-1767225600123"));
        QVERIFY(sameStatus(QStringLiteral("pending"), QStringLiteral("Pending")));
    }

    void exportWithFallbacks()
    {
        // No number, no invoice, a company no longer registered.
        const InsuranceClaimDto claim = InsuranceClaimDto::fromJson(
            parsed("{\"id\":\"c-1\",\"patientInvoiceId\":\"i-9\",\"insuranceCompanyId\":\"gone\",\"claimAmount\":1500,\"status\":\"Submitted\"}"));
        // The quotation marks in the name test the escaping, and the 42 milliseconds test the
        // padding to .042.
        const TpaExportSource source{QStringLiteral("CareWell \"City\" Hospital"), QStringLiteral("CW-TPA-001"),
                                     QDateTime(QDate(2026, 3, 10), QTime(8, 5, 9, 42))};
        // The text is fixed down to the order of the keys, the two-space indent and the ".0" of
        // whole amounts. Writing it with a JSON library that sorts keys or prints 1500 as a bare
        // integer would break it. With no invoice, the total falls back to the claim's amount and
        // the patient's share to 0.0.
        const QString golden = QStringList{
            QStringLiteral("{"),
            QStringLiteral("  \"header\": {"),
            QStringLiteral("    \"portalIntegration\": \"ClaimBook / IRDAI Standard TPA Exchange\","),
            QStringLiteral("    \"exportDate\": \"2026-03-10T08:05:09.042\","),
            QStringLiteral("    \"hospital\": \"CareWell \\\"City\\\" Hospital\","),
            QStringLiteral("    \"hospitalId\": \"CW-TPA-001\""),
            QStringLiteral("  },"),
            QStringLiteral("  \"claim\": {"),
            QStringLiteral("    \"claimNumber\": \"CLM-PENDING\","),
            QStringLiteral("    \"claimAmount\": 1500.0,"),
            QStringLiteral("    \"currency\": \"INR\","),
            QStringLiteral("    \"status\": \"Submitted\""),
            QStringLiteral("  },"),
            QStringLiteral("  \"insurancePayer\": {"),
            QStringLiteral("    \"payerName\": \"TPA\","),
            QStringLiteral("    \"payerCode\": \"TPA\","),
            QStringLiteral("    \"tpaPartner\": \"Direct In-House\","),
            QStringLiteral("    \"tpaCode\": \"DIRECT\""),
            QStringLiteral("  },"),
            QStringLiteral("  \"patient\": {"),
            QStringLiteral("    \"fullName\": \"Patient\","),
            QStringLiteral("    \"mrn\": \"MRN-PENDING\","),
            QStringLiteral("    \"dob\": \"\","),
            QStringLiteral("    \"gender\": \"\""),
            QStringLiteral("  },"),
            QStringLiteral("  \"invoice\": {"),
            QStringLiteral("    \"invoiceNumber\": \"\","),
            QStringLiteral("    \"totalAmount\": 1500.0,"),
            QStringLiteral("    \"patientCoPay\": 0.0"),
            QStringLiteral("  }"),
            QStringLiteral("}")}.join(QLatin1Char('\n'));
        // The list of companies is empty, so the claim's company id finds nothing and the payer's
        // fallback texts are used.
        QCOMPARE(tpaExport(claim, {}, source), golden);
    }

    void exportWhole()
    {
        const InsuranceClaimDto claim = InsuranceClaimDto::fromJson(parsed("{\"id\":\"c-2\",\"patientInvoiceId\":\"i-1\",\"insuranceCompanyId\":\"co-1\",\"claimAmount\":12000.5,\"status\":\"Settled\",\"claimNumber\":\"CLM-1767225600123\",\"patientInvoice\":{\"id\":\"i-1\",\"patientId\":\"p-1\",\"invoiceNumber\":\"HINV-0001\",\"totalAmount\":15000,\"patientCoPay\":2999.5,\"insuranceClaimAmount\":12000.5,\"status\":\"Finalized\",\"createdAt\":\"2026-03-01T10:00:00Z\",\"patient\":{\"id\":\"p-1\",\"mrn\":\"CW-2026-000101\",\"firstName\":\"Ravi\",\"lastName\":\"Kumar\",\"dateOfBirth\":\"1985-03-02\",\"gender\":\"Male\",\"createdAt\":\"2026-01-01T00:00:00Z\"}}}"));
        // A company that does not belong to the claim is put first in the list, so the payer must
        // be found by id and not by position.
        InsuranceCompanyDto other;
        other.id = QStringLiteral("co-0");
        other.name = QStringLiteral("Other");
        InsuranceCompanyDto payer = InsuranceCompanyDto::fromJson(
            parsed("{\"id\":\"co-1\",\"name\":\"Suraksha Mutual Health\",\"code\":\"SSH\",\"tpaName\":\"MedAssist TPA\",\"tpaCode\":\"MA-01\"}"));
        // The hospital's id is left empty here and is expected in the export as an empty text,
        // with no substitute.
        const QString text = tpaExport(claim, {other, payer}, {QStringLiteral("CareWell"), QString(), QDateTime(QDate(2026, 3, 10), QTime(8, 0))});
        // The commas are part of the check: a line ending in one is followed by another field,
        // while "status", "tpaCode", "gender", "patientCoPay" and "hospitalId" close their
        // objects. The birth date arrives as a bare day and leaves with a midnight time added.
        for (const char* line : {"    \"claimNumber\": \"CLM-1767225600123\",", "    \"claimAmount\": 12000.5,", "    \"status\": \"Settled\"",
                                 "    \"payerName\": \"Suraksha Mutual Health\",", "    \"tpaPartner\": \"MedAssist TPA\",",
                                 "    \"tpaCode\": \"MA-01\"", "    \"fullName\": \"Ravi Kumar\",", "    \"mrn\": \"CW-2026-000101\",",
                                 "    \"dob\": \"1985-03-02T00:00:00.000\",", "    \"gender\": \"Male\"", "    \"invoiceNumber\": \"HINV-0001\",",
                                 "    \"totalAmount\": 15000.0,", "    \"patientCoPay\": 2999.5", "    \"hospitalId\": \"\""})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        // The document is JSON a portal can read.
        QVERIFY(parseJson(text.toUtf8()).ok());
    }
};

// No widgets are involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestHmsDeskRules)
#include "tst_hms_desk_rules.moc"
