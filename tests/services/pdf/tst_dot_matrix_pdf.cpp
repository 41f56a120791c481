/*
 * Checks the dot matrix invoice layout by making real PDFs and reading them back. The tests start
 * from sample invoice JSON, often patched, which goes through InvoiceDocument::fromJson and the
 * service; the helpers wait for the coroutine and hand back the text page by page. An expected
 * string is usually a run of neighbouring cells, so it pins down column order and rounding
 * together. The tests of faults and of the signature image look at the raw result instead. The
 * time zone is set for the whole process before the first test, and the printed bill date depends
 * on it.
 */
#include <QTest>

#include <QCoro/QCoroTask>

#include "services/dot_matrix_pdf_service.h"

#include "invoice_fixtures.h"
#include "pdf_text.h"
#include "support/await.h"

#include <ctime>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Returns the Result as it is, so that a test can expect a failure; pagesOf builds on it for
// documents that should succeed. An absent signature and an empty one are different arguments
// here, and signatureImage uses both.
Result<QByteArray> generate(const json& invoice, const std::vector<json>& items, std::optional<QByteArray> signature = {})
{
    DotMatrixPdfService service;
    return await(service.generateInvoicePdf(InvoiceDocument::fromJson(invoice, items), sampleStore(), signature));
}

// A failed generation becomes a warning and an empty list, so the caller's page count check fails
// with the reason in the log. The pages keep their line breaks; callers flatten them before
// looking for text that runs over several cells.
QStringList pagesOf(const json& invoice, const std::vector<json>& items, std::optional<QByteArray> signature = {},
                    const QString& keepAs = {})
{
    const auto result = generate(invoice, items, signature);
    if (result.isFailure()) {
        qWarning() << "generation failed:" << result.failure().message;
        return {};
    }
    if (!keepAs.isEmpty())
        keepPdf(result.data(), keepAs);
    return pdfPages(result.data());
}

// Anything but exactly one page gives an empty string, so a check for a text that must be present
// also fails when the document runs over to a second page.
QString onlyPage(const json& invoice, const std::vector<json>& items)
{
    const QStringList pages = pagesOf(invoice, items);
    return pages.size() == 1 ? flat(pages[0]) : QString();
}

} // namespace

class DotMatrixPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other test functions. tzset makes the C library take up
    // the new TZ at once.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Kolkata");
        tzset();
    }

    // An invoice without lines still prints the column titles, the totals and the amount in words.
    // A document of one page carries no "Pg" label; footerOnlyPageCarriesLabels shows it appearing
    // with two pages.
    void emptyInvoice()
    {
        json invoice = sampleInvoice();
        // Tax amounts on an invoice whose lines add up to nothing: the discount is worked out by
        // subtraction, so they surface there as 11.00 beside the two 5.50 cells.
        invoice["cgstAmount"] = 5.5;
        invoice["sgstAmount"] = 5.5;
        const QStringList pages = pagesOf(invoice, {}, {}, QStringLiteral("dot-matrix-empty"));
        QCOMPARE(pages.size(), 1);
        const QString page = flat(pages[0]);
        QVERIFY(page.contains(QStringLiteral("GST INVOICE")));
        QVERIFY(!page.contains(QStringLiteral("Pg ")));
        QVERIFY(page.contains(QStringLiteral("PARTICULARS")));
        QVERIFY(page.contains(QStringLiteral("GST-> I.QTY. 0")));
        // SUB TOTAL, DISCOUNT (0 - (0 - 5.5 - 5.5)), CGST, SGST, CR./DR. NOTE, NET TOTAL, PARTY TOTAL, IT
        QVERIFY2(page.contains(QStringLiteral("0.00 11.00 5.50 5.50 0.00 0.00 0 0")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Rs. Zero Only")));
    }

    void headerCells()
    {
        json invoice = sampleInvoice();
        invoice["customerAddress"] = "";
        invoice["customerState"] = "Kerala";
        invoice["customerStateCode"] = "32";
        invoice["dlNumber"] = "DL-9";
        const QString page = onlyPage(invoice, sampleItems(1));
        for (const char* expected : {"SREE MEDICALS", "12 MG Road, Kochi", "Kerala, Code: 32", "Phone : 9847012345",
                                     "D.L.No. : KL-EKM-123", "GST No. : 32ABCDE1234F1Z5", "FSSAI No. : 11223344556677",
                                     "M/S Asha Menon", "BILL NO : INV-000123", "BILL DT : 01-04-2025", "Payment : Cash",
                                     "D.L.No. : DL-9", "Ph : 9000000001"})
            QVERIFY2(page.contains(QLatin1String(expected)), expected);
        // With an empty address the party's state is left out; its code stays.
        QCOMPARE(page.count(QStringLiteral("Code: 32")), 2);
        // A single match means that the name comes from one party's cells alone, while the code 32
        // is printed for both.
        QCOMPARE(page.count(QStringLiteral("Kerala")), 1);
    }

    // 18 rows take 18 x 13.5 = 243 points and leave 39.33 of the 282.33, less than the footer's
    // 85. The footer therefore moves to a second page by itself, and that page repeats the column
    // titles although no row follows them.
    void footerOnlyPageCarriesLabels()
    {
        // Seven store lines: 282.33 points of items; 18 rows of 13.5 fit, but not with the footer's 85.
        json invoice = sampleInvoice();
        const QStringList pages = pagesOf(invoice, sampleItems(18), {}, QStringLiteral("dot-matrix-footer-page"));
        QCOMPARE(pages.size(), 2);
        QVERIFY(flat(pages[0]).contains(QStringLiteral("Pg 1/2")));
        QVERIFY(flat(pages[1]).contains(QStringLiteral("Pg 2/2")));
        QCOMPARE(pages[0].count(QStringLiteral("Medicine ")), 18);
        QCOMPARE(pages[1].count(QStringLiteral("Medicine ")), 0);
        QVERIFY(flat(pages[1]).contains(QStringLiteral("PARTICULARS")));
        QVERIFY(!flat(pages[0]).contains(QStringLiteral("PARTY")));
        QVERIFY(flat(pages[1]).contains(QStringLiteral("Authorised Signatory")));
    }

    // An estimate drops the GST figures, the party's "M/S" line and the signature labels, but in
    // this layout it keeps the store's name. A signature image is passed in on purpose, to show
    // that the labels stay away even then.
    void estimate()
    {
        json invoice = sampleInvoice();
        invoice["isZeroGst"] = true;
        invoice["isPaid"] = false;
        // The 12 percent GST must have no effect: with it the amount would be 201.60 instead of
        // 180.00.
        const json item{{"medicineName", "Cal"}, {"quantity", 2}, {"unitPrice", 100}, {"gstPercent", 12},
                        {"itemDiscountPercent", 10}};
        const QStringList pages = pagesOf(invoice, {item}, pngImage(200, 50, Qt::blue), QStringLiteral("dot-matrix-estimate"));
        QCOMPARE(pages.size(), 1);
        const QString page = flat(pages[0]);
        QVERIFY(page.contains(QStringLiteral("ROUGH ESTIMATE")));
        QVERIFY(page.contains(QStringLiteral("SREE MEDICALS")));
        QVERIFY(!page.contains(QStringLiteral("M/S")));
        QVERIFY(page.contains(QStringLiteral("Est No : INV-000123")));
        QVERIFY(!page.contains(QStringLiteral("GST->")));
        QVERIFY(!page.contains(QStringLiteral("CGST")));
        QVERIFY(!page.contains(QStringLiteral("Signatory")));
        QVERIFY(!page.contains(QStringLiteral("Receiver's")));
        // No GST on the line amount: 90 x 2.
        QVERIFY2(page.contains(QStringLiteral("Cal 0.00 2 100.00 10 180.00")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("** CREDIT SALE ** PENDING")));
        QVERIFY(page.contains(QStringLiteral("Rs. One Hundred and Eighty Only")));
    }

    // Empty cells leave nothing in the flattened text, so "Cal 0.00" jumps from the name over
    // pack, HSN, batch and expiry to the MRP. In the first row a discount of 20 on 2 x 100 prints
    // as 10 percent, and the amount is 180 x 1.12 = 201.60.
    void itemRows_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("row");
        // PARTICULARS PACK HSN BATCH EXP MRP QTY RATE DIS GST AMOUNT
        QTest::newRow("discount amount as a percent")
            << QByteArray(R"({"medicineName":"Cal","quantity":2,"unitPrice":100,"gstPercent":12,"discountAmount":20})")
            << QStringLiteral("Cal 0.00 2 100.00 10 12 201.60");
        // Free pieces are shown behind the billed quantity as "2+1" and are not charged: 2 x 10
        // with 5 percent GST is the 21.00 printed.
        QTest::newRow("free quantity, expiry, plain amount")
            << QByteArray(R"({"medicineName":"Ors","quantity":2,"freeQuantity":1,"unitPrice":10,"gstPercent":5,
                             "totalPrice":21.0,"batchNumber":"B7","expiryDate":"2026-03-31","mrp":12})")
            << QStringLiteral("Ors B7 03/26 12.00 2+1 10.00 0 5 21.00");
        // "3/26" is not a full date, so it is printed unchanged instead of failing the document.
        // Without an MRP or a GST rate those cells print 0.00 and 0.
        QTest::newRow("unreadable short expiry prints as it is")
            << QByteArray(R"({"medicineName":"Ors","quantity":1,"unitPrice":10,"batchNumber":"B7","expiryDate":"3/26"})")
            << QStringLiteral("Ors B7 3/26 0.00 1 10.00 0 0 10.00");
        // 100 less 12.25 percent is 87.75, and with 2.5 percent GST 89.94375, printed as 89.94.
        // Percentages show just the decimals they need: 2.5 here, but 12 in the first row.
        QTest::newRow("percent with a fraction")
            << QByteArray(R"({"medicineName":"Zinc","quantity":1,"unitPrice":100,"gstPercent":2.5,"itemDiscountPercent":12.25})")
            << QStringLiteral("Zinc 0.00 1 100.00 12.25 2.5 89.94");
    }
    void itemRows()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, row);
        const QString page = onlyPage(sampleInvoice(), {json::parse(item.toStdString())});
        QVERIFY2(page.contains(row), qPrintable(page));
    }

    // One scheme line is enough to give the table its SCH column, and the other line then prints 0
    // in it. For that other line the amount is 50 less 10 percent = 45, times 2 = 90, and with 12
    // percent GST 100.80.
    void schemeColumnOnEveryPageOnceAnyItemHasIt()
    {
        auto items = sampleItems(2);
        items[1]["schemeDiscountPercent"] = 5;
        items[0]["itemDiscountPercent"] = 10;
        for (json& item : items)
            item.erase("totalPrice"); // the amounts as the lines compute them
        const QString page = onlyPage(sampleInvoice(), items);
        QVERIFY(page.contains(QStringLiteral("SCH")));
        // The row without trade or scheme takes its discount from itemDiscountPercent.
        QVERIFY2(page.contains(QStringLiteral("Medicine 01 Strip 3004 B1 03/26 60.00 2 50.00 0 10 12 100.80")),
                 qPrintable(page));
        // The scheme row: net 50 x 0.95, amount 95 x 1.05.
        QVERIFY2(page.contains(QStringLiteral("Medicine 02 Strip 3004 B2 03/26 60.00 2 50.00 5 0 5 99.75")),
                 qPrintable(page));
    }

    // Slabs are listed with half the rate and half the tax each: 1000 at 12 percent gives 60 + 60,
    // 250 at 5 percent gives 6.25 + 6.25. The total 1382.50 is rounded up to 1383 before it is put
    // into words. For 429.28 at 18 percent the tax is 77.27, an odd number of paise, so SGST gets
    // 38.64 and CGST the remaining 38.63.
    void gstSlabLineAndQuantitySum()
    {
        const std::vector<json> items{
            json{{"medicineName", "A"}, {"quantity", 10}, {"unitPrice", 100.0}, {"gstPercent", 12}},
            json{{"medicineName", "B"}, {"quantity", 2.5}, {"unitPrice", 100.0}, {"gstPercent", 5}}};
        const QString page = onlyPage(sampleInvoice(), items);
        QVERIFY2(page.contains(QStringLiteral(
                     "GST->1000.00*6.0+6.0%=60.00SGST+60.00CGST, 250.00*2.5+2.5%=6.25SGST+6.25CGST I.QTY. 12.5")),
                 qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Rs. One Thousand Three Hundred and Eighty Three Only")));
        // The halves of a slab add up to its GST.
        const QString odd = onlyPage(sampleInvoice(), {json{{"medicineName", "A"}, {"quantity", 1}, {"unitPrice", 429.28}, {"gstPercent", 18}}});
        QVERIFY2(odd.contains(QStringLiteral("GST->429.28*9.0+9.0%=38.64SGST+38.63CGST")), qPrintable(odd));
    }

    // Paid and due are the invoice's own figures, not worked out from the lines. In the second
    // half both are still set, and isPaid alone removes the credit line.
    void paymentLine()
    {
        json invoice = sampleInvoice();
        invoice["isPaid"] = false;
        invoice["amountPaid"] = 500;
        invoice["amountRemaining"] = 735.0;
        QVERIFY(onlyPage(invoice, sampleItems(1)).contains(QStringLiteral("** CREDIT SALE ** PENDING Paid: Rs.500.00 Due: Rs.735.00")));
        invoice["isPaid"] = true;
        QVERIFY(!onlyPage(invoice, sampleItems(1)).contains(QStringLiteral("CREDIT SALE")));
    }

    void billDateInLocalTime()
    {
        json invoice = sampleInvoice();
        // 19:00 UTC is 00:30 on the next day in India, so the bill is dated 1 April.
        invoice["createdAt"] = "2025-03-31T19:00:00Z";
        QVERIFY(onlyPage(invoice, {}).contains(QStringLiteral("BILL DT : 01-04-2025")));
    }

    // Searches the PDF's bytes for an image object, since an image leaves no trace in the
    // extracted text. The second document passes a signature that is present but empty: it must
    // count as none, and it shows that the layout holds no other image.
    void signatureImage()
    {
        const auto result = generate(sampleInvoice(), sampleItems(1), pngImage(200, 50, Qt::blue));
        QVERIFY(result.isSuccess());
        keepPdf(result.data(), QStringLiteral("dot-matrix-signature"));
        QVERIFY(result.data().contains("/Subtype /Image"));
        const auto plain = generate(sampleInvoice(), sampleItems(1), QByteArray());
        QVERIFY(plain.isSuccess());
        QVERIFY(!plain.data().contains("/Subtype /Image"));
    }

    void faults_data()
    {
        QTest::addColumn<QByteArray>("invoicePatch");
        QTest::addColumn<QByteArray>("itemPatch");
        QTest::newRow("rate as text") << QByteArray("{}") << QByteArray(R"({"unitPrice":"10"})");
        QTest::newRow("free quantity as text") << QByteArray("{}") << QByteArray(R"({"freeQuantity":"1"})");
        QTest::newRow("quantity as text on a sale") << QByteArray("{}") << QByteArray(R"({"quantity":"2"})");
        QTest::newRow("date as a number") << QByteArray(R"({"createdAt":20250401})") << QByteArray("{}");
    }
    // update replaces the patched keys and keeps the rest, so "{}" leaves its side untouched and
    // each row brings in a single wrong type. The fault has to come back as a failed Result.
    void faults()
    {
        QFETCH(QByteArray, invoicePatch);
        QFETCH(QByteArray, itemPatch);
        json invoice = sampleInvoice();
        invoice.update(json::parse(invoicePatch.toStdString()));
        auto items = sampleItems(2);
        items[0].update(json::parse(itemPatch.toStdString()));
        QVERIFY(generate(invoice, items).isFailure());
    }

    // The same text quantity that fails a sale is accepted on an estimate: it is printed as
    // written, and the line's amount is 0.00 rather than 3 x 10.
    void quantityAsTextOnAnEstimatePrintsAsItIs()
    {
        json invoice = sampleInvoice();
        invoice["isZeroGst"] = true;
        const json item{{"medicineName", "Ors"}, {"quantity", "3"}, {"unitPrice", 10}};
        QVERIFY(onlyPage(invoice, {item}).contains(QStringLiteral("Ors 0.00 3 10.00 0 0.00")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class, for the test to link.
QTEST_MAIN(DotMatrixPdf)
#include "tst_dot_matrix_pdf.moc"
