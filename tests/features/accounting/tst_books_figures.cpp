// What the aging, budget, fixed-asset, overview and bank screens make of their figures, without a screen:
// the records as read from the wire, a budget line's use, the money texts, a new asset's body and where
// the overview's charts put their bars, labels and wedges.

#include "features/accounting/models/advanced_records.h"
#include "features/accounting/screens/bank_reconciliation_screen.h"
#include "features/accounting/widgets/overview_charts.h"
#include "core/number_text.h"

#include <QTest>

using namespace kelvora;

namespace {

// For literals written in the tests; malformed text throws, which fails the test unless
// failureOf() is around it.
json parse(const char* text)
{
    return json::parse(text);
}

// Runs a reader and returns the text of what it threw, or an empty string when it accepted the
// input. That lets a refusal be compared like any other value. Only exceptions derived from
// std::exception are caught.
QString failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Each slot feeds plain values to a function and checks what comes back, with no server or
// workspace. Where a slot has a partner ending in _data, Qt Test runs it once for each row of that
// table, so a new case is a new row.
class BooksFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agingReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown"); // "total/count" per bucket, or the reader's refusal

        // Buckets the reply leaves out are read as zero, so there are five to show whatever was
        // sent.
        QTest::newRow("current only") << QByteArray(R"({"current":{"total":1500.40,"count":3}})")
                                      << QStringList{"₹1,500/3", "₹0/0", "₹0/0", "₹0/0", "₹0/0"};
        // A null bucket counts as a missing one, a missing count as 0, and a key that is not known
        // is passed over. The total of 12.5 shows the rounding to whole rupees: ₹13.
        QTest::newRow("whole-number total, null bucket, other keys")
            << QByteArray(R"({"days30":{"total":2000,"count":1},"days60":null,"days90Plus":{"total":12.5},"x":1})")
            << QStringList{"₹0/0", "₹2,000/1", "₹0/0", "₹0/0", "₹13/0"};
        // Text is not turned into a number, even when it holds one: a wrong type is refused rather
        // than read as zero.
        QTest::newRow("total as text") << QByteArray(R"({"current":{"total":"120","count":1}})")
                                       << QStringList{"total is not a number"};
        QTest::newRow("count not whole") << QByteArray(R"({"current":{"total":1,"count":1.5}})")
                                         << QStringList{"count is not an integer"};
        QTest::newRow("bucket not an object") << QByteArray(R"({"days90":[1]})")
                                              << QStringList{"aging bucket is not an object"};
    }

    void agingReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QStringList got;
        const QString refusal = failureOf([&] {
            const AgingReport report = AgingReport::fromJson(json::parse(reply.toStdString()));
            for (const AgingBucket& b : report.buckets)
                got << QStringLiteral("%1/%2").arg(formatRupeesWhole(b.total)).arg(b.count);
        });
        // Puts a refusal into the same list as the buckets, so one column of the table can hold
        // either outcome.
        if (!refusal.isEmpty())
            got = QStringList{refusal};
        QCOMPARE(got, shown);
    }

    // Fixes the keys read from the wire, their labels and their order together; the aging page's
    // cards follow this order.
    void bucketOrder()
    {
        QStringList labels;
        for (const auto& kind : AgingReport::bucketKinds())
            labels << QString::fromLatin1(kind.key) + "=" + kind.label;
        QCOMPARE(labels, (QStringList{"current=Current", "days30=1-30 Days", "days60=31-60 Days", "days90=61-90 Days",
                                      "days90Plus=90+ Days"}));
    }

    void utilisation_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("actual");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("filled");
        QTest::addColumn<bool>("over");

        // With a budget of 0 there is no share to work out, so the text is 0.0% and the bar empty,
        // but 300 is more than 0 and therefore over.
        QTest::newRow("nothing budgeted, something spent") << 0.0 << 300.0 << "0.0%" << 0.0 << true;
        QTest::newRow("nothing either way") << 0.0 << 0.0 << "0.0%" << 0.0 << false;
        // 12000 / 10000 is 1.2: the text keeps the true 120.0% while the bar is held at 1.0.
        QTest::newRow("over budget") << 10000.0 << 12000.0 << "120.0%" << 1.0 << true;
        // Over means more than the budget, so spending exactly all of it fills the bar without
        // raising the flag.
        QTest::newRow("exactly used") << 80000.0 << 80000.0 << "100.0%" << 1.0 << false;
        QTest::newRow("half") << 10000.0 << 5000.0 << "50.0%" << 0.5 << false;
        // -100 / 1000 gives -10.0% in the text, but the bar does not go below empty.
        QTest::newRow("refund below zero") << 1000.0 << -100.0 << "-10.0%" << 0.0 << false;
    }

    void utilisation()
    {
        QFETCH(double, budget);
        QFETCH(double, actual);
        QFETCH(QString, text);
        QFETCH(double, filled);
        QFETCH(bool, over);
        const Utilisation use = utilisationOf(budget, actual);
        QCOMPARE(use.text, text);
        // QCOMPARE allows doubles a relative difference, so where 0.0 is expected nothing but zero
        // itself passes.
        QCOMPARE(use.filled, filled);
        QCOMPARE(use.over, over);
    }

    void budgetsAndComparisons()
    {
        const Budget plain = Budget::fromJson(parse(R"({"id":"b1","name":"Q3","isActive":true,
                                                       "endDate":"2026-09-30T00:00:00"})"));
        QCOMPARE(plain.endText(), QStringLiteral("Sep 30, 2026"));
        QVERIFY(plain.isActive);
        // A text in isActive does not stop the reading, while the bad endDate below does. An
        // absent id is left empty, so a budget can be read without one; an asset cannot.
        const Budget bare = Budget::fromJson(parse(R"({"isActive":"yes"})"));
        QCOMPARE(bare.endText(), QStringLiteral("N/A"));
        QVERIFY(!bare.id);
        QCOMPARE(failureOf([] { Budget::fromJson(parse(R"({"endDate":"soon"})")); }),
                 QStringLiteral("endDate is not a date"));

        // One total is written as an integer and the other as a decimal, and both are taken as
        // numbers.
        const BudgetComparison whole = BudgetComparison::fromJson(
            parse(R"({"totalBudget":150000,"totalActual":142000.0,"lines":[{"accountName":"Rent","budget":10,"actual":12}]})"));
        QCOMPARE(formatRupeesWhole(whole.totalBudget), QStringLiteral("₹1,50,000"));
        QCOMPARE(formatRupeesWhole(whole.totalBudget - whole.totalActual), QStringLiteral("₹8,000"));
        QCOMPARE(whole.lines.size(), size_t(1));
        QCOMPARE(whole.lines[0].actual, 12.0);
        // No lines is an accepted result and not an error; the budget page answers it with its
        // sample lines.
        QCOMPARE(BudgetComparison::fromJson(json::object()).lines.size(), size_t(0));
        QCOMPARE(failureOf([] { BudgetComparison::fromJson(parse(R"({"lines":{}})")); }),
                 QStringLiteral("lines is not a list"));
    }

    void assets()
    {
        // Without a book value of its own the asset is worth its purchase cost, and without a
        // status it is active.
        const FixedAsset bare = FixedAsset::fromJson(parse(R"({"id":"f1","purchaseCost":80000.5})"));
        QCOMPARE(assetMoney(bare.currentBookValue), QStringLiteral("₹80000.50"));
        QCOMPARE(bare.status, QStringLiteral("Active"));
        QVERIFY(bare.isActive());
        QVERIFY(!bare.purchaseDate);
        // A book value of 0 that was sent is kept and not replaced by the cost of 5: the fallback
        // is for a missing value, not for zero. A code sent as a number becomes text.
        const FixedAsset other = FixedAsset::fromJson(
            parse(R"({"id":"f2","assetCode":7,"status":"active","currentBookValue":0,"purchaseCost":5})"));
        QVERIFY(!other.isActive()); // only "Active" as written can be depreciated
        QCOMPARE(other.assetCode, QStringLiteral("7"));
        QCOMPARE(other.currentBookValue, 0.0);
        QCOMPARE(assetMoney(1234567.0), QStringLiteral("₹1234567.00"));
        QCOMPARE(failureOf([] { FixedAsset::fromJson(parse(R"({"purchaseCost":1})")); }), QStringLiteral("id is missing"));
    }

    void newAsset_data()
    {
        QTest::addColumn<QStringList>("fields"); // cost, salvage, life
        // For an accepted row this is the piece of JSON that newAsset() sets into the full body at
        // %1.
        QTest::addColumn<QString>("expected");   // the body's numbers, or the refusal

        QTest::newRow("defaults") << QStringList{"50000", "0", "5"}
                                  << R"("purchaseCost":50000.0,"salvageValue":0.0,"usefulLifeYears":5)";
        // Blanks around a number are dropped before it is read: " 1200.5 " becomes 1200.5.
        QTest::newRow("blanks around") << QStringList{" 1200.5 ", " 100", "3 "}
                                       << R"("purchaseCost":1200.5,"salvageValue":100.0,"usefulLifeYears":3)";
        QTest::newRow("empty cost") << QStringList{"", "0", "5"} << "Purchase Cost (₹) is not a number";
        QTest::newRow("salvage text") << QStringList{"10", "none", "5"} << "Salvage Value (₹) is not a number";
        QTest::newRow("life in halves") << QStringList{"10", "0", "5.5"} << "Useful Life (Years) is not a whole number";
        // Qt reads "inf" as a valid double, so being a number is not enough; the value has to be
        // finite too.
        QTest::newRow("cost not finite") << QStringList{"inf", "0", "5"} << "Purchase Cost (₹) is not a number";
    }

    void newAsset()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        // A fixed moment, so the whole body can be compared. Its 5 milliseconds have to come out
        // padded, as ".005".
        const QDateTime bought(QDate(2025, 3, 5), QTime(14, 2, 7, 5));
        const NewAssetBody built = newAssetBody({"FA-9", "Fridge", "Equipment", fields[0], fields[1], fields[2]}, bought);
        // No body means the input was refused, and the expected text is then the message.
        if (!built.body) {
            QCOMPARE(built.error, expected);
            return;
        }
        // Compared as text, so the order of the keys and the form of the numbers (50000.0 against
        // 5) are part of what is tested.
        const QString text = QString::fromStdString(built.body->dump());
        QCOMPARE(text, QStringLiteral(R"({"assetCode":"FA-9","name":"Fridge","category":"Equipment",)"
                                      R"("purchaseDate":"2025-03-05T14:02:07.005",%1,"depreciationMethod":"StraightLine"})")
                           .arg(expected));
    }

    void cashflowChart()
    {
        const std::vector<double> revenues{120000, 150000, 110000, 180000, 160000, 200000};
        const std::vector<double> expenses{80000, 90000, 85000, 110000, 95000, 120000};
        const CashflowGeometry g = cashflowGeometry(revenues, expenses, QSizeF(650, 250));
        QCOMPARE(g.gridLabels, (QStringList{"0", "50k", "100k", "150k", "200k"}));
        // The chart is 250 high, so 30 px remain beneath the baseline, and the values share the
        // 220 px above it.
        QCOMPARE(g.baseline, 220.0);
        QCOMPARE(g.gridY.front(), 220.0);
        QCOMPARE(g.gridY.back(), 0.0);
        // Six slots of 100 px right of the axis; June's revenue bar reaches the top line.
        QCOMPARE(g.slotCentres.size(), size_t(6));
        // The slots begin at 50 and the first is 100 wide, which puts its centre at 50 + 50 = 100.
        QCOMPARE(g.slotCentres[0], 100.0);
        QCOMPARE(g.revenueBars[5].top(), g.gridY.back());
        QCOMPARE(g.revenueBars[5].bottom(), g.baseline);
        // 120000 of the top value 200000 is 0.6, and 0.6 of 220 px is 132. The bar is 30 wide and
        // ends 4 px left of the slot's centre; the expense bar starts 4 px right of it, at 104.
        QCOMPARE(g.revenueBars[0], QRectF(100 - 4 - 30, 220 - 132, 30, 132));
        QCOMPARE(g.expenseBars[0].left(), 104.0);
        QVERIFY(g.revenueBars[0].right() < g.expenseBars[0].left());

        // With no value above 0 the maximum becomes 1, so that scaling the bars does not divide by
        // zero.
        const CashflowGeometry empty = cashflowGeometry({0, 0}, {0, -5}, QSizeF(250, 130));
        QCOMPARE(empty.maximum, 1.0);
        QCOMPARE(empty.gridLabels.last(), QStringLiteral("1"));
        QVERIFY(empty.revenueBars[0].isEmpty());
        QVERIFY(empty.expenseBars[1].isEmpty()); // nothing drawn for a value not above 0
        QCOMPARE(chartValueText(999), QStringLiteral("999"));
        QCOMPARE(chartValueText(1000), QStringLiteral("1k"));
    }

    void expenseRing()
    {
        const std::vector<Wedge> w = expenseWedges({60000, 30000, 15000, 5000});
        QCOMPARE(w.size(), size_t(4));
        QCOMPARE(w[0].startAngle, 90.0); // twelve o'clock
        // 60000 of 110000 in all is 196.4 of the 360 degrees; the minus sign makes the sweep run
        // clockwise.
        QVERIFY(w[0].spanAngle < -180.0 && w[0].spanAngle > -200.0); // a little over half, clockwise
        // Each wedge begins where the last one ended, so the ring has no gap: 90 - 196.4 = -106.4
        // for the second.
        QCOMPARE(w[1].startAngle, w[0].startAngle + w[0].spanAngle);
        double swept = 0;
        for (const Wedge& wedge : w)
            swept += wedge.spanAngle;
        QVERIFY(qFuzzyCompare(swept, -360.0));
        // A total of 0 has no shares to divide by, so there are no wedges, just as for an empty
        // list.
        QVERIFY(expenseWedges({0, 0}).empty());
        QVERIFY(expenseWedges({}).empty());
    }

    // Two decimals with the minus sign in front, without grouping or a rupee sign.
    void bankAmounts()
    {
        QCOMPARE(bankAmountText(5000), QStringLiteral("5000.00"));
        QCOMPARE(bankAmountText(-1500), QStringLiteral("-1500.00"));
        QCOMPARE(bankAmountText(-15), QStringLiteral("-15.00"));
    }
};

QTEST_MAIN(BooksFigures)
#include "tst_books_figures.moc"
