/*
 * Makes delivery challans with PdfGenerationService and checks them by the text read back from the
 * PDF. A test alters the sample JSON, pagesOf() generates the document and splits its text into
 * pages, and flat() closes up the column gaps so that a table row can be matched as one phrase.
 * Tests of refused input call generate() instead, because pagesOf() turns a failure into an empty
 * list. The expected dates depend on the time zone set in initTestCase().
 */
#include <QTest>

#include <QCoro/QCoroTask>

#include "services/pdf_generation_service.h"

#include "invoice_fixtures.h"
#include "pdf_text.h"
#include "support/await.h"

#include <ctime>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The totals agree with each other (1366.50 + 163.99 = 1530.49) but are not sums of the lines: the
// tests pair them with no lines, 2 lines or 110.
json sampleChallan()
{
    return json{{"challanNumber", "DC-0042"},
                {"challanDate", "2025-04-01T10:00:00"},
                {"transportMode", "Road"},
                {"vehicleNumber", "KL-07-AB-1234"},
                {"recipientName", "Lakeshore Clinic"},
                {"recipientAddress", "Marine Drive, Kochi"},
                {"recipientGstin", "32BBBBB1111B1Z5"},
                {"recipientState", "Kerala"},
                {"recipientStateCode", "32"},
                {"recipientPhone", "9847000000"},
                {"subTotal", 1366.5},
                {"gstAmount", 163.99},
                {"totalValue", 1530.49}};
}

// The amounts of a line belong together: 25.00 less 10% is 22.50 net, 10 of them make 225.00, and
// 12% GST brings that to 252.00. The 2 free units add nothing to the price.
std::vector<json> challanLines(int count)
{
    std::vector<json> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(json{{"medicineName", QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0')).toStdString()},
                             {"packSize", "10 TAB"},
                             {"hsnCode", "3004"},
                             {"batchNumber", "B" + std::to_string(i)},
                             {"expiryDate", "2026-03-31"},
                             {"quantity", 10.0},
                             {"freeQuantity", 2.0},
                             {"unitPrice", 25.0},
                             {"gstPercent", 12.0},
                             {"tradeDiscountPct", 10.0},
                             {"totalPrice", 252.0},
                             {"mrpPrice", 30.0}});
    return lines;
}

// Hands back the Result unopened so that faults() can look at the failure and its message. The
// service is a local, so the task has to finish inside await() before it goes away.
Result<QByteArray> generate(const json& challan, const std::vector<json>& lines)
{
    PdfGenerationService service;
    return await(service.generateChallanPdf(challan, lines, sampleStore()));
}

// Gives an empty list both when generation fails and when the text cannot be read back. Callers
// therefore check the page count before indexing, or use value(0), which yields an empty string
// that fails their text checks.
QStringList pagesOf(const json& challan, const std::vector<json>& lines, const QString& keepAs = {})
{
    const auto result = generate(challan, lines);
    if (result.isFailure()) {
        // This warning is what tells a failed generation from a failed pdftotext run in the test
        // log, since both end in an empty list.
        qWarning() << "generation failed:" << result.failure().message;
        return {};
    }
    if (!keepAs.isEmpty())
        keepPdf(result.data(), keepAs);
    return pdfPages(result.data());
}

} // namespace

class ChallanPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the other tests and fixes local time at UTC+5:30, so the printed dates do not
    // depend on the machine. Setting the variable alone is not enough to rely on: tzset() makes
    // the C library read it again.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    void onePageChallan()
    {
        // The stored total 1530.49 is expected as 1530, and the words follow that rounded amount,
        // with no paise. In the table row "10+2" is the quantity and the free quantity, and 10.00
        // is the discount in percent, not in rupees.
        const QStringList pages = pagesOf(sampleChallan(), challanLines(2));
        QCOMPARE(pages.size(), 1);
        const QString page = flat(pages[0]);
        for (const char* expected :
             {"Sree Medicals", "12 MG Road, Kochi", "Ph: 9847012345", "GSTIN: 32ABCDE1234F1Z5", "DL No: KL-EKM-123",
              "DELIVERY CHALLAN", "Challan No: DC-0042", "Date: 01/04/2025", "Transport Mode: Road",
              "Vehicle No: KL-07-AB-1234", "Recipient: Lakeshore Clinic", "Address: Marine Drive, Kochi",
              "GSTIN: 32BBBBB1111B1Z5 State: Kerala Code: 32", "Phone: 9847000000",
              // S.No HSN Name Batch Exp Qty Rate NET GST% DISC Total MRP
              "1 3004 Line 001 (10 TAB) B1 03/26 10+2 25.00 22.50 12.0 10.00 252.00 30.00",
              "Sub Total 1366.50", "GST Amount 163.99", "Grand Total 1530",
              "Rs. Rupees One Thousand Five Hundred and Thirty Only", "Declaration:", "For Sree Medicals",
              "Authorised Signatory", "Receiver's Signature"})
            QVERIFY2(page.contains(QLatin1String(expected)), expected);
        QVERIFY(page.contains(QStringLiteral("Amount in Words:")));
    }

    void threePagesRepeatTheHeaderAndHeadingRow()
    {
        // The page count rests on the height of the rows and of the repeated header, so a change
        // of layout can move it without any row being lost.
        const QStringList pages = pagesOf(sampleChallan(), challanLines(110), QStringLiteral("challan"));
        QCOMPARE(pages.size(), 3);
        int rows = 0;
        for (int p = 0; p < 3; ++p) {
            const QString page = flat(pages[p]);
            QVERIFY(page.contains(QStringLiteral("DELIVERY CHALLAN")));
            QVERIFY(page.contains(QStringLiteral("Recipient: Lakeshore Clinic")));
            QVERIFY(page.contains(QStringLiteral("Medicine Name")));
            // The pack size is printed once for each line, so its count over the pages shows
            // whether a page break dropped or repeated a row.
            rows += int(page.count(QStringLiteral("(10 TAB)")));
        }
        QCOMPARE(rows, 110);
        // The rows keep their order over the pages; the totals and declaration close the last page.
        QVERIFY(pages[0].contains(QStringLiteral("Line 001")));
        QVERIFY(pages[2].contains(QStringLiteral("Line 110")));
        QVERIFY(!flat(pages[0]).contains(QStringLiteral("Grand Total")));
        QVERIFY(!flat(pages[1]).contains(QStringLiteral("Grand Total")));
        QVERIFY(flat(pages[2]).contains(QStringLiteral("Grand Total 1530")));
        QVERIFY(flat(pages[2]).contains(QStringLiteral("Authorised Signatory")));
    }

    void absentValuesPrintADash()
    {
        json challan = sampleChallan();
        for (const char* key : {"challanDate", "transportMode", "vehicleNumber", "recipientPhone"})
            challan.erase(key);
        // An empty name is treated unlike the erased keys above: no dash is printed, so once the
        // spaces are closed up "Recipient:" is followed directly by "Address:".
        challan["recipientName"] = "";
        const QString page = flat(pagesOf(challan, {}).value(0));
        QVERIFY(page.contains(QStringLiteral("Date: -")));
        QVERIFY(page.contains(QStringLiteral("Transport Mode: -")));
        QVERIFY(page.contains(QStringLiteral("Vehicle No: -")));
        QVERIFY(page.contains(QStringLiteral("Phone: -")));
        QVERIFY(page.contains(QStringLiteral("Recipient: Address:")));
    }

    // Quantities with a fraction keep up to two decimals instead of being rounded to whole units.
    void lineCells_data()
    {
        // Each expected phrase joins neighbouring cells. Cells with no text vanish when the white
        // space is closed up, which is why "Syrup" can stand right before its quantity although
        // HSN, batch and expiry lie between them.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("cells");
        QTest::newRow("fractional quantity")
            << QByteArray(R"({"medicineName":"Syrup","quantity":2.5,"unitPrice":40})") << QStringLiteral("Syrup 2.5 40.00");
        // 1.255 has no exact binary form and is held as slightly less, so two decimals give 1.25,
        // not 1.26.
        QTest::newRow("two decimals at most")
            << QByteArray(R"({"medicineName":"Syrup","quantity":1.255,"freeQuantity":0.5,"unitPrice":40})")
            << QStringLiteral("Syrup 1.25+0.5 40.00");
        QTest::newRow("whole quantity held as a real")
            << QByteArray(R"({"medicineName":"Syrup","quantity":3.0,"unitPrice":40})") << QStringLiteral("Syrup 3 40.00");
        QTest::newRow("empty pack, name alone")
            << QByteArray(R"({"medicineName":"Gauze","packSize":"","quantity":1,"unitPrice":5})")
            << QStringLiteral("Gauze 1 5.00");
        QTest::newRow("unreadable expiry of five characters")
            << QByteArray(R"({"medicineName":"Ors","batchNumber":"B9","expiryDate":"MAR26","quantity":1})")
            << QStringLiteral("Ors B9 MAR26 1");
        // The phrase runs on to the rate to prove that nothing stands between batch and quantity;
        // the absent unitPrice prints as 0.00.
        QTest::newRow("unreadable short expiry prints nothing")
            << QByteArray(R"({"medicineName":"Ors","batchNumber":"B9","expiryDate":"3/26","quantity":1})")
            << QStringLiteral("Ors B9 1 0.00");
    }
    void lineCells()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, cells);
        const QString page = flat(pagesOf(sampleChallan(), {json::parse(line.toStdString())}).value(0));
        QVERIFY2(page.contains(cells), qPrintable(page));
    }

    void amountsInWords_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("grand");
        QTest::addColumn<QString>("words");
        QTest::newRow("lakh") << 1234567.0 << QStringLiteral("1234567")
                              << QStringLiteral("Twelve Lakh Thirty Four Thousand Five Hundred and Sixty Seven");
        // Groups that are zero are left out of the words: 10005000 is one crore and five thousand,
        // with no mention of lakhs or hundreds.
        QTest::newRow("crore") << 10005000.0 << QStringLiteral("10005000") << QStringLiteral("One Crore Five Thousand");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0") << QStringLiteral("Zero");
        // A negative total (a returned consignment) reads as a negative amount instead of failing.
        QTest::newRow("negative") << -2.5 << QStringLiteral("-3") << QStringLiteral("Minus Three");
    }
    void amountsInWords()
    {
        QFETCH(double, total);
        QFETCH(QString, grand);
        QFETCH(QString, words);
        json challan = sampleChallan();
        // The subtotal and GST keep their sample values, so a match shows that the grand total is
        // taken from totalValue and not added up again.
        challan["totalValue"] = total;
        const QString page = flat(pagesOf(challan, {}).value(0));
        QVERIFY2(page.contains(QStringLiteral("Rs. Rupees ") + words + QStringLiteral(" Only")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Grand Total ") + grand));
    }

    void datesPrintInLocalTime()
    {
        json challan = sampleChallan();
        // 19:30 UTC on 31 March is 01:00 on 1 April at UTC+5:30, so a date printed without
        // conversion would show the wrong day.
        challan["challanDate"] = "2025-03-31T19:30:00Z";
        QVERIFY(flat(pagesOf(challan, {}).value(0)).contains(QStringLiteral("Date: 01/04/2025")));
        challan["challanDate"] = "not a date";
        QVERIFY(flat(pagesOf(challan, {}).value(0)).contains(QStringLiteral("Date: -")));
    }

    // A number held as text is refused rather than converted, in the challan as well as in a line,
    // and for the line the message has to name the key at fault.
    void faults()
    {
        json challan = sampleChallan();
        challan["totalValue"] = "1530.49";
        QVERIFY(generate(challan, {}).isFailure());
        auto lines = challanLines(1);
        lines[0]["unitPrice"] = "25";
        const auto result = generate(sampleChallan(), lines);
        QVERIFY(result.isFailure());
        QVERIFY(result.failure().message.contains(QStringLiteral("unitPrice")));
        // A line taller than a whole page below the header cannot be placed.
        lines = challanLines(1);
        // Ten characters repeated 600 times make a name of 6000, which wraps to more height than a
        // page offers; generation must then report a failure.
        lines[0]["medicineName"] = QString(QStringLiteral("Long name ")).repeated(600).toStdString();
        QVERIFY(generate(sampleChallan(), lines).isFailure());
    }
};

QTEST_MAIN(ChallanPdf)
#include "tst_challan_pdf.moc"
