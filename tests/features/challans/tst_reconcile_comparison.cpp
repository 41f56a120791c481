// The challan and bill comparison: how bill lines pair with challan lines by name, the status a row
// comes to from its quantities and amounts, the figures of a row (compounding discounts, net rates, the
// stock it moves), the bill line read from a recognised line, and the bill item a row sends.

#include "features/challans/logic/reconcile_comparison.h"

#include <QTest>

using namespace kelvora;

namespace {

// Checks the comparison of a challan with its bill on plain data, with no server or window. The
// helpers build both sides with the same quantity, rate and GST by default, and bill lines pass
// through billLineMap first, which turns recognised keys into the ones buildComparison reads. The
// rows that come back are checked for their pairing, while status, amounts and the bill item are
// checked on rows filled by hand. The name score underneath, the longest common subsequence, is
// tested on its own.
ChallanLineForMatching challanLine(const QString& name, double qty = 10, double rate = 12.5, double gst = 12, double disc = 0)
{
    // Filled by position, and the last four are all doubles, so a change in their order would
    // compile and quietly mix up the figures.
    return {name, qty, rate, gst, disc};
}

json billLine(const QString& name, double qty = 10, double rate = 12.5, double gst = 12)
{
    return billLineMap(json{{"medicine_name", ss(name)}, {"quantity", qty}, {"rate", rate}, {"gst_pct", gst}});
}

// Each row as "challan name -> bill name", "challan name -> missing" or "new: bill name"; bill line i has
// the rate i + 1, which tells the lines apart.
QStringList pairing(const std::vector<std::shared_ptr<ReconcileComparisonItem>>& rows, const QStringList& bill)
{
    QStringList out;
    for (const auto& row : rows) {
        // Rate 2 leads back to bill[1]. A row without a bill line has a rate below 1 and gets an
        // empty name, and value() gives an empty string where indexing past the end would fail.
        const QString billName = row->billRate >= 1 ? bill.value(int(row->billRate) - 1) : QString();
        // The quantity is tested too, so that only a row with no challan line behind it reads as
        // new; the challan lines of these tests have quantity 10.
        if (row->status == ComparisonStatus::newItem && row->challanQty == 0)
            out << QStringLiteral("new: ") + billName;
        else if (row->status == ComparisonStatus::missing)
            out << row->medicineName + QStringLiteral(" -> missing");
        else
            out << row->medicineName + QStringLiteral(" -> ") + billName;
    }
    return out;
}

} // namespace

class TestReconcileComparison : public QObject {
    Q_OBJECT

private slots:
    void pairsByName_data()
    {
        QTest::addColumn<QStringList>("challan");
        QTest::addColumn<QStringList>("bill");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("letters in order") << QStringList{"Paracetamol 500"} << QStringList{"PARACETAMOL 500MG TAB"}
                                          << QStringList{"Paracetamol 500 -> PARACETAMOL 500MG TAB"};
        // The exact name wins over an earlier line that merely holds the same letters.
        QTest::newRow("exact name first") << QStringList{"Crocin"} << QStringList{"crocin advance", "CROCIN"}
                                          << QStringList{"Crocin -> CROCIN", "new: crocin advance"};
        // Case is ignored, and a single shared letter is enough when it is the whole bill name.
        QTest::newRow("one-letter bill name") << QStringList{"Zinc"} << QStringList{"z"} << QStringList{"Zinc -> z"};
        // Neither side is lost: the challan line becomes a missing row, and the bill line left
        // over follows as a new one.
        QTest::newRow("nothing in common") << QStringList{"abc"} << QStringList{"xyz"} << QStringList{"abc -> missing", "new: xyz"};
        // An empty name pairs with nothing, so the line is reported missing under its empty name.
        QTest::newRow("empty challan name") << QStringList{""} << QStringList{"Dolo"} << QStringList{" -> missing", "new: Dolo"};
        // Greedy in challan order: a later challan line cannot take back what an earlier one took.
        QTest::newRow("greedy") << QStringList{"Azee", "Azee 500"} << QStringList{"AZEE 500 TAB", "Azithral"}
                                << QStringList{"Azee -> AZEE 500 TAB", "Azee 500 -> missing", "new: Azithral"};
    }
    void pairsByName()
    {
        QFETCH(QStringList, challan);
        QFETCH(QStringList, bill);
        QFETCH(QStringList, rows);
        std::vector<ChallanLineForMatching> lines;
        for (const QString& name : challan)
            lines.push_back(challanLine(name));
        std::vector<json> maps;
        // The quantity stays 10, because a bill quantity of 0 would turn a paired row into
        // Missing. The differing rates may make it a Mismatch, which the text of a pair does not
        // show.
        for (int i = 0; i < bill.size(); ++i)
            maps.push_back(billLine(bill[i], 10, i + 1.0, 12));
        QCOMPARE(pairing(buildComparison(lines, maps), bill), rows);
    }

    void statusFromQuantityAndAmount_data()
    {
        QTest::addColumn<double>("challanQty");
        QTest::addColumn<double>("billQty");
        QTest::addColumn<double>("billRate");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("impact");
        // Challan 10 x 12.50 at 12 % GST comes to 140.00.
        QTest::newRow("1.12 over") << 10.0 << 10.0 << 12.60 << "Mismatch" << 0;
        // 10 x 12.58 x 1.12 = 140.896, less than a rupee above 140.00, so the difference is let
        // pass.
        QTest::newRow("0.896 over") << 10.0 << 10.0 << 12.58 << "Match" << 0;
        // The extra rate of 1 / 11.2 times 10 x 1.12 adds exactly 1.00; the limit itself still
        // counts as a match.
        QTest::newRow("exactly a rupee") << 10.0 << 10.0 << 12.5 + 1.0 / 11.2 << "Match" << 0;
        // The amount is off by only 0.0014, so it is the quantity, compared separately, that makes
        // the mismatch. The stock change of 0.0001 rounds to 0.
        QTest::newRow("quantity 10.0001") << 10.0 << 10.0001 << 12.5 << "Mismatch" << 0;
        // A line on the challan that the bill does not charge takes its whole quantity back out of
        // stock.
        QTest::newRow("bill quantity 0") << 5.0 << 0.0 << 12.5 << "Missing" << -5;
        // Two zeros are equal, so the row is neither missing nor new.
        QTest::newRow("both 0") << 0.0 << 0.0 << 12.5 << "Match" << 0;
        // 12.5 - 10 = 2.5 rounds to 3, and the next row's -2.5 rounds to -3: halves go away from
        // zero on both sides.
        QTest::newRow("half over") << 10.0 << 12.5 << 12.5 << "Mismatch" << 3;
        QTest::newRow("half under") << 10.0 << 7.5 << 12.5 << "Mismatch" << -3;
        // With nothing on the challan, the whole billed 2.5 comes into stock, rounded to 3.
        QTest::newRow("no challan quantity") << 0.0 << 2.5 << 12.5 << "New" << 3;
        QTest::newRow("no challan, half") << 2.5 << 0.0 << 12.5 << "Missing" << -3;
    }
    void statusFromQuantityAndAmount()
    {
        QFETCH(double, challanQty);
        QFETCH(double, billQty);
        QFETCH(double, billRate);
        QFETCH(QString, status);
        QFETCH(int, impact);
        ReconcileComparisonItem row;
        row.challanQty = challanQty;
        row.challanRate = 12.5;
        row.challanGstPct = 12;
        row.billQty = billQty;
        row.billRate = billRate;
        row.billGstPct = 12;
        // The status is stored in the row, so it has to be worked out again after the quantities
        // and rates are set.
        row.recalculateStatus();
        QCOMPARE(comparisonLabel(row.status), status);
        QCOMPARE(row.stockImpact(), impact);
    }

    void amountsAndBillItem()
    {
        ReconcileComparisonItem row;
        row.medicineName = QStringLiteral("Dolo 650");
        row.billQty = 1;
        row.billRate = 100;
        row.billDiscountPct = 10;
        row.billSaleDiscountPct = 5;
        row.billFreeQty = 2;
        row.billMrp = 150;
        row.billBatchNumber = QStringLiteral("B7");
        // The two discounts compound: 85.50 before GST, not 85.00.
        QCOMPARE(row.billNetRate(), 85.5);
        // 1 x 85.50 x 1.12 = 95.76. The net rate leaves GST out, and the 2 free units add nothing
        // to the amount.
        row.billGstPct = 12;
        QVERIFY(qFuzzyCompare(row.billAmount(), 95.76));
        row.challanQty = 4;
        row.challanRate = 50;
        row.challanDiscountPct = 10;
        // 50 less 10 % is 45, for one unit and before GST; the quantity of 4 does not enter.
        QCOMPARE(row.challanNetRate(), 45.0);
        const json item = row.toBillItemJson();
        QStringList keys;
        for (const auto& [key, value] : item.items())
            keys << qs(key);
        // The order is compared as well as the names, so the json type has to keep keys as they
        // were added. The sale discount has no key here, though the row holds 5.
        QCOMPARE(keys, QStringList({"itemName", "quantity", "freeQuantity", "unitCost", "unit", "gstPercent", "tradeDiscountPct",
                                    "batchNumber", "mrpPrice", "hsnCode"}));
        // The row was given no unit, so this is the one it falls back on.
        QCOMPARE(item["unit"].get<std::string>(), std::string("Strip"));
        // The rate before discount, not the net 85.50, because the trade discount is sent beside
        // it and would otherwise be taken off twice.
        QCOMPARE(item["unitCost"].get<double>(), 100.0);
        // An unset code goes out as an empty string and not as null.
        QCOMPARE(item["hsnCode"].get<std::string>(), std::string(""));
    }

    void recognisedLineAsABillLine()
    {
        const json map = billLineMap(json{{"quantity", "12"}, {"rate", "n/a"}, {"scheme_discount_pct", 2.5}, {"batch_no", "X1"},
                                          {"pack_size", "10x10"}});
        QStringList keys;
        for (const auto& [key, value] : map.items())
            keys << qs(key);
        // The full set of keys is there even when the recognised line lacks most of them, and
        // pack_size is dropped.
        QCOMPARE(keys, QStringList({"medicineName", "quantity", "rate", "freeQuantity", "mrpPrice", "gstPercent", "tradeDiscountPct",
                                    "saleDiscountPct", "batchNumber", "hsnCode"}));
        QCOMPARE(map["medicineName"].get<std::string>(), std::string(""));
        // A number that arrives as text is read, while text that is no number, like the rate
        // "n/a", gives 0.
        QCOMPARE(map["quantity"].get<double>(), 12.0);
        QCOMPARE(map["rate"].get<double>(), 0.0);
        // A new row does not take the sale discount; a matched one does.
        const auto rows = buildComparison({challanLine(QStringLiteral("Shelcal"))}, {billLineMap(json{{"medicine_name", "Shelcal"},
                                                                                                       {"quantity", 10},
                                                                                                       {"scheme_discount_pct", 5}}),
                                                                                     map});
        // Shelcal pairs by name; the second bill line has an empty name and becomes a new row.
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0]->billSaleDiscountPct, 5.0);
        QCOMPARE(rows[1]->status, ComparisonStatus::newItem);
        // The line does carry 2.5, so the 0 shows that building the new row leaves the discount
        // out.
        QCOMPARE(rows[1]->billSaleDiscountPct, 0.0);
    }

    void longestCommonSubsequence_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << QString() << QStringLiteral("abc") << 0;
        // The length of the whole shorter name: its 15 units appear in order in the longer one.
        QTest::newRow("paracetamol") << QStringLiteral("paracetamol 500") << QStringLiteral("paracetamol 500mg tab") << 15;
        // One such sequence is "bcba"; the letters need not be adjacent, only in the same order in
        // both.
        QTest::newRow("crossed") << QStringLiteral("abcbdab") << QStringLiteral("bdcaba") << 4;
        QTest::newRow("none") << QStringLiteral("abc") << QStringLiteral("xyz") << 0;
    }
    void longestCommonSubsequence()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, length);
        // Qualified because this test function has the same name and would hide the free function.
        QCOMPARE(kelvora::longestCommonSubsequence(a, b), length);
        // Swapping the texts must not change the score.
        QCOMPARE(kelvora::longestCommonSubsequence(b, a), length);
    }

    // Names up to 64 units are scored word-wide, longer ones by the table: padding both texts past 64
    // with units the other lacks changes no length, so the two ways must agree.
    void shortAndLongNamesScoreAlike()
    {
        // A fixed seed gives the same 300 pairs on each run, so a failure can be repeated. The
        // unsigned arithmetic wraps at 32 bits, which the generator relies on.
        quint32 seed = 7;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        // Ten units, few enough for many repeats, with a space and a letter outside ASCII among
        // them. Neither # nor @ may be added, as the padding below counts on their absence.
        const QString alphabet = QStringLiteral("abcde fgé5");
        for (int round = 0; round < 300; ++round) {
            // Lengths run from 0 to 63, so both texts stay within the word-wide limit and empty
            // ones can occur.
            QString a, b;
            for (int i = int(next() % 64); i > 0; --i)
                a += alphabet[int(next() % alphabet.size())];
            for (int i = int(next() % 64); i > 0; --i)
                b += alphabet[int(next() % alphabet.size())];
            const int words = kelvora::longestCommonSubsequence(a, b);
            // 70 units of padding pass the limit even when the text before them is empty.
            const int table = kelvora::longestCommonSubsequence(a + QString(70, QLatin1Char('#')), b + QString(70, QLatin1Char('@')));
            QCOMPARE(words, table);
        }
    }
};

QTEST_MAIN(TestReconcileComparison)
#include "tst_reconcile_comparison.moc"
