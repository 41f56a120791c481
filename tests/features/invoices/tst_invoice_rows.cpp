// What the invoice list shows of a row and which rows its status chips let through: the filter table,
// the amount's fall backs, the 12-hour dates, the label's fall backs, the badges, and the selection.

#include "core/json_parse.h"
#include "features/invoices/models/invoice_row.h"
#include "features/invoices/providers/invoice_list_state.h"

#include <QtTest>

using namespace kelvora;

namespace {

// Checks how invoice JSON becomes what the list shows, without a server, a store or a window. Most
// slots come as a pair: a _data slot fills a table with JSON text and expected strings, and its
// partner parses the text with row() and compares the result. Expected values are plain text or
// lists, so a failing entry prints something readable. The filter and amount tests call the
// invoice_rows functions directly, while label, badge and chip tests go through
// InvoiceRowView::of, which derives its fields from one row. The selection test stands apart and
// needs no JSON.
json row(const char* text) { return parseJson(std::string_view(text)).value; }

// A local time of the given clock reading, as the server would write it (UTC, with its "Z").
QString utcText(int hour, int minute)
{
    // The clock reading is built as local time and then converted, so the expected texts hold in
    // whatever time zone the test runs. At UTC+5:30, utcText(0, 5) gives 2025-03-04T18:35:00.000Z,
    // and the display has to turn it back into 5 March, 12:05 AM.
    return QDateTime(QDate(2025, 3, 5), QTime(hour, minute)).toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

class InvoiceRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<QString>("row");
        // List the expected names in the order of kFilters: filters() collects them in that order
        // and compares whole lists, so a swapped pair fails too.
        QTest::addColumn<QStringList>("passes"); // of All, Online, Offline, Paid, Unpaid, Estimate
        QTest::newRow("server row, no status keys: online and paid") << R"({"id":"1"})"
                                                                     << QStringList{"All", "Online", "Paid"};
        QTest::newRow("synced local copy") << R"({"id":"2","syncStatus":"synced","paymentStatus":"Paid"})"
                                           << QStringList{"All", "Online", "Paid"};
        // The two status keys are judged separately. A missing paymentStatus still counts as paid,
        // even on a row that failed to sync.
        QTest::newRow("failed: offline only") << R"({"id":"3","syncStatus":"failed"})"
                                              << QStringList{"All", "Offline", "Paid"};
        QTest::newRow("pending, unpaid") << R"({"localId":"local_inv_1","syncStatus":"pending","paymentStatus":"Unpaid"})"
                                         << QStringList{"All", "Offline", "Unpaid"};
        QTest::newRow("partial counts as unpaid") << R"({"id":"4","paymentStatus":"Partial"})"
                                                  << QStringList{"All", "Online", "Unpaid"};
        QTest::newRow("paid in capitals") << R"({"id":"5","paymentStatus":"PAID"})" << QStringList{"All", "Online", "Paid"};
        // Being an estimate adds a filter and takes none away, so the row stays under Paid as
        // well.
        QTest::newRow("estimate") << R"({"id":"6","isEstimate":true})" << QStringList{"All", "Online", "Paid", "Estimate"};
        QTest::newRow("null status is absent") << R"({"id":"7","paymentStatus":null,"syncStatus":null})"
                                               << QStringList{"All", "Online", "Paid"};
    }
    void filters()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, passes);
        // The fetched QString named row hides the helper, hence the "::". The temporary byte array
        // lives until the end of the statement, long enough for the parse.
        const json r = ::row(row.toUtf8().constData());
        QStringList got;
        for (const QString& filter : invoice_rows::kFilters)
            if (invoice_rows::passesFilter(r, filter))
                got << filter;
        QCOMPARE(got, passes);
    }

    void visibleRowsKeepTheirOrder()
    {
        const std::vector<json> rows{row(R"({"id":"a","paymentStatus":"Unpaid"})"), row(R"({"id":"b"})"),
                                     row(R"({"id":"c","paymentStatus":"Credit"})")};
        // The result holds indexes into the input, not copies of rows. "Unpaid" gives 0 and 2
        // because a Credit sale counts as unpaid, while row 1 has no status and counts as paid.
        QCOMPARE(invoice_rows::visibleRows(rows, QStringLiteral("Unpaid")), (std::vector<int>{0, 2}));
        // Asking for "Credit" matches that status itself, so the plain unpaid row 0 drops out.
        QCOMPARE(invoice_rows::visibleRows(rows, QStringLiteral("Credit")), (std::vector<int>{2}));
        QCOMPARE(invoice_rows::visibleRows(rows, QStringLiteral("All")).size(), std::size_t(3));
    }

    // The amount falls back in steps: a non-zero numeric total, then the sum of the line prices,
    // then the amount received, then zero.
    void amounts_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("amount");
        QTest::newRow("total") << R"({"totalAmount":1234.5})" << "₹1234.50";
        // A total of 0 is treated like a missing one, so the lines are added up: 100 + 50.5 =
        // 150.50.
        QTest::newRow("zero total: the lines") << R"({"totalAmount":0,"items":[{"totalPrice":100},{"totalPrice":50.5}]})"
                                               << "₹150.50";
        QTest::newRow("a line without a price counts 0") << R"({"items":[{"totalPrice":20},{"quantity":2}]})" << "₹20.00";
        QTest::newRow("no lines: amount received") << R"({"totalAmount":0,"amountReceived":80})" << "₹80.00";
        QTest::newRow("empty lines: amount received") << R"({"items":[],"amountReceived":80})" << "₹80.00";
        QTest::newRow("nothing") << R"({})" << "₹0.00";
        // The text "99" is skipped rather than converted, and with no lines the 5 received is
        // shown. The sync details dialog differs here: it reads a total given as text.
        QTest::newRow("a total as text is no number") << R"({"totalAmount":"99","amountReceived":5})" << "₹5.00";
    }
    void amounts()
    {
        QFETCH(QString, row);
        QFETCH(QString, amount);
        QCOMPARE(invoice_rows::amountText(::row(row.toUtf8().constData())), amount);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("shown");
        // Hour 0 and hour 12 are the edges of a 12-hour clock: both must print as 12, with AM for
        // the first and PM for the second.
        QTest::newRow("midnight") << utcText(0, 5) << "05 Mar 2025, 12:05 AM";
        QTest::newRow("morning") << utcText(9, 30) << "05 Mar 2025, 09:30 AM";
        QTest::newRow("noon") << utcText(12, 0) << "05 Mar 2025, 12:00 PM";
        QTest::newRow("evening") << utcText(19, 37) << "05 Mar 2025, 07:37 PM";
        // Without a "Z" or an offset the text already is local time and must not be shifted. One
        // minute before midnight, a wrong shift could change the day too.
        QTest::newRow("local text without zone") << "2025-03-05T23:59:00" << "05 Mar 2025, 11:59 PM";
        QTest::newRow("unreadable: unchanged") << "yesterday" << "yesterday";
        QTest::newRow("absent: nothing") << "" << "";
    }
    void dates()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, shown);
        json r = json::object();
        // An empty table cell leaves the key out altogether, so the last entry tests a missing
        // createdAt and not an empty one.
        if (!createdAt.isEmpty())
            r["createdAt"] = createdAt.toStdString();
        QCOMPARE(invoice_list::displayDate(r), shown);
    }

    void labelsAndLines_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("customer");
        // The invoice number wins over the id. Items are counted by array length, so two empty
        // objects still make "2 items".
        QTest::newRow("number") << R"({"invoiceNumber":"T1/INV/1","id":9,"items":[{},{}],"customerName":"Asha"})"
                                << "T1/INV/1" << "2 items" << "Asha";
        // With no items array the stored count is used, and a numeric id is turned into text.
        QTest::newRow("id") << R"({"id":9,"totalItemsCount":4})" << "9" << "4 items" << "Walk-in Customer";
        // An empty customer name falls back just as null does in the next entry. With neither
        // items nor a count the text is "1 items", plural form included.
        QTest::newRow("queue id") << R"({"localId":"local_inv_3","customerName":""})" << "local_inv_3" << "1 items"
                                  << "Walk-in Customer";
        QTest::newRow("none of them") << R"({"customerName":null})" << "N/A" << "1 items" << "Walk-in Customer";
    }
    void labelsAndLines()
    {
        QFETCH(QString, row);
        QFETCH(QString, label);
        QFETCH(QString, items);
        QFETCH(QString, customer);
        const InvoiceRowView v = InvoiceRowView::of(::row(row.toUtf8().constData()));
        QCOMPARE(v.label, label);
        QCOMPARE(v.itemsText, items);
        QCOMPARE(v.customer, customer);
    }

    void badgesAndChips_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("badges");
        QTest::addColumn<QString>("tags"); // wholesale and return badges
        // Holds the payment badge and the payment mode joined by a bar, so "|Cash" means no badge
        // and the default mode.
        QTest::addColumn<QString>("payment");
        QTest::newRow("plain") << R"({"id":1})" << QStringList{} << "" << "|Cash";
        QTest::newRow("every badge, e-invoice live")
            << R"({"excludeFromGst":true,"isZeroGst":true,"irn":"abc","ewbNo":"123","isWholesale":true,"paymentMode":"UPI"})"
            << QStringList{"GST Excluded", "Zero GST", "E-Invoice", "E-Waybill"} << "WHL" << "|UPI";
        // A cancelled IRN swaps the E-Invoice badge for its own instead of adding one, and an
        // empty ewbNo counts as no e-waybill.
        QTest::newRow("cancelled IRN") << R"({"irn":"abc","eInvoiceStatus":"Cancelled","ewbNo":""})"
                                       << QStringList{"IRN Cancelled"} << "" << "|Cash";
        // The badge repeats the row's own "Unpaid". A paid row gets no payment badge, whatever its
        // capitals, as the next entry shows with "paid".
        QTest::newRow("partial return, unpaid as the row writes it")
            << R"({"returnedAmount":12.5,"paymentStatus":"Unpaid","paymentMode":"Credit"})" << QStringList{}
            << "Partial Return" << "Unpaid|Credit";
        QTest::newRow("full return") << R"({"returnedAmount":40,"isFullyReturned":true,"paymentStatus":"paid"})"
                                     << QStringList{} << "Full Return" << "|Cash";
        // The returned amount decides first: at 0 there is no return badge, even with the fully
        // returned flag set.
        QTest::newRow("nothing returned") << R"({"returnedAmount":0,"isFullyReturned":true})" << QStringList{} << ""
                                          << "|Cash";
    }
    void badgesAndChips()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, badges);
        QFETCH(QString, tags);
        QFETCH(QString, payment);
        const InvoiceRowView v = InvoiceRowView::of(::row(row.toUtf8().constData()));
        QStringList got;
        // Badges are compared as texts in the order the view holds them, so their order is part of
        // what is checked.
        for (invoice_rows::Badge b : v.badges)
            got << invoice_rows::badgeText(b);
        QCOMPARE(got, badges);
        QStringList gotTags;
        if (v.wholesale)
            gotTags << QStringLiteral("WHL");
        if (!v.returnBadge.isEmpty())
            gotTags << v.returnBadge;
        QCOMPARE(gotTags.join(QLatin1Char(' ')), tags);
        QCOMPARE(v.paymentBadge + QLatin1Char('|') + v.paymentMode, payment);
    }

    void syncChipShowsTheErrorOfWaitingRowsOnly()
    {
        const InvoiceRowView failed = InvoiceRowView::of(row(R"({"syncStatus":"failed","syncError":"Stock mismatch"})"));
        QCOMPARE(failed.chip, invoice_rows::SyncChip::Failed);
        QCOMPARE(failed.syncError, QStringLiteral("Stock mismatch"));
        QCOMPARE(InvoiceRowView::of(row(R"({"syncStatus":"pending"})")).chip, invoice_rows::SyncChip::Pending);
        // An error left over from an earlier attempt must not surface once the row is synced: the
        // view drops the text along with the chip.
        const InvoiceRowView synced = InvoiceRowView::of(row(R"({"syncStatus":"synced","syncError":"old"})"));
        QCOMPARE(synced.chip, invoice_rows::SyncChip::None);
        QVERIFY(synced.syncError.isEmpty());
    }

    // Chosen ids outlive filters and reloads; the last one unchosen ends selection mode; "Select All"
    // only adds.
    void selection()
    {
        InvoiceSelection s;
        s.active = true;
        s.toggle(QStringLiteral("a"));
        s.addAll({QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(s.ids.size(), 3);
        // Adding an id that is already chosen changes nothing. toggle() would have removed it,
        // which is why the two calls cannot stand in for each other.
        s.addAll({QStringLiteral("a")});
        QCOMPARE(s.ids.size(), 3);
        s.toggle(QStringLiteral("a"));
        s.toggle(QStringLiteral("b"));
        // Two of three are unchosen and "c" is still there, so the mode holds. It ends with the
        // toggle that empties the set.
        QVERIFY(s.active);
        s.toggle(QStringLiteral("c"));
        QVERIFY(!s.active);
        QVERIFY(s.ids.isEmpty());
        // clear() must leave the mode as well as empty the ids, or the list would stay in
        // selection mode with nothing chosen.
        s.active = true;
        s.toggle(QStringLiteral("x"));
        s.clear();
        QVERIFY(!s.active && s.ids.isEmpty());
    }
};

// Runs without a GUI application, so code tested here must not create widgets. The moc include
// below is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(InvoiceRowsTest)
#include "tst_invoice_rows.moc"
