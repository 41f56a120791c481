/*
 * Checks the arithmetic that decides, before anything is drawn, which items go on which page of an
 * invoice. The tests build JSON invoices and items, turn them into InvoiceDocument or InvoiceLine,
 * and compare the resulting plans, row heights, column widths and header line counts with figures
 * worked out by hand. A plan is a list of pages, each holding item indexes, and a page without any
 * carries the footer alone. The invoiceplan and dotmatrixplan functions follow the same scheme
 * with different measures, so a changed measure moves the page limits expected here.
 */
#include <QTest>

#include "services/pdf/page_plan.h"

using namespace kelvora;

namespace {

// Makes equal items, so that rows have one height and a page limit can be found by multiplying.
// The default name is short enough for a single line.
std::vector<json> items(int count, const QString& name = QStringLiteral("Paracetamol 500"))
{
    std::vector<json> list;
    for (int i = 0; i < count; ++i)
        list.push_back(json{{"medicineName", name.toStdString()}, {"quantity", 1}, {"unitPrice", 10.0}});
    return list;
}

// Reduces a plan to the number of items per page, which is easier to compare and to read in a
// failure message than the indexes.
QList<int> pageSizes(const PagePlan& plan)
{
    QList<int> sizes;
    for (const auto& page : plan)
        sizes << int(page.size());
    return sizes;
}

} // namespace

class PdfPagePlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A plain invoice (no customer details) has an item area of 297.53 points without a logo and
    // 285.53 with one; one-line rows are 13 points; the footer needs 99, or 117 with a signature.
    void invoicePages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<bool>("signature");
        QTest::addColumn<QList<int>>("expected");
        // Even an empty invoice gets a page, since the footer has to go somewhere.
        QTest::newRow("no items: one page") << 0 << false << false << QList<int>{0};
        // 15 * 13 + 99 = 294 fits in 297.53; a 16th row makes it 307.
        QTest::newRow("15 rows and the footer fit") << 15 << false << false << QList<int>{15};
        // When only the footer fails to fit, it moves on alone and takes no row with it, hence the
        // 0.
        QTest::newRow("16th fits only without footer") << 16 << false << false << QList<int>{16, 0};
        QTest::newRow("a full page, then the footer alone") << 22 << false << false << QList<int>{22, 0};
        // 22 rows take 286 points and a 23rd would need 299, so it opens page two, where the
        // footer fits below it.
        QTest::newRow("23rd row starts page two") << 23 << false << false << QList<int>{22, 1};
        // The second page holds 18 rows, 234 points, and with the footer would need 333, so a
        // third page follows.
        QTest::newRow("40 lines") << 40 << false << false << QList<int>{22, 18, 0};
        QTest::newRow("logo and signature: 12 fit") << 12 << true << true << QList<int>{12};
        // The tightest case: 13 * 13 + 117 = 286 against 285.53.
        QTest::newRow("logo and signature: 13th needs a footer page") << 13 << true << true << QList<int>{13, 0};
        // 14 * 13 + 117 = 299 > 297.53
        QTest::newRow("signature only: 14th needs a footer page") << 14 << false << true << QList<int>{14, 0};
        // 14 * 13 + 99 = 281 fits in 285.53, while 15 rows would need 294.
        QTest::newRow("logo only: 14 fit") << 14 << true << false << QList<int>{14};
        QTest::newRow("logo only: 15th needs a footer page") << 15 << true << false << QList<int>{15, 0};
    }
    void invoicePages()
    {
        QFETCH(int, count);
        QFETCH(bool, logo);
        QFETCH(bool, signature);
        QFETCH(QList<int>, expected);
        const json invoice = json::object();
        QCOMPARE(pageSizes(invoiceplan::plan(InvoiceDocument::fromJson(invoice, items(count)), logo, signature)), expected);
    }

    void pagesKeepItemOrder()
    {
        const PagePlan plan = invoiceplan::plan(InvoiceDocument::fromJson(json::object(), items(40)), false, false);
        // Counts on across page borders, so a skipped, repeated or swapped index fails at once.
        // The comparison after the loops catches items missing at the end.
        std::size_t next = 0;
        for (const auto& page : plan)
            for (std::size_t index : page)
                QCOMPARE(index, next++);
        QCOMPARE(next, std::size_t(40));
    }

    void rowHeightsFollowTheNameEstimate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("height");
        QTest::newRow("empty") << QString() << 13.0;
        QTest::newRow("short") << QStringLiteral("Dolo 650") << 13.0;
        // 22 capitals * 4.8 * 1.1 = 116.2 > 113: two lines; 21 are 110.9: one
        QTest::newRow("one line, just") << QString(21, QLatin1Char('Z')) << 13.0;
        // A further line adds 9.5 points: 13 + 9.5 = 22.5.
        QTest::newRow("two lines") << QString(22, QLatin1Char('Z')) << 22.5;
        // 200 * 5.5 * 1.1 = 1210 points would fill eleven lines of 113, but the height stops at
        // four: 13 + 3 * 9.5 = 41.5.
        QTest::newRow("beyond four lines counts four") << QString(200, QLatin1Char('W')) << 41.5;
    }
    void rowHeightsFollowTheNameEstimate()
    {
        QFETCH(QString, name);
        QFETCH(double, height);
        QCOMPARE(invoiceplan::rowHeight(InvoiceLine::fromJson(json{{"medicineName", name.toStdString()}}), 113.0), height);
    }

    void textWidthEstimate()
    {
        QCOMPARE(invoiceplan::estimateTextWidth(QString()), 0.0);
        // W 5.5, i 2.2, space 2.2, A 4.8, a 4.0, 7 4.8, 1 2.2
        QCOMPARE(invoiceplan::estimateTextWidth(QStringLiteral("Wi Aa71")), 5.5 + 2.2 + 2.2 + 4.8 + 4.0 + 4.8 + 2.2);
    }

    void itemNameStandsInForAnAbsentMedicineName()
    {
        const json item{{"itemName", std::string(200, 'W')}};
        // The four-line height proves that itemName was read, as an empty name would give 13.
        QCOMPARE(invoiceplan::rowHeight(InvoiceLine::fromJson(item), 113.0), 41.5);
    }

    void discountColumnsNarrowTheName()
    {
        QCOMPARE(invoiceplan::nameColumnWidth(InvoiceDocument::fromJson(json::object(), items(2))), 113.0);
        // A wholesale invoice gives up 6 points of the name column even when no item has a
        // discount.
        QCOMPARE(invoiceplan::nameColumnWidth(InvoiceDocument::fromJson(json{{"isWholesale", true}}, items(2))), 107.0);
        auto list = items(2);
        // One discounted item among several is enough, because the column widths hold for the
        // whole table.
        list[1]["schemeDiscountPercent"] = 5;
        QCOMPARE(invoiceplan::nameColumnWidth(InvoiceDocument::fromJson(json::object(), list)), 107.0);
    }

    void infoRowsBalanceTheColumns_data()
    {
        QTest::addColumn<QByteArray>("invoice");
        QTest::addColumn<bool>("estimate");
        QTest::addColumn<int>("rows");
        // The expected counts fit two columns sharing four fixed lines plus one per detail,
        // rounded up: none gives 4 / 2 = 2, two give 6 / 2 = 3, and seven give 11 / 2, so 6.
        QTest::newRow("bare") << QByteArray("{}") << false << 2;
        // A state alone is enough to count as an address.
        QTest::newRow("phone and address") << QByteArray(R"({"customerPhone":"98","customerState":"Kerala"})")
                                           << false << 3;
        QTest::newRow("every detail")
            << QByteArray(R"({"customerPhone":"98","customerAddress":"MG Road","customerGstNumber":"32A",
                              "customerPanNumber":"P","dlNumber":"D","customerAadharNumber":"A",
                              "customerFoodLicenceNumber":"F"})")
            << false << 6;
        // Only two of the three details count here; with the GSTIN it would be 7 / 2, so 4 rows.
        QTest::newRow("no GSTIN on an estimate")
            << QByteArray(R"({"customerGstNumber":"32A","customerPanNumber":"P","customerAadharNumber":"A"})")
            << true << 3;
        QTest::newRow("empty details count nothing")
            << QByteArray(R"({"customerPhone":"","customerAddress":"","customerPanNumber":""})") << false << 2;
    }
    void infoRowsBalanceTheColumns()
    {
        QFETCH(QByteArray, invoice);
        QFETCH(bool, estimate);
        QFETCH(int, rows);
        QCOMPARE(invoiceplan::infoRows(InvoiceDocument::fromJson(json::parse(invoice.toStdString()), {}), estimate), rows);
    }

    void dotMatrixPages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        // Three header lines: item area 349.53 - 28.8 = 320.73; rows 13.5; footer 85.
        QTest::newRow("no items") << 0 << QList<int>{0};
        // 17 * 13.5 + 85 = 314.5 fits in 320.73, and an 18th row makes it 328.
        QTest::newRow("17 rows and the footer fit") << 17 << QList<int>{17};
        QTest::newRow("18th fits only without footer") << 18 << QList<int>{18, 0};
        // 23 rows take 310.5 points; 24 would take 324, more than the area even without the
        // footer.
        QTest::newRow("24th starts page two") << 24 << QList<int>{23, 1};
    }
    void dotMatrixPages()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        StoreHeader store;
        store.name = QStringLiteral("City Pharmacy");
        // Guards the assumption behind the table: another header line would shrink the item area
        // and shift the expected page sizes.
        QCOMPARE(dotmatrixplan::headerLines(InvoiceDocument{}, store, false), 3);
        QCOMPARE(pageSizes(dotmatrixplan::plan(InvoiceDocument::fromJson(json::object(), items(count)), store)), expected);
    }

    void dotMatrixHeaderLines()
    {
        StoreHeader store;
        store.name = QStringLiteral("City Pharmacy");
        store.address = QString(50, QLatin1Char('x')); // 265 points over 237.08: two lines
        store.state = QStringLiteral("Kerala");
        store.stateCode = QStringLiteral("32");
        store.phone = QStringLiteral("98");
        store.gstNumber = QStringLiteral("32ABC");
        // In order: name, address on two lines, state with its code, phone, GST number. The blank
        // invoice adds nothing to the count.
        QCOMPARE(dotmatrixplan::headerLines(InvoiceDocument{}, store, false), 1 + 2 + 1 + 1 + 1);
        // The party cell counts the state even where the header leaves it out.
        const json invoice{{"customerName", "Asha"}, {"customerState", "Kerala"}, {"customerPhone", "1"},
                           {"dlNumber", "D"}, {"customerGstNumber", "G"}};
        QCOMPARE(dotmatrixplan::headerLines(InvoiceDocument::fromJson(invoice, {}), StoreHeader{}, false), 5);
        // With the flag set the same customer takes 3 lines instead of 5.
        QCOMPARE(dotmatrixplan::headerLines(InvoiceDocument::fromJson(invoice, {}), StoreHeader{}, true), 3);
    }

    void dotMatrixNameColumn()
    {
        // Scaling by 100 and rounding compares to a hundredth of a point, so 13030 stands for
        // 130.30. The two flags don't simply add up: the first alone takes off 7.57 and the second
        // alone adds 8.52, yet together they return to 130.30.
        QCOMPARE(qRound(dotmatrixplan::nameColumnWidth(false, false) * 100), 13030);
        QCOMPARE(qRound(dotmatrixplan::nameColumnWidth(true, false) * 100), 12273);
        QCOMPARE(qRound(dotmatrixplan::nameColumnWidth(false, true) * 100), 13882);
        QCOMPARE(qRound(dotmatrixplan::nameColumnWidth(true, true) * 100), 13030);
        // The four-line limit applies here too, from a base of 13.5: 13.5 + 3 * 9.5 = 42.
        QCOMPARE(dotmatrixplan::rowHeight(InvoiceLine::fromJson(json{{"medicineName", std::string(200, 'x')}}), 130.3), 42.0);
    }
};

// The plans are computed from estimated widths and not from fonts, so an application object
// without GUI support is enough.
QTEST_GUILESS_MAIN(PdfPagePlan)
#include "tst_pdf_page_plan.moc"
