// A supplier's challans reconciled together: their lines merged by name with quantity-weighted rates, and
// the bill shared back over the challans so that no challan is posted more than the bill holds, and every
// free unit of the bill is posted.

#include "features/challans/logic/bulk_reconcile_split.h"
#include "features/challans/widgets/bulk_reconcile_parts.h"

#include <QTest>

using namespace kelvora;

namespace {

// Checks the arithmetic behind bulk reconciling on plain values, with no server and no page. Small
// builders make challan lines and comparison rows, and shares turns a whole split into one string,
// so that a table row can state its full expected result. The split cases fix the order of the
// rules: paid units are shared by quantity and rounded, the last challan takes the rest, and free
// units then follow the paid ones.
ChallanItem line(const QString& name, double qty, double price, double gst = 12, double disc = 0)
{
    ChallanItem i;
    i.medicineName = name;
    i.quantity = qty;
    i.unitPrice = price;
    i.gstPercent = gst;
    i.tradeDiscountPct = disc;
    return i;
}

std::shared_ptr<ReconcileComparisonItem> row(const QString& name, double billQty, double billFree, ComparisonStatus status)
{
    auto r = std::make_shared<ReconcileComparisonItem>();
    r->medicineName = name;
    r->billQty = billQty;
    r->billFreeQty = billFree;
    // The rate is the same for every row, since these tests look only at quantities and at which
    // challan gets them.
    r->billRate = 10;
    r->status = status;
    return r;
}

// "A 5+1, B 15+1": each challan's items as quantity+free.
QString shares(const std::vector<std::pair<QString, std::vector<json>>>& split)
{
    QStringList out;
    for (const auto& [id, items] : split) {
        QStringList parts;
        // arg writes a whole double without decimals, so 3.0 comes out as 3 and 1.5 as 1.5.
        for (const json& item : items)
            parts << QStringLiteral("%1+%2").arg(item["quantity"].get<double>()).arg(item["freeQuantity"].get<double>());
        // The space is added even when a challan has no items, hence "c2 " with nothing after it
        // in the expected texts.
        out << id + QLatin1Char(' ') + parts.join(QLatin1Char('/'));
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestBulkReconcileSplit : public QObject {
    Q_OBJECT

private slots:
    void mergesLinesByName()
    {
        QHash<QString, ChallanDetail> details;
        details[QStringLiteral("A")].items = {line(QStringLiteral("Paracetamol 500"), 10, 20), line(QStringLiteral("Zero"), 0, 5)};
        // Other capitals and outer spaces, so the merge must ignore both.
        details[QStringLiteral("B")].items = {line(QStringLiteral(" paracetamol 500 "), 30, 24, 12, 10)};
        // "gone" is selected but has no entry in details; it must be passed over and add no line.
        const auto merged = aggregateChallanLines({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("gone")}, details);
        QCOMPARE(merged.size(), std::size_t(2));
        QCOMPARE(merged[0].medicineName, QStringLiteral("Paracetamol 500"));
        QCOMPARE(merged[0].totalQuantity, 40.0);
        // Weighted by quantity: (10 × 20 + 30 × 24) / 40 = 23. A plain mean would give 22.
        QCOMPARE(merged[0].unitPrice, 23.0);
        QCOMPARE(merged[0].gstPercent, 12.0);
        // Weighted the same way: (10 × 0 + 30 × 10) / 40 = 7.5.
        QCOMPARE(merged[0].tradeDiscountPct, 7.5);
        QCOMPARE(merged[0].origins.size(), std::size_t(2));
        QCOMPARE(merged[0].origins[1].challanId, QStringLiteral("B"));
        QCOMPARE(merged[1].unitPrice, 0.0); // no quantity: no rate
    }

    void sharesTheBill_data()
    {
        QTest::addColumn<QList<double>>("origins"); // one origin per challan, challans c0, c1, ...
        QTest::addColumn<double>("billQty");
        QTest::addColumn<double>("billFree");
        QTest::addColumn<QString>("expected");
        // Half of 5 is 2.5, rounded up to 3; the last challan takes the 2 that are left.
        QTest::newRow("5 over 2") << QList<double>{1, 1} << 5.0 << 0.0 << "c0 3+0, c1 2+0";
        // A third of 10 is 3.33, rounded to 3 twice; the last one gets 4, so the sum stays 10.
        QTest::newRow("10 over 3") << QList<double>{1, 1, 1} << 10.0 << 0.0 << "c0 3+0, c1 3+0, c2 4+0";
        // Half is 1.25, rounded to 1. Only the last share may hold a fraction, here 1.5.
        QTest::newRow("2.5 over 2") << QList<double>{1, 1} << 2.5 << 0.0 << "c0 1+0, c1 1.5+0";
        // Shares held to what is left: never more than the bill.
        QTest::newRow("2 over 4") << QList<double>{1, 1, 1, 1} << 2.0 << 0.0 << "c0 1+0, c1 1+0, c2 , c3 ";
        // Shares follow the challans' quantities: 20 × 10/40 = 5 and the remaining 15. Of the free
        // units, 2 × 10/40 = 0.5 rounds to 1, which leaves 1.
        QTest::newRow("20 + 2 free over 10:30") << QList<double>{10, 30} << 20.0 << 2.0 << "c0 5+1, c1 15+1";
        QTest::newRow("2 free over 4") << QList<double>{1, 1, 1, 1} << 4.0 << 2.0 << "c0 1+1, c1 1+1, c2 1+0, c3 1+0";
        // Every free unit is posted: a share without paid units hands its free ones on.
        QTest::newRow("1 + 2 free over 3") << QList<double>{1, 1, 1} << 1.0 << 2.0 << "c0 , c1 , c2 1+2";
        // Paid shares of 0.5 round to 1 until the 2 units are used up. Each challan's free share
        // is 1, and those of c2 and c3 go to c1, the last one with paid units, making 3.
        QTest::newRow("2 + 4 free over 4") << QList<double>{1, 1, 1, 1} << 2.0 << 4.0 << "c0 1+1, c1 1+3, c2 , c3 ";
        // With no paid units anywhere, the first challan takes all the free ones.
        QTest::newRow("free units alone over 2") << QList<double>{1, 1} << 0.0 << 2.0 << "c0 0+2, c1 ";
    }
    void sharesTheBill()
    {
        QFETCH(QList<double>, origins);
        QFETCH(double, billQty);
        QFETCH(double, billFree);
        QFETCH(QString, expected);
        AggregatedChallanItem item;
        item.medicineName = QStringLiteral("Dolo 650");
        std::vector<QString> ids;
        for (int i = 0; i < origins.size(); ++i) {
            ids.push_back(QStringLiteral("c%1").arg(i));
            item.origins.push_back({ids.back(), origins[i], 10, 12});
        }
        // The bill's name is in capitals, so the row finds its merged line only if case is
        // ignored.
        const auto split = splitBillOverChallans(ids, {item}, {row(QStringLiteral("DOLO 650"), billQty, billFree, ComparisonStatus::match)});
        QCOMPARE(shares(split), expected);
    }

    void rowsWithoutASharedLine()
    {
        AggregatedChallanItem item;
        item.medicineName = QStringLiteral("Azee");
        // Only B has the line, so A gets nothing of it. B is posted the 6 of the bill, not its own
        // 5.
        item.origins = {{QStringLiteral("B"), 5, 10, 12}};
        const auto split = splitBillOverChallans({QStringLiteral("A"), QStringLiteral("B")}, {item},
                                                 {row(QStringLiteral("Azee"), 6, 0, ComparisonStatus::mismatch),
                                                  row(QStringLiteral("Extra"), 2.5, 0.5, ComparisonStatus::newItem),
                                                  row(QStringLiteral("Lost"), 0, 0, ComparisonStatus::missing)});
        // A new name goes whole to the first challan, unrounded; a missing row goes nowhere.
        QCOMPARE(shares(split), QStringLiteral("A 2.5+0.5, B 6+0"));
    }

    void bulkTotalsAsWritten_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // The minus sign comes after the currency sign.
        QTest::newRow("a loss") << -12.5 << "₹-12.50";
        // Digits are grouped in threes, not in lakhs.
        QTest::newRow("a large loss") << -1234567.5 << "₹-1,234,567.50";
        QTest::newRow("a gain") << 1234.5 << "₹1,234.50";
        QTest::newRow("none") << 0.0 << "₹0.00";
        // Rounds to zero and must then lose its sign too, or the text would read -0.00.
        QTest::newRow("less than a paisa under") << -0.004 << "₹0.00";
    }
    void bulkTotalsAsWritten()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(bulkTotalText(amount), text);
    }

    void billTotalOfItems()
    {
        const json item{{"quantity", 5}, {"unitCost", 10}, {"tradeDiscountPct", 10}, {"gstPercent", 12}};
        // 5 × 10 = 50, less 10% is 45, plus 12% GST is 50.4: the discount comes off before the tax
        // is added.
        QCOMPARE(billItemsTotal({item}), 50.4);
        QCOMPARE(billItemsTotal({}), 0.0);
    }
};

QTEST_MAIN(TestBulkReconcileSplit)
#include "tst_bulk_reconcile_split.moc"
