/*
 * Checks the ESC/P pages made from an invoice's JSON: their columns, page breaks, amounts, dates
 * and handling of odd text. Test data goes through InvoiceDocument::fromJson() and
 * EscpInvoiceGridService to bytes in generate(), and lines() decodes those bytes to rows of text,
 * which the tests read at fixed row and column numbers. The golden tests also compare whole pages,
 * byte for byte, with files in the source tree. A change to the layout therefore touches both the
 * golden files and the numbers written in the tests.
 */
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include "core/json_readers.h"
#include "services/escp_decoder.h"
#include "services/escp_invoice_grid_service.h"
#include "services/text_grid.h"

using namespace kelvora;

// Set KELVORA_UPDATE_GOLDEN=1 to rewrite the golden files from the current output (then review the
// .txt previews beside them before committing).

namespace {

// The set-up bytes that open a page, by which pageCount() tells pages apart. The 0x24 after ESC C
// is 36, the page length in lines that the row numbers below rely on.
const QByteArray PageOpening("\x1B\x40\x1B\x74\x01\x1B\x43\x24\x1B\x32\x0F", 11);

QString goldenPath(const QString& name)
{
    // The macro has to be a string literal, as it is joined to the path at compile time. It points
    // into the source tree, so an update run rewrites the files kept there.
    return QStringLiteral(KELVORA_TEST_SOURCE_DIR "/services/printing/golden/") + name;
}

StoreHeader store()
{
    StoreHeader s;
    s.name = QStringLiteral("Shree Ganesh Medical Stores");
    s.address = QStringLiteral("12, MG Road, Near Bus Stand, Pune");
    s.phone = QStringLiteral("9822012345");
    s.state = QStringLiteral("Maharashtra");
    s.stateCode = QStringLiteral("27");
    s.gstNumber = QStringLiteral("27ABCDE1234F1Z5");
    s.drugLicence = QStringLiteral("MH-PZ-123456");
    s.foodLicenceNumber = QStringLiteral("11521999000123");
    return s;
}

// Has no totalPrice, so the service works out the line's amount from price, quantity, discount and
// GST; a case that needs a stored total adds it. The M.R.P. goes in under its older key.
json item(const char* name, double price, int quantity, double gst)
{
    return json{{"medicineName", name}, {"saleUnit", "10 TAB"},     {"hsnCode", "30049099"},
                {"batchNumber", "B2401"}, {"expiryDate", "2026-09-30"}, {"mrpPrice", price * 1.2},
                {"quantity", quantity},   {"unitPrice", price},          {"gstPercent", gst}};
}

// Quantities run 1, 2, 3, 1 and so on, and the GST rate alternates between 5 and 12. Ten items
// thus hold 3 x 6 + 1 = 19 pieces, the I.QTY that pagesAndFooterRows() looks for.
std::vector<json> manyItems(int n)
{
    std::vector<json> items;
    for (int i = 0; i < n; ++i) {
        const std::string name = "Medicine " + std::to_string(i + 1);
        items.push_back(item(name.c_str(), 10 + i, 1 + i % 3, i % 2 ? 12 : 5));
    }
    return items;
}

struct Case {
    json invoice;
    std::vector<json> items;
};

// Being paid or not changes the layout as well as the text: the unpaid footer starts two rows
// higher, so fewer items fit above it.
json baseInvoice(bool paid)
{
    json invoice = {{"invoiceNumber", "INV-2024-0042"},
                    {"date", "2024-03-05T10:40:00Z"}, // 5 Mar wherever the tests run
                    {"paymentMode", paid ? "Cash" : "Credit"},
                    {"isPaid", paid},
                    {"customerName", "Ramesh Kulkarni"},
                    {"customerAddress", "Flat 4, Sai Residency, Kothrud"},
                    {"customerState", "Maharashtra"},
                    {"customerStateCode", "27"},
                    {"customerPhone", "9876543210"}};
    // These amounts are set by hand and have no tie to the items; the footer prints them as they
    // stand.
    if (!paid) {
        invoice["paymentStatus"] = "PARTIAL";
        invoice["amountPaid"] = 100;
        invoice["amountRemaining"] = 250.5;
    }
    return invoice;
}

// The invoices behind the golden files.
Case goldenCase(const QString& name)
{
    if (name == QLatin1String("layout_gst")) {
        json invoice = baseInvoice(true);
        invoice["customerAddress"] = "Flat 4, Sai Residency, Paud Road, Kothrud, Near City Pride";
        json discounted = item("Augmentin 625 Duo", 50, 2, 12);
        // A flat amount on this line, a percent on the next and no discount on the third, so one
        // page covers the three forms.
        discounted["discountAmount"] = 10; // 10 % of 2 x 50
        json percent = item("Pan 40", 12.5, 10, 5);
        percent["itemDiscountPercent"] = 7.5;
        percent["freeQuantity"] = 2;
        json plain = item("Dolo 650 Tablet Strip Of Fifteen With A Very Long Name To Be Cut", 30, 1, 12);
        // 30 plus 12 % GST, the same as the amount worked out when a line has no total.
        plain["totalPrice"] = 33.6;
        return {invoice, {discounted, percent, plain}};
    }
    if (name == QLatin1String("layout_gst_scheme")) {
        json invoice = baseInvoice(true);
        invoice["isWholesale"] = true;
        invoice["customerName"] = "City Care Pharmacy";
        json trade = item("Azithral 500", 100, 5, 12);
        trade["tradeDiscountPercent"] = 10;
        trade["schemeDiscountPercent"] = 5;
        json plain = item("Shelcal 500", 80, 3, 12); // wholesale: blank SCH%, no discount
        return {invoice, {trade, plain}};
    }
    if (name == QLatin1String("layout_no_gst")) {
        json invoice = baseInvoice(true);
        // The lines below still carry rates of 12 and 5, so the missing GST column comes from this
        // flag and not from missing rates.
        invoice["isZeroGst"] = true;
        return {invoice, {item("Crocin Advance", 20, 2, 12), item("ORS Powder", 21.25, 4, 5)}};
    }
    if (name == QLatin1String("layout_scheme_no_gst")) {
        json invoice = baseInvoice(true);
        invoice["type"] = "estimate";
        invoice["isZeroGst"] = true;
        json scheme = item("Becosules Capsules", 40, 3, 12);
        scheme["schemeDiscountPercent"] = 12.5;
        return {invoice, {scheme, item("Vicks Action 500", 5, 10, 12)}};
    }
    // Nine items are the most that share a page with the paid footer; the tenth still fits on page
    // 1 but sends the footer to page 2.
    if (name == QLatin1String("paid_9"))
        return {baseInvoice(true), manyItems(9)};
    if (name == QLatin1String("paid_10"))
        return {baseInvoice(true), manyItems(10)};
    // A full page takes 22 items, in rows 12 to 33. Of 29 items 7 are left for page 2, which still
    // has room for the unpaid footer; of 30 items 8 are left, and the footer needs a third page.
    if (name == QLatin1String("unpaid_29"))
        return {baseInvoice(false), manyItems(29)};
    if (name == QLatin1String("unpaid_30"))
        return {baseInvoice(false), manyItems(30)};
    if (name == QLatin1String("credit_note")) {
        json invoice = baseInvoice(true);
        invoice["type"] = "credit_note";
        invoice["invoiceNumber"] = "CN-0007";
        return {invoice, {item("Pan 40", 12.5, 2, 5)}};
    }
    if (name == QLatin1String("debit_note")) {
        json invoice = baseInvoice(true);
        // The debit note goes by the type "purchase_return" in the JSON.
        invoice["type"] = "purchase_return";
        invoice["invoiceNumber"] = "DN-0003";
        return {invoice, {item("Pan 40", 12.5, 2, 5)}};
    }
    // A name without a branch gives an empty Case, so each new row of golden_data() needs its
    // branch above.
    return {};
}

// On failure the message is logged and the result is empty, for which lines() gives an empty list.
// Tests that read rows by number therefore need an invoice that succeeds; a test about a failure
// calls the service itself.
QByteArray generate(const json& invoice, const std::vector<json>& items, const StoreHeader& s = store())
{
    const auto result = EscpInvoiceGridService().generateInvoice(InvoiceDocument::fromJson(invoice, items), s);
    if (result.isFailure()) {
        qWarning() << result.failure().message;
        return {};
    }
    return result.data();
}

// The printed lines of every page, as the preview shows them (pages are 36 lines each).
QStringList lines(const QByteArray& bytes)
{
    // The last row ends with a line feed too, so the split leaves one empty entry after it.
    // Without its removal a page would count 37 lines. Row r of the second page is then at 36 + r,
    // and of the third at 72 + r.
    QStringList all = EscpDecoder::decodeToRichText(bytes).plainText().split(QLatin1Char('\n'));
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

int pageCount(const QByteArray& bytes) { return int(bytes.count(PageOpening)); }

} // namespace

// Rows and columns in these tests count from 0. The frame's sides are in columns 0 and 135, the
// items start at row 12, and column 49 holds a separator that both the header and the item table
// are measured from.
class EscpInvoiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each name picks a case in goldenCase() and is also the base name of its .escp and .txt
    // files, so the three have to be changed together.
    void golden_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pages");
        QTest::newRow("GST column, no scheme") << "layout_gst" << 1;
        QTest::newRow("GST and scheme columns") << "layout_gst_scheme" << 1;
        QTest::newRow("zero GST: neither") << "layout_no_gst" << 1;
        QTest::newRow("estimate with a scheme: scheme, no GST") << "layout_scheme_no_gst" << 1;
        QTest::newRow("paid, 9 items") << "paid_9" << 1;
        QTest::newRow("paid, 10 items: footer alone on page 2") << "paid_10" << 2;
        QTest::newRow("unpaid, 29 items: 22 + 7") << "unpaid_29" << 2;
        QTest::newRow("unpaid, 30 items: 22 + 8 + footer") << "unpaid_30" << 3;
        QTest::newRow("credit note") << "credit_note" << 1;
        QTest::newRow("debit note") << "debit_note" << 1;
    }

    void golden()
    {
        QFETCH(QString, name);
        QFETCH(int, pages);
        const Case c = goldenCase(name);
        const QByteArray bytes = generate(c.invoice, c.items);
        QVERIFY(!bytes.isEmpty());
        // The page and line counts are checked before the update step. A failed check ends the
        // test, so an update run can't store a page of the wrong length.
        QCOMPARE(pageCount(bytes), pages);
        QCOMPARE(lines(bytes).size(), 36 * pages);

        const QString escp = goldenPath(name + QStringLiteral(".escp"));
        const QString preview = goldenPath(name + QStringLiteral(".txt"));
        // In an update run the comparisons further down read back what was just written, so they
        // pass for whatever the service produced. Only a run without the variable tests the output
        // against an earlier state.
        if (qEnvironmentVariableIntValue("KELVORA_UPDATE_GOLDEN") == 1) {
            QDir().mkpath(QFileInfo(escp).absolutePath());
            // Both files are closed, and their data flushed, when this block ends, which has to
            // happen before they are opened again for reading.
            QFile out(escp);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            QFile text(preview);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(EscpDecoder::decodeToRichText(bytes).plainText().toUtf8());
        }
        QFile expected(escp);
        QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(escp));
        // The bytes are compared as well as the text because the decoder drops commands such as
        // the page set-up, and a change in those would not show in the preview.
        QCOMPARE(bytes, expected.readAll());
        QFile expectedPreview(preview);
        QVERIFY(expectedPreview.open(QIODevice::ReadOnly));
        QCOMPARE(EscpDecoder::decodeToRichText(bytes).plainText(), QString::fromUtf8(expectedPreview.readAll()));
    }

    void blankPageGolden()
    {
        QFile file(goldenPath(QStringLiteral("blank_page.escp")));
        TextGrid grid;
        const QByteArray bytes = grid.toEscpBytes();
        if (qEnvironmentVariableIntValue("KELVORA_UPDATE_GOLDEN") == 1) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            // The same QFile is opened again below, and open() fails on a file that is still open.
            file.close();
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        // 83 is the 11 bytes of the page opening plus 36 empty rows of CR and LF: 11 + 72. Blanks
        // sent for an empty row would raise it.
        QCOMPARE(file.size(), 83);
        QCOMPARE(bytes, file.readAll());
    }

    void pagesAndFooterRows()
    {
        // Page 1 of 2: items down to row 33, separators down to row 34, no footer, page counter.
        const QStringList paid10 = lines(generate(baseInvoice(true), manyItems(10)));
        QVERIFY(paid10.at(5).contains(QStringLiteral("Pg      : 1 / 2")));
        QVERIFY(paid10.at(36 + 5).contains(QStringLiteral("Pg      : 2 / 2")));
        // Item 10 is in row 12 + 9 = 21 of page 1: the items stay together and only the footer
        // moves on.
        QVERIFY(paid10.at(12 + 9).startsWith(QString::fromUtf8("│Medicine 10 ")));
        QCOMPARE(paid10.at(34).mid(49, 1), QString::fromUtf8("│"));
        QCOMPARE(paid10.at(35).mid(49, 1), QString::fromUtf8("─")); // separators stop above the frame's edge
        // 35 - 13 + 36 is 58, row 22 of page 2, right above the footer line.
        QVERIFY(!paid10.at(35 - 13 + 36).contains(QStringLiteral("Medicine")));
        QCOMPARE(paid10.at(36 + 23).mid(49, 1), QString::fromUtf8("┴")); // footer line, paid: row 23
        QVERIFY(paid10.at(36 + 24).contains(QStringLiteral("I.QTY 19")));

        // Without any discount the DISCOUNT box reads 0.00, also when the sums leave a tiny remainder.
        const QStringList unpaid30 = lines(generate(baseInvoice(false), manyItems(30)));
        QCOMPARE(unpaid30.at(72 + 25).mid(20, 14).trimmed(), QStringLiteral("0.00"));

        // Seven items are the most that fit above the unpaid footer on one page. A single page
        // also has no page counter, as the last check here shows.
        const QStringList unpaid = lines(generate(baseInvoice(false), manyItems(7)));
        QCOMPARE(unpaid.size(), 36);
        QCOMPARE(unpaid.at(21).mid(49, 1), QString::fromUtf8("┴")); // unpaid footer starts at row 21
        QVERIFY(unpaid.at(27).contains(QStringLiteral("** CREDIT SALE **  PARTIAL")));
        // Due is the invoice's own amountRemaining, not the total less the payment: these seven
        // items come to only 170 before GST.
        QCOMPARE(unpaid.at(27).mid(76, 58), QStringLiteral("Paid: Rs.100.00   Due: Rs.250.50").rightJustified(58));
        QVERIFY(!unpaid.at(5).contains(QStringLiteral("Pg")));
    }

    // Pins what is printed when fields are absent: the sale counts as unpaid with status PENDING,
    // the payment mode reads Cash, the standard terms appear, and the total is zero in figures and
    // in words.
    void emptyInvoice()
    {
        const QStringList page = lines(generate(json::object(), {}, StoreHeader{}));
        QCOMPARE(page.size(), 36);
        QVERIFY(page.at(10).contains(QStringLiteral("PARTICULARS")));
        // Not paid: the footer starts at row 21.
        QVERIFY(page.at(22).endsWith(QStringLiteral("I.QTY 0│")));
        QCOMPARE(page.at(25).mid(1, 18).trimmed(), QStringLiteral("0.00"));
        QCOMPARE(page.at(25).mid(101, 34).trimmed(), QStringLiteral("0"));
        QVERIFY(page.at(27).contains(QStringLiteral("** CREDIT SALE **  PENDING")));
        QVERIFY(page.at(29).contains(QStringLiteral("Rs. Zero Only")));
        QVERIFY(page.at(2).contains(QStringLiteral("M/S │")) || page.at(2).contains(QStringLiteral("M/S ")));
        QVERIFY(page.at(3).contains(QStringLiteral("BILL DT : │")) || page.at(3).contains(QStringLiteral("BILL DT :")));
        QVERIFY(page.at(4).contains(QStringLiteral("Payment : Cash")));
        QVERIFY(page.at(31).contains(QStringLiteral("1. Goods once sold will not be taken back or exchanged.")));
        QVERIFY(page.at(33).contains(QStringLiteral("3. E & O.E.")));
        // With no store name only "For " is left, and its closing blank still takes up a column at
        // the right edge.
        QCOMPARE(page.at(33).mid(96, 38), QStringLiteral("For ").rightJustified(38));
        QVERIFY(page.at(34).endsWith(QStringLiteral("Authorised Signatory │")));
    }

    void itemAmounts_data()
    {
        QTest::addColumn<QByteArray>("invoice");
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("dis");
        QTest::addColumn<QString>("amount");
        // 10 off 2 x 50 is shown as 10 %, and 90 plus 12 % GST gives 100.80.
        QTest::newRow("flat discount as a percent, with GST")
            << QByteArray("{}")
            << QByteArray(R"({"quantity":2,"unitPrice":50,"discountAmount":10,"gstPercent":12})") << "10" << "100.80";
        // Worked out, this line would come to 112.00; the stored total wins as long as there is no
        // discount.
        QTest::newRow("no discount: total price kept")
            << QByteArray("{}") << QByteArray(R"({"quantity":2,"unitPrice":50,"gstPercent":12,"totalPrice":99.99})")
            << "0" << "99.99";
        // A queued sale's lines carry no totalPrice: they print as the server's copy does, with GST.
        QTest::newRow("no discount, no total: the line's total with GST")
            << QByteArray("{}") << QByteArray(R"({"quantity":2,"unitPrice":50,"gstPercent":12})") << "0" << "112.00";
        // 10.07 less 10 % is 9.063, rounded to 9.06 before GST, and 9.06 x 1.05 gives 9.51.
        // Rounding only at the end would give 9.52.
        QTest::newRow("discounted: rounded as the totals round it")
            << QByteArray("{}") << QByteArray(R"({"quantity":1,"unitPrice":10.07,"itemDiscountPercent":10,"gstPercent":5})")
            << "10" << "9.51";
        // A percent with a fraction prints two decimals, a whole one prints none.
        QTest::newRow("fractional percent") << QByteArray("{}")
                                            << QByteArray(R"({"quantity":1,"unitPrice":200,"itemDiscountPercent":12.5,"gstPercent":0})")
                                            << "12.50" << "175.00";
        // The second discount applies to what the first leaves: 100, 90, 85.50, then 95.76 with 12
        // % GST. DIS% shows the trade discount alone.
        QTest::newRow("trade then scheme") << QByteArray("{}")
                                           << QByteArray(R"({"quantity":1,"unitPrice":100,"tradeDiscountPercent":10,"schemeDiscountPercent":5,"gstPercent":12})")
                                           << "10" << "95.76";
        // The capital E, against "estimate" in goldenCase(), shows that the case of the type does
        // not matter.
        QTest::newRow("estimate: no GST on the amount")
            << QByteArray(R"({"type":"Estimate"})")
            << QByteArray(R"({"quantity":2,"unitPrice":50,"discountAmount":10,"gstPercent":12})") << "10" << "90.00";
    }

    void itemAmounts()
    {
        QFETCH(QByteArray, invoice);
        QFETCH(QByteArray, item);
        QFETCH(QString, dis);
        QFETCH(QString, amount);
        const json inv = json::parse(invoice.toStdString());
        const QStringList page = lines(generate(inv, {json::parse(item.toStdString())}));
        const QString row = page.at(12);
        const QStringList cells = row.split(QString::fromUtf8("│"));
        // The last cells are DIS%, [GST%,] AMOUNT before the frame.
        QCOMPARE(cells.at(cells.size() - 2).trimmed(), amount);
        // In this table only the estimate sets a type, so the key stands for "no GST column". A
        // new row whose type does print GST would need another test here. The frame's right side
        // leaves one empty cell at the end, so AMOUNT is second from last and DIS% third or
        // fourth.
        const bool gstColumn = !inv.contains("type");
        QCOMPARE(cells.at(cells.size() - (gstColumn ? 4 : 3)).trimmed(), dis);
    }

    // The M.R.P. of the server's and the queue's lines is `mrp`; older lines carry `mrpPrice`.
    void mrpOfEitherName()
    {
        for (const char* key : {"mrp", "mrpPrice"}) {
            // The price is 50 with no GST or discount, so 58.47 in the row can only come from the
            // M.R.P.
            const json line{{"medicineName", "Dolo"}, {"quantity", 1}, {"unitPrice", 50}, {key, 58.47}};
            const QString row = lines(generate(json::object(), {line})).at(12);
            QVERIFY2(row.contains(QStringLiteral(" 58.47")), qPrintable(row));
        }
    }

    // The GST line's halves add up to each slab's GST; the footer's CGST and SGST are the invoice's
    // own, else the same split.
    void gstHalvesAddUp()
    {
        // 18 % of 429.28 is 77.27 when rounded. Both halves rounded on their own would be 38.64
        // and add up to 77.28, so one of them has to be 38.63.
        const json line{{"medicineName", "Insulin"}, {"quantity", 1}, {"unitPrice", 429.28}, {"gstPercent", 18}};
        // Finds the footer by its SUB TOTAL heading: the GST line is two rows above it and the
        // values are one row below. Both returns build a pair of QString copies, which outlive the
        // local page and give the lambda one return type.
        const auto footer = [&](const json& invoice) {
            const QStringList page = lines(generate(invoice, {line}));
            for (int i = 0; i + 1 < page.size(); ++i)
                if (page.at(i).contains(QStringLiteral("SUB TOTAL")))
                    return std::pair(page.at(i - 2), page.at(i + 1));
            return std::pair(QString(), QString());
        };
        auto [summary, values] = footer(json::object());
        QVERIFY2(summary.contains(QStringLiteral("GST->429.28*9.0+9.0%=38.64SGST+38.63CGST")), qPrintable(summary));
        QCOMPARE(values.mid(35, 14).trimmed(), QStringLiteral("38.63"));
        QCOMPARE(values.mid(50, 14).trimmed(), QStringLiteral("38.64"));
        // The halves are swapped against the computed split, so the check fails if the invoice's
        // own amounts are ignored.
        std::tie(summary, values) = footer(json{{"cgstAmount", 38.64}, {"sgstAmount", 38.63}});
        QCOMPARE(values.mid(35, 14).trimmed(), QStringLiteral("38.64"));
        QCOMPARE(values.mid(50, 14).trimmed(), QStringLiteral("38.63"));
    }

    void headerBlocks()
    {
        json invoice = baseInvoice(true);
        // 60 characters whose last space within the 41 columns is at index 38.
        invoice["customerAddress"] = "Plot 17, Shivaji Nagar Housing Society Near-Kothrud-Pune-411";
        // Without a state nothing is added after the address, and the second line shows the
        // wrapped rest alone.
        invoice.erase("customerState");
        invoice.erase("customerStateCode");
        QVERIFY(invoice["customerAddress"].get<std::string>().size() == 60);
        QStringList page = lines(generate(invoice, {}));
        // The customer's block starts one blank to the right of the separator in column 49.
        const int x = 49 + 2;
        QCOMPARE(page.at(3).mid(x, 41).trimmed(), QStringLiteral("Plot 17, Shivaji Nagar Housing Society"));
        QCOMPARE(page.at(4).mid(x, 41).trimmed(), QStringLiteral("Near-Kothrud-Pune-411"));
        QCOMPARE(page.at(5).mid(x, 41).trimmed(), QStringLiteral("Ph : 9876543210"));
        // Set for the next page only; the four checks below still read the store and bill blocks
        // of the page made above.
        invoice["customerState"] = "Maharashtra";
        invoice["customerStateCode"] = "27";
        QCOMPARE(page.at(2).mid(2, 47).trimmed(), QStringLiteral("SHREE GANESH MEDICAL STORES"));
        QCOMPARE(page.at(4).mid(2, 47).trimmed(), QStringLiteral("Maharashtra, Code: 27"));
        QCOMPARE(page.at(8).mid(2, 47).trimmed(), QStringLiteral("FSSAI No. : 11521999000123"));
        QCOMPARE(page.at(2).mid(94, 41).trimmed(), QStringLiteral("BILL NO : INV-2024-0042"));

        // A state the address already holds is not repeated; with no address the state is left out.
        invoice["customerAddress"] = "Kothrud, Pune, Maharashtra";
        page = lines(generate(invoice, {}));
        // The code is still added after the state's name. The address now takes one line, so the
        // phone moves up from row 5 to row 4.
        QCOMPARE(page.at(3).mid(x, 41).trimmed(), QStringLiteral("Kothrud, Pune, Maharashtra, Code: 27"));
        QCOMPARE(page.at(4).mid(x, 41).trimmed(), QStringLiteral("Ph : 9876543210"));
        // customerState stays set, yet row 3 is blank: a state is printed only along with an
        // address. The phone keeps row 4 and does not move up into the gap.
        invoice.erase("customerAddress");
        invoice.erase("customerStateCode");
        page = lines(generate(invoice, {}));
        QCOMPARE(page.at(3).mid(x, 41).trimmed(), QString());
        QCOMPARE(page.at(4).mid(x, 41).trimmed(), QStringLiteral("Ph : 9876543210"));
    }

    void billDate_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("printed");
        // A moment with a zone prints the day it was on this machine's clock (the sale's day at the
        // counter), worked out here from the zone's offset.
        const auto localDayOf = [](const char* iso) {
            const QDateTime utc = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
            // The offset is added to the UTC time before its date is read. In India 20:30 UTC plus
            // 5:30 is 02:00 on the next day, so 4 March prints as 05-03-2024.
            return utc.addSecs(QTimeZone::systemTimeZone().offsetFromUtc(utc)).date().toString(QStringLiteral("dd-MM-yyyy"));
        };
        QTest::newRow("UTC date-time") << QByteArray(R"({"date":"2024-03-05T10:40:00Z"})") << "05-03-2024";
        QTest::newRow("a sale at 02:00 in India, the evening before in UTC")
            << QByteArray(R"({"date":"2024-03-04T20:30:00.000Z"})") << localDayOf("2024-03-04T20:30:00.000Z");
        // 23:40 at -05:00 is 04:40 UTC on 6 March, so neither the written day nor its offset
        // decides what is printed, only the moment and this machine's zone.
        QTest::newRow("an offset of its own")
            << QByteArray(R"({"date":"2024-03-05T23:40:00.123-05:00"})") << localDayOf("2024-03-05T23:40:00.123-05:00");
        QTest::newRow("date only") << QByteArray(R"({"date":"2024-12-31"})") << "31-12-2024";
        QTest::newRow("created at when no date, no zone: as written") << QByteArray(R"({"createdAt":"2023-01-02T00:00:00"})") << "02-01-2023";
        // The cut at 10 characters drops the time; shorter text, as in the next row, is printed
        // whole.
        QTest::newRow("unreadable: first 10") << QByteArray(R"({"date":"2024/03/05 18:40"})") << "2024/03/05";
        QTest::newRow("unreadable and short") << QByteArray(R"({"date":"yesterday"})") << "yesterday";
        // Added only on a machine in this zone, with the day written out, which also checks the
        // result without the help of localDayOf().
        if (QTimeZone::systemTimeZone().id() == "Asia/Kolkata")
            QTest::newRow("in India") << QByteArray(R"({"date":"2024-03-04T20:30:00.000Z"})") << "05-03-2024";
    }

    void billDate()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, printed);
        const QStringList page = lines(generate(json::parse(fields.toStdString()), {}));
        // Takes the row from the bill block to its end and drops the frame's side.
        QCOMPARE(page.at(3).mid(94).chopped(1).trimmed(), QStringLiteral("BILL DT : ") + printed);
    }

    void partyTotalAndWords()
    {
        // A grand total of 1234.50 rounds to 1235 (halves away from zero).
        const json it = json::parse(R"({"quantity":1,"unitPrice":1234.5,"gstPercent":0})");
        const QStringList page = lines(generate(json{{"isPaid", true}}, {it}));
        // The values are in row 27 as the invoice is paid; an unpaid one has them in row 25. The
        // rounded total and the exact one stand in separate cells.
        QCOMPARE(page.at(27).mid(83, 17).trimmed(), QStringLiteral("1235"));
        QCOMPARE(page.at(27).mid(65, 17).trimmed(), QStringLiteral("1234.50"));
        // The words follow the rounded total, so they name no paise.
        QCOMPARE(page.at(29).mid(1, 134).trimmed(), QStringLiteral("Rs. One Thousand Two Hundred Thirty Five Only"));
    }

    // The terms have three rows, 31 to 33. Empty lines and lines of blanks use none of them, the
    // others are trimmed, and the fourth term is left out.
    void termsSkipBlankLines()
    {
        json invoice = {{"isPaid", true}, {"termsAndConditions", "\n  First  \n\n\nSecond\n \nThird\nFourth"}};
        const QStringList page = lines(generate(invoice, {}));
        QCOMPARE(page.at(31).mid(1, 94).trimmed(), QStringLiteral("First"));
        QCOMPARE(page.at(32).mid(1, 94).trimmed(), QStringLiteral("Second"));
        QCOMPARE(page.at(33).mid(1, 94).trimmed(), QStringLiteral("Third"));
        QVERIFY(!page.join(QLatin1Char('\n')).contains(QStringLiteral("Fourth")));
    }

    // A customer or medicine name carrying printer commands prints as text: the page keeps only the
    // layout's own commands (its opening, bold and double width), and the same number of lines.
    void controlBytesInNamesPrintAsText()
    {
        json invoice = baseInvoice(true);
        // The literals are split after \x1B because C is a hex digit and would become part of the
        // escape.
        invoice["customerName"] = "Ram\x1B@\x1B" "C\x01Kumar\f";
        json hostile = item("Para\x1B" "C\x01" "cetamol\x0C", 10, 1, 12);
        const QByteArray plain = generate(baseInvoice(true), {item("Paracetamol", 10, 1, 12)});
        const QByteArray page = generate(invoice, {hostile});
        QVERIFY(!page.isEmpty());
        // The layout uses these bytes itself, \x01 in each page opening for one, so they are
        // counted against a page of the same shape with ordinary names instead of against zero.
        QCOMPARE(page.count('\f'), plain.count('\f'));
        QCOMPARE(page.count("\x1B@"), plain.count("\x1B@"));
        QCOMPARE(page.count("\x1B" "C"), plain.count("\x1B" "C"));
        QCOMPARE(page.count('\x01'), plain.count('\x01'));
        QCOMPARE(page.count("\r\n"), plain.count("\r\n"));
        const QString text = lines(page).join(QLatin1Char('\n'));
        // Each control byte becomes one blank, which keeps the letters around it apart.
        QVERIFY2(text.contains(QStringLiteral("Ram @ C Kumar")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Para C cetamol")), qPrintable(text));
    }

    // The private-use characters the grid marks bold and double width with, in a customer, medicine or
    // store name, print as '?': the page has the layout's own ESC W and ESC E only.
    void markerCharactersInNamesPrintAsText()
    {
        const std::string markers = "\xEE\x80\x80\xEE\x80\x82"; // U+E000 U+E002 (double width, bold on)
        const std::string closers = "\xEE\x80\x83\xEE\x80\x81"; // U+E003 U+E001
        json invoice = baseInvoice(true);
        invoice["customerName"] = "Ram" + markers + "Kumar";
        const std::vector<json> hostile{item(("Para" + markers + "cetamol" + closers).c_str(), 10, 1, 12)};
        StoreHeader s = store();
        s.name = QString::fromStdString("Shree" + closers + " Medical");
        const QByteArray plain = generate(baseInvoice(true), {item("Paracetamol", 10, 1, 12)});
        const QByteArray page = generate(invoice, hostile, s);
        QVERIFY(!page.isEmpty());
        // The length is given for ESC W because its parameter 0 is a NUL byte; without it the
        // search would be for ESC W with any parameter.
        for (const QByteArray& command : {QByteArray("\x1B\x57\x01", 3), QByteArray("\x1B\x57\x00", 3), QByteArray("\x1B\x45"),
                                          QByteArray("\x1B\x46")})
            QCOMPARE(page.count(command), plain.count(command));
        const QString text = lines(page).join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("Ram??Kumar")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("PARA??CETAMOL??")) || text.contains(QStringLiteral("Para??cetamol??")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("SHREE?? MEDICAL")), qPrintable(text));
    }

    void numberFieldHoldingTextFails()
    {
        // Calls the service directly, since generate() would turn the failure into empty bytes and
        // lose the message.
        const auto result = EscpInvoiceGridService().generateInvoice(
            InvoiceDocument::fromJson(json::object(), {json::parse(R"({"quantity":"2","unitPrice":5})")}), store());
        QVERIFY(result.isFailure());
        QVERIFY(result.failure().message.contains(QStringLiteral("\"quantity\" is not a number")));
    }

    void quantitiesKeepTheirForm()
    {
        const json a = json::parse(R"({"quantity":2.0,"freeQuantity":1,"unitPrice":5})");
        const json b = json::parse(R"({"quantity":2.5,"unitPrice":5})");
        const QStringList page = lines(generate(json{{"isPaid", true}}, {a, b}));
        // 2.0 keeps its decimal, and the free quantity follows the plus sign. The footer's 4.5 is
        // 2.0 + 2.5, so free pieces are not counted in I.QTY.
        QCOMPARE(page.at(12).mid(93, 8).trimmed(), QStringLiteral("2.0+1"));
        QCOMPARE(page.at(13).mid(93, 8).trimmed(), QStringLiteral("2.5"));
        QVERIFY(page.at(24).contains(QStringLiteral("I.QTY 4.5")));
    }
};

QTEST_GUILESS_MAIN(EscpInvoiceTest)
#include "tst_escp_invoice.moc"
