/*
 * Checks the full-page invoice PDF: its page breaks, header, item rows, tax summary, totals,
 * amount in words, and the labels for estimates and notes. Sample JSON, usually patched, goes
 * through InvoiceDocument::fromJson and PdfGenerationService; the helpers wait for the coroutine
 * and return the text of the pages, which the tests flatten and search for runs of neighbouring
 * cells. Tests that need another store, several invoices or a pending task call the service
 * themselves, and a few look at a single function or at the input parsing alone. Expected dates
 * rely on the time zone set before the first test.
 */
#include <QTest>

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTimer>

#include "features/billing/logic/cart_operations.h"
#include "services/pdf/document_values.h"
#include "services/pdf_generation_service.h"

#include "invoice_fixtures.h"
#include "pdf_text.h"
#include "support/await.h"

#include <ctime>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The logo comes before the signature in the arguments, and both are optional images of the same
// type, so swapping them would still compile. The Result is returned untouched for the tests that
// expect a failure.
Result<QByteArray> generate(const json& invoice, const std::vector<json>& items, InvoiceDocumentKind kind = {},
                            std::optional<QByteArray> logo = {}, std::optional<QByteArray> signature = {})
{
    PdfGenerationService service;
    return await(service.generateInvoicePdf(InvoiceDocument::fromJson(invoice, items), sampleStore(), logo, signature, kind));
}

// The pages of a document that must be made without a fault.
QStringList pagesOf(const json& invoice, const std::vector<json>& items, InvoiceDocumentKind kind = {},
                    std::optional<QByteArray> logo = {}, std::optional<QByteArray> signature = {},
                    const QString& keepAs = {})
{
    const auto result = generate(invoice, items, kind, logo, signature);
    // A failure is logged and turned into an empty list. Tests that then ask for value(0) get an
    // empty string instead of an access out of range, and their check for an expected text fails.
    if (result.isFailure()) {
        qWarning() << "generation failed:" << result.failure().message;
        return {};
    }
    if (!keepAs.isEmpty())
        keepPdf(result.data(), keepAs);
    return pdfPages(result.data());
}

// Used with "Medicine " and its trailing space to count the item rows on a page, as the sample
// lines are named "Medicine 01", "Medicine 02" and so on.
int count(const QString& text, const QString& what)
{
    return int(text.count(what));
}

} // namespace

class InvoicePdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Printed dates follow the machine's time zone; the tests run in India's.
        qputenv("TZ", "Asia/Kolkata");
        // Makes the C library read the changed TZ now, before any test formats a date.
        tzset();
    }

    // Without lines the items table is left out altogether, titles included, while the tax
    // summary, the words and the signature label of the footer are still printed.
    void emptyInvoiceIsOnePageWithTheFooter()
    {
        json invoice = sampleInvoice();
        // With no customer name the party is printed as "Walk-in Customer".
        invoice.erase("customerName");
        const QStringList pages = pagesOf(invoice, {}, {}, {}, {}, QStringLiteral("empty"));
        QCOMPARE(pages.size(), 1);
        const QString page = flat(pages[0]);
        QVERIFY(page.contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(page.contains(QStringLiteral("SREE MEDICALS")));
        QVERIFY(page.contains(QStringLiteral("Invoice No: INV-000123")));
        QVERIFY(page.contains(QStringLiteral("Party: Walk-in Customer")));
        QVERIFY2(!page.contains(QStringLiteral("PARTICULARS")), "no items table without items");
        QVERIFY(page.contains(QStringLiteral("TAX SUMMARY")));
        QVERIFY(page.contains(QStringLiteral("Rs. Rupees Zero Only")));
        QVERIFY(page.contains(QStringLiteral("Authorised Signatory")));
    }

    // 22 rows fill the first page and the other 18 go on the second. The room left there does not
    // hold the footer, so it gets a third page without rows. Every page still shows the invoice
    // number and its place among the three.
    void fortyLinesRunOverThreePages()
    {
        json invoice = sampleInvoice();
        invoice.erase("customerPhone"); // two info rows: 22 one-line rows fit a page
        const QStringList pages = pagesOf(invoice, sampleItems(40), {}, {}, {}, QStringLiteral("forty"));
        QCOMPARE(pages.size(), 3);
        QCOMPARE(count(pages[0], QStringLiteral("Medicine ")), 22);
        QCOMPARE(count(pages[1], QStringLiteral("Medicine ")), 18);
        QCOMPARE(count(pages[2], QStringLiteral("Medicine ")), 0);
        for (int p = 0; p < 3; ++p) {
            QVERIFY(flat(pages[p]).contains(QStringLiteral("Page %1 of 3").arg(p + 1)));
            QVERIFY(flat(pages[p]).contains(QStringLiteral("Invoice No: INV-000123")));
            // The footer is on the last page only.
            QCOMPARE(flat(pages[p]).contains(QStringLiteral("Rs. Rupees")), p == 2);
        }
        QVERIFY(pages[0].contains(QStringLiteral("Medicine 01")));
        // The first row after the break must be number 23: together with the counts this shows
        // that no line is lost or printed twice where the page ends.
        QVERIFY(pages[1].contains(QStringLiteral("Medicine 23")));
        QVERIFY(pages[1].contains(QStringLiteral("Medicine 40")));
        // 40 lines of 100 at 12, 5 and 18 percent: 14, 13 and 13 lines.
        const QString last = flat(pages[2]);
        // Each slab's tax is halved: 1400 at 12 percent is 168, so 84 + 84; 1300 at 5 percent is
        // 65, so 32.50 each; 1300 at 18 percent is 234, so 117 each.
        QVERIFY(last.contains(QStringLiteral("GST 12.0% 1400.00 0.00 84.00 84.00")));
        QVERIFY(last.contains(QStringLiteral("GST 5.0% 1300.00 0.00 32.50 32.50")));
        QVERIFY(last.contains(QStringLiteral("GST 18.0% 1300.00 0.00 117.00 117.00")));
        // The halves add up to 84 + 32.50 + 117 = 233.50, and 4000 + 467 gives the net total
        // 4467.00. Behind it come the party total in whole rupees and the number of lines.
        QVERIFY(last.contains(QStringLiteral("4000.00 0.00 233.50 233.50 0.00 4467.00 4467 40")));
        QVERIFY(last.contains(QStringLiteral("Rs. Rupees Four Thousand Four Hundred and Sixty Seven Only")));
    }

    // Logo, signature and the party's GST number are all supplied, so the missing texts are the
    // estimate's doing and not a gap in the input. Unlike the dot matrix estimate, this one hides
    // the store's name as well.
    void estimateHidesTheStoreAndEveryGstFigure()
    {
        json invoice = sampleInvoice();
        invoice["isZeroGst"] = true;
        invoice["isPaid"] = false;
        invoice["customerGstNumber"] = "32AAAAA0000A1Z5";
        const QStringList pages = pagesOf(invoice, sampleItems(3), {}, pngImage(40, 40, Qt::red),
                                          pngImage(200, 60, Qt::blue), QStringLiteral("estimate"));
        QCOMPARE(pages.size(), 1);
        const QString page = flat(pages[0]);
        QVERIFY(page.contains(QStringLiteral("ROUGH ESTIMATE")));
        QVERIFY(!page.contains(QStringLiteral("SREE MEDICALS")));
        QVERIFY(!page.contains(QStringLiteral("GSTIN")));
        QVERIFY(page.contains(QStringLiteral("Estimate No: INV-000123")));
        QVERIFY(!page.contains(QStringLiteral("Party GSTIN")));
        QVERIFY(!page.contains(QStringLiteral("GST.")));
        QVERIFY(!page.contains(QStringLiteral("TAX SUMMARY")));
        QVERIFY(!page.contains(QStringLiteral("SGST")));
        QVERIFY(!page.contains(QStringLiteral("EXTRA")));
        QVERIFY(!page.contains(QStringLiteral("Authorised Signatory")));
        QVERIFY(!page.contains(QStringLiteral("Receiver's Signature")));
        // Zero GST: amounts without tax, 3 x 100.
        QVERIFY(page.contains(QStringLiteral("SUB TOTAL DISCOUNT NET TOTAL PARTY TOTAL ITEMS")));
        // With their GST of 12, 5 and 18 percent the three lines would come to 335; the estimate
        // has to show 300 as sub total, net total and party total alike.
        QVERIFY(page.contains(QStringLiteral("300.00 0.00 300.00 300 3")));
        QVERIFY(page.contains(QStringLiteral("Payment Status: PENDING")));
        QVERIFY(page.contains(QStringLiteral("Rs. Rupees Three Hundred Only")));
    }

    // A second flag leads to the same layout. It is set by itself here, so the title and the
    // number's label depend on excludeFromGst and not on isZeroGst.
    void excludedFromGstIsAnEstimateToo()
    {
        json invoice = sampleInvoice();
        invoice["excludeFromGst"] = true;
        const QString page = flat(pagesOf(invoice, sampleItems(1)).value(0));
        QVERIFY(page.contains(QStringLiteral("ROUGH ESTIMATE")));
        QVERIFY(page.contains(QStringLiteral("Estimate No:")));
    }

    // The label follows the document kind passed to the service, not the JSON. A debit note takes
    // its number from creditNoteNumber too, and with both flags set the debit label is used.
    void noteLabels_data()
    {
        QTest::addColumn<bool>("credit");
        QTest::addColumn<bool>("debit");
        QTest::addColumn<QString>("label");
        QTest::newRow("credit note") << true << false << QStringLiteral("Credit Note No: CN-7");
        QTest::newRow("debit note") << false << true << QStringLiteral("Debit Note No: CN-7");
        QTest::newRow("debit wins over credit") << true << true << QStringLiteral("Debit Note No: CN-7");
    }
    void noteLabels()
    {
        QFETCH(bool, credit);
        QFETCH(bool, debit);
        QFETCH(QString, label);
        json invoice = sampleInvoice();
        // Removed so that the number printed behind the label can come from creditNoteNumber
        // alone.
        invoice.erase("invoiceNumber");
        invoice["creditNoteNumber"] = "CN-7";
        // The kind is filled in order, credit first and then debit. The PDF is kept for the plain
        // credit note; the other rows pass an empty name, which skips keepPdf.
        const QStringList pages = pagesOf(invoice, sampleItems(2), {credit, debit}, {}, {},
                                          credit && !debit ? QStringLiteral("credit-note") : QString());
        QCOMPARE(pages.size(), 1);
        QVERIFY2(flat(pages[0]).contains(label), qPrintable(flat(pages[0])));
        QVERIFY(flat(pages[0]).contains(QStringLiteral("SREE MEDICALS")));
    }

    void logoAndSignatureShrinkTheItemArea()
    {
        // Bare invoice: 297.53 points for items; with a logo 285.53; the last row needs 117 beside it
        // with a signature. 13 rows: one page without the images, a footer page with them.
        json invoice = sampleInvoice();
        invoice.erase("customerPhone");
        // The control case: the same 13 rows without images share their page with the footer, so
        // the second page below is caused by the images and not by the number of rows.
        QCOMPARE(pagesOf(invoice, sampleItems(13)).size(), 1);
        const QStringList pages = pagesOf(invoice, sampleItems(13), {}, pngImage(64, 64, Qt::red),
                                          pngImage(300, 80, Qt::blue), QStringLiteral("logo-signature"));
        QCOMPARE(pages.size(), 2);
        QCOMPARE(count(pages[0], QStringLiteral("Medicine ")), 13);
        QVERIFY(flat(pages[1]).contains(QStringLiteral("Page 2 of 2")));
        // A page that holds the footer alone has no column titles here, whereas the dot matrix
        // layout repeats them.
        QVERIFY(!pages[1].contains(QStringLiteral("PARTICULARS")));
        QVERIFY(flat(pages[1]).contains(QStringLiteral("For Sree Medicals")));
        QVERIFY(flat(pages[1]).contains(QStringLiteral("Authorised Signatory")));

        // The logo is on every page's header and the signature once, in the footer.
        const auto result = generate(invoice, sampleItems(13), {}, pngImage(64, 64, Qt::red), pngImage(300, 80, Qt::blue));
        QVERIFY(result.isSuccess());
        // The folder and the PDF in it are removed when the test function ends, also when a check
        // returns early.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("doc.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(result.data());
        // Closing writes out what is still buffered; pdfimages is another process and reads the
        // file from disk.
        file.close();
        QProcess images;
        // Needs Poppler's pdfimages on the PATH. If it cannot be started, waitForFinished returns
        // false and the test fails there.
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file.fileName()});
        QVERIFY(images.waitForFinished(30000));
        const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList sizes;
        // The first two lines of the listing are the column titles and a rule. Of the rest, field
        // 0 is the page and fields 3 and 4 are width and height, so an image of 64 by 64 pixels on
        // page one becomes "1:64 64".
        for (const QString& row : rows.mid(2))
            sizes << row.simplified().section(QLatin1Char(' '), 0, 0) + QLatin1Char(':')
                         + row.simplified().section(QLatin1Char(' '), 3, 4);
        // The comparison covers the whole list, so a signature on the first page or a logo missing
        // from the second would both show.
        QCOMPARE(sizes, (QStringList{QStringLiteral("1:64 64"), QStringLiteral("2:64 64"), QStringLiteral("2:300 80")}));
    }

    // Words are made from the party total, the grand total rounded to whole rupees, and grouped
    // the Indian way: 1234567 is 12 lakh, 34 thousand, 567.
    void amountInWords_data()
    {
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<QString>("partyTotal");
        QTest::addColumn<QString>("words");
        QTest::newRow("lakh") << 1234567.0 << QStringLiteral("1234567")
                              << QStringLiteral("Twelve Lakh Thirty Four Thousand Five Hundred and Sixty Seven");
        // 10005000 is one crore and five thousand; the empty lakh and hundred groups are skipped
        // and no "and" is added.
        QTest::newRow("crore") << 10005000.0 << QStringLiteral("10005000") << QStringLiteral("One Crore Five Thousand");
        // Exactly half a rupee goes up: 1234.50 is paid as 1235, and the words say 1235 too.
        QTest::newRow("half rupee up") << 1234.50 << QStringLiteral("1235")
                                       << QStringLiteral("One Thousand Two Hundred and Thirty Five");
        QTest::newRow("below half down") << 1530.49 << QStringLiteral("1530")
                                         << QStringLiteral("One Thousand Five Hundred and Thirty");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0") << QStringLiteral("Zero");
        // "and" joins the hundreds to what follows them. The row for 40 has no hundreds and so no
        // "and".
        QTest::newRow("hundred and") << 115.0 << QStringLiteral("115") << QStringLiteral("One Hundred and Fifteen");
        QTest::newRow("forty") << 40.0 << QStringLiteral("40") << QStringLiteral("Forty");
    }
    // The second check looks at the totals box, for example " 1234.50 1235 1 ": the net total
    // keeps its paise beside the rounded party total, and the last 1 is the number of lines.
    void amountInWords()
    {
        QFETCH(double, grandTotal);
        QFETCH(QString, partyTotal);
        QFETCH(QString, words);
        const QString page = flat(pagesOf(sampleInvoice(), itemsTotalling(grandTotal)).value(0));
        QVERIFY2(page.contains(QStringLiteral("Rs. Rupees ") + words + QStringLiteral(" Only")), qPrintable(page));
        // NET TOTAL, PARTY TOTAL and ITEMS (long figures wrap inside their narrow cells)
        if (partyTotal.size() <= 5)
            QVERIFY2(page.contains(QStringLiteral(" %1 %2 1 ").arg(QString::number(grandTotal, 'f', 2), partyTotal)),
                     qPrintable(page));
    }

    // Cells without a value vanish from the flattened text, so "Dolo 2" runs from the name over
    // the empty pack to the quantity. GST is printed with one decimal here, 12.0, where the dot
    // matrix rows show 12.
    void itemRows_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("row");
        // HSN PARTICULARS PACK QTY RATE NET GST DISC AMOUNT MRP BATCH EXP
        QTest::newRow("plain line prints its totalPrice")
            << QByteArray(R"({"medicineName":"Dolo","quantity":2,"unitPrice":50.0,"gstPercent":12,"totalPrice":112.0,"mrp":60})")
            << QStringLiteral("Dolo 2 50.00 50.00 12.0 0.00 112.00 60.00");
        // A queued sale's lines carry no totalPrice: they print as the server's copy does, with GST.
        QTest::newRow("no totalPrice: the line's total with its GST")
            << QByteArray(R"({"medicineName":"Dolo","quantity":2,"unitPrice":50.0,"gstPercent":12})")
            << QStringLiteral("Dolo 2 50.00 50.00 12.0 0.00 112.00 0.00");
        // 10.07 less 10 % is 9.06 taxable (the discount 1.007 rounded first), 0.45 GST: 9.51, not 9.52.
        QTest::newRow("a discounted line as the totals round it")
            << QByteArray(R"({"medicineName":"Vit","quantity":1,"unitPrice":10.07,"gstPercent":5,"itemDiscountPercent":10})")
            << QStringLiteral("Vit 1 10.07 9.06 5.0 10.00 9.51");
        // The stored total equals the calculated one of the row before, so a line reads the same
        // whether its JSON carries totalPrice or not.
        QTest::newRow("the line's stored total, discounted or not")
            << QByteArray(R"({"medicineName":"Vit","quantity":1,"unitPrice":10.07,"gstPercent":5,"itemDiscountPercent":10,"totalPrice":9.51})")
            << QStringLiteral("Vit 1 10.07 9.06 5.0 10.00 9.51");
        // The discount of 20 is for the whole line: 20 of 200 is 10 percent, which makes the net
        // rate 90.00 and the amount 180 x 1.12 = 201.60.
        QTest::newRow("discount amount as a percent")
            << QByteArray(R"({"medicineName":"Cal","quantity":2,"unitPrice":100,"gstPercent":12,"discountAmount":20})")
            << QStringLiteral("Cal 2 100.00 90.00 12.0 10.00 201.60");
        // The quantity prints in the form its JSON number has, so 2.0 stays "2.0" where 2 would be
        // "2". The free piece is added behind it and not charged, and the MRP cell is filled from
        // mrpPrice.
        QTest::newRow("free quantity and a real quantity")
            << QByteArray(R"({"medicineName":"Zinc","quantity":2.0,"freeQuantity":1,"unitPrice":10,"mrpPrice":12.5})")
            << QStringLiteral("Zinc 2.0+1 10.00 10.00 0.0 0.00 20.00 12.50");
        // The year has four digits in this layout; the dot matrix one prints the same date as
        // 03/26.
        QTest::newRow("expiry as month and year")
            << QByteArray(R"({"medicineName":"Ors","quantity":1,"unitPrice":10,"batchNumber":"B7","expiryDate":"2026-03-31"})")
            << QStringLiteral("B7 03/2026");
        // Text that is no date is cut to its first seven characters, the length of a "03/2026", so
        // "March 2026" ends after the 2.
        QTest::newRow("unreadable expiry prints seven characters")
            << QByteArray(R"({"medicineName":"Ors","quantity":1,"unitPrice":10,"batchNumber":"B7","expiryDate":"March 2026"})")
            << QStringLiteral("B7 March 2");
    }
    // The item travels through the data table as JSON text and is parsed here, which keeps the
    // difference between 2 and 2.0 that the quantity column prints.
    void itemRows()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, row);
        const QString page = flat(pagesOf(sampleInvoice(), {json::parse(item.toStdString())}).value(0));
        QVERIFY2(page.contains(row), qPrintable(page));
    }

    // A batch without an expiry, billed at the counter, prints an empty expiry, never a date made up for
    // it; the batch beside it prints its own.
    void aLineWithoutExpiryPrintsNone()
    {
        // Builds the line with the cart's own functions, from stock row through checkAdd and
        // makeLine to JSON, so the test covers what billing puts into the invoice and not a line
        // written by hand. A nullptr expiry becomes a JSON null.
        const auto counterLine = [](const char* name, const json& expiry) {
            const MedicineRow row = MedicineRow::fromJson(json{{"id", name}, {"name", name}, {"batchNumber", "DL4390"},
                                                               {"expiryDate", expiry}, {"sellingPrice", 28.0},
                                                               {"stockQuantity", 10}});
            return cart::makeLine(row, cart::checkAdd(BillingState{}, row), std::nullopt, false).toJson();
        };
        // The page is split into lines before anything is flattened, because the test asks what a
        // row ends with. Both lines share the batch number, which leaves the expiry as the
        // difference behind it.
        const QStringList page = pagesOf(sampleInvoice(), {counterLine("Dolo 650", nullptr),
                                                           counterLine("Pan 40", "2028-01-31T00:00:00.000")})
                                     .value(0)
                                     .split(QLatin1Char('\n'));
        // Returns the first line that contains the name, or an empty string when there is none,
        // which then fails the endsWith check.
        const auto rowOf = [&page](const QString& name) {
            for (const QString& line : page)
                if (line.contains(name))
                    return flat(line);
            return QString();
        };
        // Looks for a month and year anywhere in the row, so an invented expiry would be found in
        // another cell as well.
        const QRegularExpression monthAndYear(QStringLiteral("\\b\\d{2}/\\d{4}\\b"));
        QVERIFY2(rowOf(QStringLiteral("Dolo 650")).endsWith(QStringLiteral("DL4390")), qPrintable(rowOf(QStringLiteral("Dolo 650"))));
        QVERIFY(!rowOf(QStringLiteral("Dolo 650")).contains(monthAndYear));
        QVERIFY2(rowOf(QStringLiteral("Pan 40")).endsWith(QStringLiteral("DL4390 01/2028")), qPrintable(rowOf(QStringLiteral("Pan 40"))));
    }

    // The tax summary's CGST and SGST of a slab add up to its GST; the totals box shows the invoice's own
    // amounts, else the same split.
    // A printed amount that rounds to nothing has no sign (a discount left at -0.001 by a subtraction
    // printed "-0.00" in the totals box); anything that rounds to a paisa keeps it.
    void amountsRoundingToNothingHaveNoSign_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("printed");
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        QTest::newRow("a tenth of a paisa below") << -0.001 << 2 << "0.00";
        QTest::newRow("just under half a paisa below") << -0.0049 << 2 << "0.00";
        // The limit moves with the number of decimals: -0.04 disappears at one decimal but would
        // print as -0.04 at two.
        QTest::newRow("one decimal") << -0.04 << 1 << "0.0";
        QTest::newRow("a paisa below stays") << -0.006 << 2 << "-0.01";
        // 0.125 has an exact binary form, so this is a true half and not a value slightly beside
        // it. Rounding halves to even would give -0.12.
        QTest::newRow("an exact half away from zero") << -0.125 << 2 << "-0.13";
    }

    void amountsRoundingToNothingHaveNoSign()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, printed);
        // Calls the formatting function directly, without making a PDF, so every value can be
        // chosen exactly.
        QCOMPARE(pdfdoc::fixed(value, decimals), printed);
    }

    // 429.28 at 18 percent is 77.2704, rounded to 77.27, which has no equal halves in paise. CGST
    // gets 38.63 and SGST 38.64, and 429.28 + 77.27 gives the 506.55. Note the order of the cells:
    // the tax summary prints CGST before SGST, the totals box SGST before CGST.
    void taxHalvesAddUp()
    {
        const json line{{"medicineName", "Insulin"}, {"quantity", 1}, {"unitPrice", 429.28}, {"gstPercent", 18}};
        QString page = flat(pagesOf(sampleInvoice(), {line}).value(0));
        QVERIFY2(page.contains(QStringLiteral("GST 18.0% 429.28 0.00 38.63 38.64")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("38.64 38.63 0.00 506.55")), qPrintable(page));
        json invoice = sampleInvoice();
        // The halves are swapped against the calculated split, so the totals box shows which
        // source it used: it now reads 38.63 38.64 instead of 38.64 38.63.
        invoice["cgstAmount"] = 38.64; // the invoice's own figures are printed as they are
        invoice["sgstAmount"] = 38.63;
        page = flat(pagesOf(invoice, {line}).value(0));
        QVERIFY2(page.contains(QStringLiteral("38.63 38.64 0.00 506.55")), qPrintable(page));
    }

    void wholesaleShowsSchemeAndTradeDiscounts()
    {
        json invoice = sampleInvoice();
        invoice["isWholesale"] = true;
        // The item discount of 3 percent is there to be ignored. Were it applied on top of trade
        // and scheme, the net rate would fall below 85.50 and the amount below 957.60.
        const json item{{"medicineName", "Amox"}, {"quantity", 10}, {"unitPrice", 100.0}, {"gstPercent", 12},
                        {"tradeDiscountPercent", 10}, {"schemeDiscountPercent", 5}, {"itemDiscountPercent", 3}};
        const QString page = flat(pagesOf(invoice, {item}).value(0));
        QVERIFY(page.contains(QStringLiteral("S/DIS")));
        // net 100 x 0.9 x 0.95 = 85.50; amount 855 x 1.12 = 957.60; DISC is the trade discount
        QVERIFY2(page.contains(QStringLiteral("Amox 10 100.00 85.50 12.0 5.00 10.00 957.60")), qPrintable(page));
    }

    // The scheme column is left out completely instead of being printed with zeros. The check for
    // "DISC." makes sure that there is a table to look at.
    void retailWithoutTradeOrSchemeHasNoSchemeColumn()
    {
        const QString page = flat(pagesOf(sampleInvoice(), sampleItems(2)).value(0));
        QVERIFY(!page.contains(QStringLiteral("S/DIS")));
        QVERIFY(page.contains(QStringLiteral("DISC.")));
    }

    // The three steps build on one invoice. Unpaid, it reads PENDING; a paymentStatus of its own
    // replaces that word; and once isPaid is true the block disappears, although the status and
    // both amounts are still in the JSON.
    void paymentBlock()
    {
        json invoice = sampleInvoice();
        invoice["isPaid"] = false;
        invoice["amountPaid"] = 500;
        invoice["amountRemaining"] = 735.0;
        QString page = flat(pagesOf(invoice, sampleItems(1)).value(0));
        QVERIFY(page.contains(QStringLiteral("Payment Status: PENDING Credit Sale")));
        QVERIFY(page.contains(QStringLiteral("Paid: Rs. 500.00 Due: Rs. 735.00")));
        invoice["paymentStatus"] = "PARTIAL";
        page = flat(pagesOf(invoice, sampleItems(1)).value(0));
        QVERIFY(page.contains(QStringLiteral("Payment Status: PARTIAL")));
        invoice["isPaid"] = true;
        page = flat(pagesOf(invoice, sampleItems(1)).value(0));
        QVERIFY(!page.contains(QStringLiteral("Payment Status")));
        QVERIFY(!page.contains(QStringLiteral("Credit Sale")));
    }

    // With an empty address the state and its code follow the label directly, whereas the dot
    // matrix layout drops the state in that case. The licence number is read from customerDlNumber
    // here, while the dot matrix test sets dlNumber.
    void partyDetails()
    {
        json invoice = sampleInvoice();
        invoice["customerAddress"] = "";
        invoice["customerState"] = "Kerala";
        invoice["customerStateCode"] = "32";
        invoice["customerPanNumber"] = "ABCDE1234F";
        invoice["customerDlNumber"] = "DL-9";
        invoice["customerGstNumber"] = "32AAAAA0000A1Z5";
        invoice["paymentMode"] = "UPI";
        const QString page = flat(pagesOf(invoice, sampleItems(1)).value(0));
        QVERIFY(page.contains(QStringLiteral("Address: Kerala, Code: 32")));
        QVERIFY(page.contains(QStringLiteral("PAN: ABCDE1234F")));
        QVERIFY(page.contains(QStringLiteral("D.L No.: DL-9")));
        QVERIFY(page.contains(QStringLiteral("Party GSTIN: 32AAAAA0000A1Z5")));
        QVERIFY(page.contains(QStringLiteral("Payment: UPI")));
    }

    // Calls the service itself, since the generate helper passes the sample store unchanged. With
    // the address cleared, the line keeps the separator that would have followed it and begins
    // with "| State".
    void storeLineStartsWithTheSeparatorWithoutAnAddress()
    {
        PdfGenerationService service;
        StoreHeader store = sampleStore();
        store.address.clear();
        const auto result = await(service.generateInvoicePdf(InvoiceDocument::fromJson(sampleInvoice(), {}), store, {}, {}));
        QVERIFY(result.isSuccess());
        QVERIFY(flat(pdfPages(result.data()).value(0)).contains(QStringLiteral("| State: Kerala | State Code: 32")));
    }

    // The invoice's own terms replace the standard ones instead of being added to them. An empty
    // line and a line of spaces stand between the two terms, and both terms have to come through.
    void termsFromTheInvoice()
    {
        json invoice = sampleInvoice();
        invoice["termsAndConditions"] = "Keep cool\n\n   \nNo returns";
        const QString page = flat(pagesOf(invoice, {}).value(0));
        QVERIFY(page.contains(QStringLiteral("Keep cool")));
        QVERIFY(page.contains(QStringLiteral("No returns")));
        QVERIFY(!page.contains(QStringLiteral("Goods once sold")));
    }

    // Server timestamps are moments: they print as the date here (India), not the UTC date.
    void datesPrintInLocalTime_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("date");
        // 20:00 UTC is 01:30 on 1 April in India, so the printed day is one later than the written
        // one.
        QTest::newRow("after midnight in India") << QStringLiteral("2025-03-31T20:00:00Z") << QStringLiteral("01/04/2025");
        // The offset is India's own, so 23:30 stays on 31 March. Ignoring the offset and reading
        // the time as UTC would give 1 April.
        QTest::newRow("with an offset") << QStringLiteral("2025-03-31T23:30:00+05:30") << QStringLiteral("31/03/2025");
        // The fraction has seven digits, more than milliseconds, and must not make the date
        // unreadable. 18:45:10 UTC is 00:15:10 in India, just past midnight.
        QTest::newRow("fraction and zone") << QStringLiteral("2025-03-31T18:45:10.1234567Z") << QStringLiteral("01/04/2025");
        QTest::newRow("no zone: as written") << QStringLiteral("2025-04-01T10:00:00") << QStringLiteral("01/04/2025");
        QTest::newRow("date only") << QStringLiteral("2025-04-01") << QStringLiteral("01/04/2025");
    }
    void datesPrintInLocalTime()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, date);
        json invoice = sampleInvoice();
        invoice["createdAt"] = createdAt.toStdString();
        const QString page = flat(pagesOf(invoice, {}).value(0));
        QVERIFY2(page.contains(QStringLiteral("Date: ") + date), qPrintable(page));
    }

    // Each row gives a patch for the invoice, one for an item, and a part of the message. The
    // message must name the offending key, so that a user can tell which value stopped the
    // document.
    void faultsEndTheDocument_data()
    {
        QTest::addColumn<QByteArray>("invoicePatch");
        QTest::addColumn<QByteArray>("itemPatch");
        QTest::addColumn<QString>("message");
        QTest::newRow("price as text") << QByteArray("{}") << QByteArray(R"({"unitPrice":"12.5"})")
                                       << QStringLiteral("\"unitPrice\" is not a number");
        QTest::newRow("quantity as text") << QByteArray("{}") << QByteArray(R"({"quantity":"2"})")
                                          << QStringLiteral("\"quantity\" is not a number");
        // isPaid is false so that the block with the paid amount is made at all; that is where
        // amountPaid is needed as a number.
        QTest::newRow("paid amount as text") << QByteArray(R"({"isPaid":false,"amountPaid":"5"})") << QByteArray("{}")
                                             << QStringLiteral("\"amountPaid\" is not a number");
        QTest::newRow("unreadable date") << QByteArray(R"({"createdAt":"yesterday"})") << QByteArray("{}")
                                         << QStringLiteral("\"createdAt\" is not a date");
        QTest::newRow("zero GST flag as text") << QByteArray(R"({"isZeroGst":"true"})") << QByteArray("{}")
                                               << QStringLiteral("\"isZeroGst\"");
        // The rate alone is 2000 crore, and the other lines take the total past it. A GST of 0
        // keeps tax out of the sum.
        QTest::newRow("beyond 2000 crore") << QByteArray("{}") << QByteArray(R"({"unitPrice":2.0e10,"gstPercent":0})")
                                           << QStringLiteral("cannot be written in words");
    }
    void faultsEndTheDocument()
    {
        QFETCH(QByteArray, invoicePatch);
        QFETCH(QByteArray, itemPatch);
        QFETCH(QString, message);
        json invoice = sampleInvoice();
        invoice.update(json::parse(invoicePatch.toStdString()));
        std::vector<json> items = sampleItems(3);
        // The middle one of three lines is patched: one bad line fails the whole document, even
        // with good lines before and after it.
        items[1].update(json::parse(itemPatch.toStdString()));
        const auto result = generate(invoice, items);
        QVERIFY(result.isFailure());
        QVERIFY2(result.failure().message.contains(message), qPrintable(result.failure().message));
    }

    // Invoices of different kinds share one file, but page numbers, totals and footer start afresh
    // for each. The first takes two pages and the others one each, which makes four.
    void manyInvoicesInOneFile()
    {
        PdfGenerationService service;
        json credit = sampleInvoice();
        credit.erase("invoiceNumber");
        credit["creditNoteNumber"] = "CN-7";
        json estimate = sampleInvoice();
        estimate["invoiceNumber"] = "EST-2";
        estimate["isZeroGst"] = true;
        json first = sampleInvoice();
        // Without the phone 22 rows fit a page, as in the test with forty lines, so 23 lines put a
        // single row on the second page.
        first.erase("customerPhone");
        first["invoiceNumber"] = "INV-1";
        const std::vector<json> invoices{first, credit, estimate};
        const std::vector<std::vector<json>> items{sampleItems(23), {}, sampleItems(3)};
        // Lists are matched by position, items first and invoices second; the empty list belongs
        // to the credit note.
        const auto documents = InvoiceDocument::fromJsonLists(items, invoices);
        QVERIFY(documents.isSuccess());
        const auto result = await(service.generateMultiInvoicePdf(documents.data(), sampleStore()));
        QVERIFY(result.isSuccess());
        keepPdf(result.data(), QStringLiteral("three-invoices"));
        const QStringList pages = pdfPages(result.data());
        QCOMPARE(pages.size(), 4);
        // The dot does not match a line break by default, so the patterns run on flattened pages.
        // No document kind is passed in this call, and so CN-7 stands behind "Invoice No" and not
        // behind a credit note label.
        const QStringList expected{QStringLiteral("Page 1 of 2 .* Invoice No: INV-1"),
                                   QStringLiteral("Page 2 of 2 .* Invoice No: INV-1"),
                                   QStringLiteral("Page 1 of 1 .* Invoice No: CN-7"),
                                   QStringLiteral("ROUGH ESTIMATE Page 1 of 1 .* Estimate No: EST-2")};
        for (int p = 0; p < 4; ++p)
            QVERIFY2(QRegularExpression(expected[p]).match(flat(pages[p])).hasMatch(), qPrintable(flat(pages[p])));
        QCOMPARE(count(pages[0], QStringLiteral("Medicine ")), 22);
        QCOMPARE(count(pages[1], QStringLiteral("Medicine ")), 1);
        // Each invoice has its own footer, on its own last page (23 lines: 2300 + 96 + 40 + 126 GST).
        QVERIFY(!flat(pages[0]).contains(QStringLiteral("Rs. Rupees")));
        QVERIFY(flat(pages[1]).contains(QStringLiteral("Rs. Rupees Two Thousand Five Hundred and Sixty Two Only")));
        QVERIFY(flat(pages[2]).contains(QStringLiteral("Rs. Rupees Zero Only")));
        QVERIFY(flat(pages[3]).contains(QStringLiteral("Rs. Rupees Three Hundred Only")));
    }

    // A long export is laid out on a worker: the call returns at once and the event loop keeps turning
    // while the pages are made.
    void generationDoesNotHoldTheEventLoop()
    {
        PdfGenerationService service;
        std::vector<json> invoices(30, sampleInvoice());
        std::vector<std::vector<json>> items(30, sampleItems(10));
        auto task = service.generateMultiInvoicePdf(InvoiceDocument::fromJsonLists(items, invoices).data(), sampleStore());
        // Checked before anything waits: the task must still be pending when the call returns.
        QVERIFY(!task.isReady());
        int turns = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&turns] { ++turns; });
        // A timer with interval 0 fires on every pass of the event loop. It counts while await
        // runs the loop, and the count would stay at 0 if the layout work blocked this thread.
        timer.start(0);
        const auto result = await(std::move(task));
        QVERIFY(result.isSuccess());
        QVERIFY(turns > 0);
        // Ten lines and the footer fit one page, so 30 invoices make 30 pages.
        QCOMPARE(pdfPages(result.data()).size(), 30);
    }

    // One list of items for two invoices fails while the input is read, before any PDF is begun,
    // so no invoice is printed with another's lines or with none.
    void manyInvoicesNeedAListOfItemsEach()
    {
        const auto result = InvoiceDocument::fromJsonLists({sampleItems(1)}, {sampleInvoice(), sampleInvoice()});
        QVERIFY(result.isFailure());
    }
};

// The included moc output belongs to the class above and has to follow its definition.
QTEST_MAIN(InvoicePdf)
#include "tst_invoice_pdf.moc"
