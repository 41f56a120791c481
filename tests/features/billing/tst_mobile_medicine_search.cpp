/*
 * Checks a medicine search that merges stocked batches with master data, subtracts what the cart
 * already holds and offers the rows to keyboard selection. A fixture stands in for the store, the
 * cart and the setting, and stamps the searched text into batch names, so a result shows which
 * query produced it. Answers may arrive late, so tests either let the event loop run until the
 * search settles or move a mock clock by hand. The remaining tests feed JSON rows to the helper
 * functions that decide on adding, build row texts and prepare a stock update.
 */
#include "billing_test_support.h"

#include "features/billing/providers/mobile_medicine_search.h"
#include "support/mock_clock.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

// Needed before json can be a test data column and be read back with QFETCH; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(kelvora::json)

namespace {

using Rows = MobileMedicineSearch::Rows;

// Stock and expiry are QVariants so that a test can pass a number or a text such as "0". The last
// two entries are extras that must not reach the result's JSON.
QVariantMap batch(const QString& id, const QString& name, QVariant stock, QVariant expiry = QStringLiteral("2028-01-31"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("manufacturer"), QStringLiteral("Acme")},
            {QStringLiteral("batchNumber"), QStringLiteral("B1")},
            {QStringLiteral("expiryDate"), expiry},
            {QStringLiteral("sellingPrice"), 10.0},
            {QStringLiteral("stockQuantity"), stock},
            {QStringLiteral("supplierName"), QStringLiteral("not carried")},
            {QStringLiteral("allowBilling"), 0}};
}

QVariantMap master(const QString& id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("mrp"), 30.0}};
}

// The rows are taken by value because a coroutine may outlive its caller's locals: the copies live
// in its frame across the sleep. With a delay of 0 it doesn't sleep at all.
QCoro::Task<std::optional<localdb::CounterHits>> answer(Rows inventory, Rows masters, int delayMs)
{
    if (delayMs > 0)
        co_await Clock::sleep(std::chrono::milliseconds(delayMs));
    co_return localdb::CounterHits{inventory, masters};
}

// A search over fixed answers; slow lists the texts whose inventory answer comes late.
struct Fixture {
    // The lambdas made below capture this fixture by address and read its fields at call time. It
    // must therefore outlive the search and stay in place, and a test can change the cart or the
    // delays between two searches.
    Rows inventory;
    Rows masters;
    bool showMaster = false;
    std::vector<BillingItemDto> cart;
    // Keyed by the exact text typed, blanks included; a text that isn't listed gets 0, so no
    // delay.
    QHash<QString, int> delays;
    QStringList asked;

    std::unique_ptr<MobileMedicineSearch> make()
    {
        return std::make_unique<MobileMedicineSearch>(MobileMedicineSearch::Sources{
            [this](QString q, bool withDrugs) {
                asked << q;
                Rows rows = inventory;
                // Works on a copy, so names don't pile up over several searches: "Dolo" asked for
                // with "dol" comes back as "Dolo dol", and with "dolo" as "Dolo dolo".
                for (QVariantMap& r : rows)
                    r[QStringLiteral("name")] = r[QStringLiteral("name")].toString() + QStringLiteral(" ") + q.trimmed();
                return answer(rows, withDrugs ? masters : Rows{}, delays.value(q));
            },
            [this] { return cart; },
            [this] { return showMaster; }});
    }
};

// Marks master rows with a star, so one string list checks names, order and origin together.
QStringList names(const MobileMedicineSearch& search)
{
    QStringList out;
    for (const MedicineRow& row : search.state().results)
        out << row.name + (row.isMasterData ? QStringLiteral("*") : QString());
    return out;
}

} // namespace

class MobileMedicineSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneCharacterSearchesNothingAndEmptiesTheList()
    {
        Fixture f;
        f.inventory = {batch(QStringLiteral("m1"), QStringLiteral("Dolo"), 5)};
        auto search = f.make();
        search->onSearchChanged(QStringLiteral("do"));
        QTRY_COMPARE(search->state().results.size(), std::size_t(1));
        // "  d  " shows that the length is taken after trimming. The checks follow without
        // waiting, so the list has to be emptied within the call itself.
        for (const QString& typed : {QStringLiteral("d"), QStringLiteral("  d  "), QString()}) {
            search->onSearchChanged(typed);
            QVERIFY(search->state().results.empty());
            QCOMPARE(search->state().selectedIndex, -1);
            QVERIFY(!search->state().isSearching);
            QVERIFY(!search->showsList());
        }
        // The three short texts never reached the store.
        QCOMPARE(f.asked, QStringList{QStringLiteral("do")});
        // the text goes to the store as typed, blanks and all
        search->onSearchChanged(QStringLiteral(" do "));
        QTRY_VERIFY(!search->state().isSearching);
        QCOMPARE(f.asked.last(), QStringLiteral(" do "));
    }

    void aSlowerEarlierAnswerNeverReplacesTheLaterText()
    {
        // Set up before the search starts, so the delayed answer sleeps on this clock and wakes
        // when the test advances it, not after real time.
        kelvora::testing::MockClock clock;
        Fixture f;
        f.inventory = {batch(QStringLiteral("m1"), QStringLiteral("Dolo"), 5)};
        f.delays = {{QStringLiteral("dol"), 300}};
        auto search = f.make();
        search->onSearchChanged(QStringLiteral("dol"));
        QVERIFY(search->state().isSearching);
        QVERIFY(search->showsList()); // "No results" while the first search runs
        search->onSearchChanged(QStringLiteral("dolo"));
        // "dolo" has no delay and overtakes "dol", which is still asleep; the stamped name proves
        // whose answer is shown.
        QTRY_COMPARE(names(*search), QStringList{QStringLiteral("Dolo dolo")});
        QVERIFY(!search->state().isSearching);
        clock.advance(std::chrono::milliseconds(300)); // the answer to "dol" arrives and is dropped
        QCOMPARE(names(*search), QStringList{QStringLiteral("Dolo dolo")});
        QVERIFY(!search->state().isSearching);

        // emptied while a search runs: its answer is dropped too
        f.delays = {{QStringLiteral("dolo 6"), 200}};
        search->onSearchChanged(QStringLiteral("dolo 6"));
        search->clear();
        clock.advance(std::chrono::milliseconds(200));
        QVERIFY(search->state().results.empty());
        QVERIFY(!search->showsList());
    }

    void masterRowsFollowTheSetting_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("off") << false << QStringList{QStringLiteral("Dolo 650")};
        // "DOLO 650" is the listed batch in other letters; the second "Crocin" is a repeat
        QTest::newRow("on") << true << QStringList{QStringLiteral("Dolo 650"), QStringLiteral("Crocin*"),
                                                   QStringLiteral("Calpol*")};
    }
    void masterRowsFollowTheSetting()
    {
        QFETCH(bool, show);
        QFETCH(QStringList, expected);
        Fixture f;
        f.showMaster = show;
        f.inventory = {batch(QStringLiteral("m1"), QStringLiteral("Dolo"), 5)};
        // The query "650" turns the batch into "Dolo 650", while master names stay as given. "DOLO
        // 650" therefore duplicates a batch and "crocin" duplicates the master row before it, both
        // ignoring case, which leaves two of the four.
        f.masters = {master(QStringLiteral("d1"), QStringLiteral("DOLO 650")), master(QStringLiteral("d2"), QStringLiteral("Crocin")),
                     master(QStringLiteral("d3"), QStringLiteral("crocin")), master(QStringLiteral("d4"), QStringLiteral("Calpol"))};
        auto search = f.make();
        search->onSearchChanged(QStringLiteral("650"));
        QTRY_VERIFY(!search->state().isSearching);
        QCOMPARE(names(*search), expected);
    }

    void everyBatchIsListedWithItsStockAfterTheCart()
    {
        Fixture f;
        // An expired batch, a stock sent as the text "0" and a negative stock are still listed;
        // the search doesn't filter on whether a batch can be sold.
        f.inventory = {batch(QStringLiteral("m1"), QStringLiteral("Dolo"), 10),
                       batch(QStringLiteral("m2"), QStringLiteral("Expired"), 3, QStringLiteral("2020-01-31")),
                       batch(QStringLiteral("m3"), QStringLiteral("Empty"), QStringLiteral("0")),
                       batch(QStringLiteral("m4"), QStringLiteral("Short"), -2)};
        // 4 strips of m1 in the cart, none of them on the invoice being edited
        f.cart = {stripLine(QStringLiteral("m1"), 4, 10)};
        auto search = f.make();
        search->onSearchChanged(QStringLiteral("xx"));
        QTRY_VERIFY(!search->state().isSearching);
        QCOMPARE(search->state().results.size(), std::size_t(4));
        const json first = search->state().results[0].toJson();
        // 10 in stock minus 4 in the cart leaves 6, while originalStock keeps the 10 so that later
        // sums don't subtract the cart twice.
        QCOMPARE(jsonDouble(first["stockQuantity"]), 6.0);
        QCOMPARE(jsonDouble(first["originalStock"]), 10.0);
        QVERIFY(mobile_pos::rowDetails(search->state().results[0]).startsWith(QStringLiteral("Stock: 6.0 • Batch: B1 • Exp: 01/28\n")));
        // exactly the 20 keys, in order
        QStringList keys;
        for (auto it = first.begin(); it != first.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order counts too: isMasterData before id isn't alphabetical, so the JSON type has to
        // keep insertion order.
        QCOMPARE(keys.join(QLatin1Char(',')),
                 QStringLiteral("isMasterData,id,name,manufacturer,batchNumber,expiryDate,sellingPrice,purchasePrice,"
                                "mrp,stockQuantity,originalStock,gstPercent,hsnCode,schedule,rackNumber,rackRow,"
                                "rackColumn,unit,unitOptions,packSize"));

        // the same 4 strips when the invoice being edited held them already
        f.cart.front().originalInvoiceQty = 4;
        // Strips the invoice already held don't reduce the stock again: 10 - (4 - 4) = 10.
        search->onSearchChanged(QStringLiteral("xxx"));
        QTRY_VERIFY(!search->state().isSearching);
        QVERIFY(mobile_pos::rowDetails(search->state().results[0]).startsWith(QStringLiteral("Stock: 10.0 ")));
    }

    void arrowsMoveWithinTheListAndEnterActsOnlyOnASelection()
    {
        Fixture f;
        f.inventory = {batch(QStringLiteral("m1"), QStringLiteral("A"), 5), batch(QStringLiteral("m2"), QStringLiteral("B"), 5)};
        auto search = f.make();
        using Key = MobileMedicineSearch::Key;
        QCOMPARE(search->handleKey(Qt::Key_Down), Key::Consumed); // nothing listed: consumed all the same
        search->onSearchChanged(QStringLiteral("ab"));
        QTRY_COMPARE(search->state().results.size(), std::size_t(2));
        QCOMPARE(search->state().selectedIndex, -1);
        QCOMPARE(search->handleKey(Qt::Key_Return), Key::Passed);
        // With nothing selected, Up is consumed but the index stays at -1; it doesn't wrap round
        // to the last row.
        QCOMPARE(search->handleKey(Qt::Key_Up), Key::Consumed);
        QCOMPARE(search->state().selectedIndex, -1);
        QCOMPARE(search->handleKey(Qt::Key_Down), Key::Consumed);
        QCOMPARE(search->handleKey(Qt::Key_Down), Key::Consumed);
        QCOMPARE(search->handleKey(Qt::Key_Down), Key::Consumed); // on the last row: stays
        QCOMPARE(search->state().selectedIndex, 1);
        // Act changes nothing by itself: it tells the caller to act on selectedRow.
        QCOMPARE(search->handleKey(Qt::Key_Return), Key::Act);
        QCOMPARE(search->selectedRow()->id, QStringLiteral("m2"));
        QCOMPARE(search->handleKey(Qt::Key_Up), Key::Consumed);
        QCOMPARE(search->handleKey(Qt::Key_Up), Key::Consumed); // on the first row: stays
        QCOMPARE(search->state().selectedIndex, 0);
        QCOMPARE(search->handleKey(Qt::Key_A), Key::Passed);
        // a new answer clears the selection
        search->onSearchChanged(QStringLiteral("abc"));
        QTRY_VERIFY(!search->state().isSearching);
        QCOMPARE(search->state().selectedIndex, -1);
    }

    void addDirectlyOrThroughTheStockUpdate_data()
    {
        QTest::addColumn<json>("row");
        QTest::addColumn<double>("inCart");
        QTest::addColumn<double>("onInvoice");
        QTest::addColumn<bool>("direct");
        const json plain{{"id", "m1"}, {"stockQuantity", 10.0}, {"expiryDate", "2028-01-31"}};
        // Rows without originalStock are judged by their stockQuantity.
        QTest::newRow("stock") << plain << 0.0 << 0.0 << true;
        QTest::newRow("no stock") << json{{"id", "m1"}, {"stockQuantity", "0"}} << 0.0 << 0.0 << false;
        // Anything above zero is enough; a whole unit isn't required.
        QTest::newRow("half a unit left") << json{{"id", "m1"}, {"originalStock", 0.5}, {"stockQuantity", 0.5}} << 0.0 << 0.0 << true;
        // 2 - 2 leaves 0, so the item has to go through the stock update.
        QTest::newRow("all in the cart") << json{{"id", "m1"}, {"originalStock", 2.0}} << 2.0 << 0.0 << false;
        // 2.5 - 2 leaves 0.5, which still counts as stock.
        QTest::newRow("2.5 with 2 in the cart") << json{{"id", "m1"}, {"originalStock", 2.5}} << 2.0 << 0.0 << true;
        // Both strips came from the invoice, so the cart takes nothing: 5 - (2 - 2) = 5.
        QTest::newRow("cart lines from the invoice") << json{{"id", "m1"}, {"originalStock", 5.0}} << 2.0 << 2.0 << true;
        // A past expiry outweighs the 10 in stock, and a date with a time part is understood as
        // well.
        QTest::newRow("expired") << json{{"id", "m1"}, {"stockQuantity", 10.0}, {"expiryDate", "2020-01-31T00:00:00"}}
                                 << 0.0 << 0.0 << false;
        // An expiry that can't be parsed doesn't count as expired.
        QTest::newRow("unreadable expiry") << json{{"id", "m1"}, {"stockQuantity", 10.0}, {"expiryDate", "soon"}} << 0.0
                                           << 0.0 << true;
        // Has no expiry date at all, which doesn't stop a direct add either.
        QTest::newRow("ad-hoc item") << json{{"id", "adhoc_1"}, {"stockQuantity", 9999}, {"batchNumber", "ADHOC"}} << 0.0
                                     << 0.0 << true;
    }
    void addDirectlyOrThroughTheStockUpdate()
    {
        QFETCH(json, row);
        QFETCH(double, inCart);
        QFETCH(double, onInvoice);
        QFETCH(bool, direct);
        std::vector<BillingItemDto> cart;
        if (inCart > 0) {
            // The line claims a stock of 100, yet the "all in the cart" row must still be refused:
            // the searched row's stock decides, not the line's.
            cart.push_back(stripLine(QStringLiteral("m1"), inCart, 100));
            cart.back().originalInvoiceQty = onInvoice;
        }
        QCOMPARE(mobile_pos::canAddDirectly(MedicineRow::fromJson(row), cart), direct);
    }

    void rowTexts_data()
    {
        QTest::addColumn<json>("row");
        QTest::addColumn<QString>("expected");
        // A missing expiry drops its whole part, whereas a missing rack or pack size keeps its
        // label with a dash.
        QTest::newRow("batch, nothing optional")
            << json{{"isMasterData", false}, {"stockQuantity", 6.0}, {"batchNumber", "B1"}, {"expiryDate", nullptr}}
            << QStringLiteral("Stock: 6.0 • Batch: B1\nRack: - • Pack: -");
        // The empty rack column is left out along with its separator, and the timestamp shrinks to
        // month and year.
        QTest::newRow("batch, everything") << json{{"isMasterData", false}, {"stockQuantity", 2.5},       {"batchNumber", "X9"},
                                                   {"expiryDate", "2027-03-31T00:00:00.000"},           {"rackNumber", "A1"},
                                                   {"rackRow", 2},  {"rackColumn", ""},                  {"packSize", "10 tabs"}}
                                           << QStringLiteral("Stock: 2.5 • Batch: X9 • Exp: 03/27\nRack: A1 · Row 2 • Pack: 10 tabs");
        // An unparsable expiry is shown as it came. With a column alone, the rack text starts
        // directly at "Col 4", without a leading dot.
        QTest::newRow("unreadable expiry") << json{{"isMasterData", false}, {"stockQuantity", 0.0}, {"batchNumber", "B"},
                                                   {"expiryDate", "Mar 27"}, {"rackColumn", "4"}}
                                           << QStringLiteral("Stock: 0.0 • Batch: B • Exp: Mar 27\nRack: Col 4 • Pack: -");
        QTest::newRow("master") << json{{"isMasterData", true}, {"manufacturer", "Cipla"}, {"mrp", 30.0}}
                                << QStringLiteral("Cipla • MRP: ₹30.0");
        // Without a manufacturer the text says "Unknown", and a missing price keeps the rupee sign
        // before the dash.
        QTest::newRow("master, bare") << json{{"isMasterData", true}} << QStringLiteral("Unknown • MRP: ₹-");
    }
    void rowTexts()
    {
        QFETCH(json, row);
        QFETCH(QString, expected);
        QCOMPARE(mobile_pos::rowDetails(MedicineRow::fromJson(row)), expected);
    }

    void stockUpdateMedicineOfACartLine()
    {
        BillingItemDto line = stripLine(QStringLiteral("m7"), 2, 35);
        // Both rows carry the same name, so a match by name would pick m6 with its stock of 1.
        const Rows rows{batch(QStringLiteral("m6"), QStringLiteral("Med m7"), 1), batch(QStringLiteral("m7"), QStringLiteral("Med m7"), 33)};
        // The matching row's 33 wins over the 35 remembered by the cart line.
        QCOMPARE(jsonDouble(mobile_pos::stockUpdateMedicine(rows, line)["stockQuantity"]), 33.0);
        // No row has the id m7 here, so the medicine is built from the cart line and takes its
        // stock of 35.
        const json made = mobile_pos::stockUpdateMedicine({rows[0]}, line);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        JSON_COMPARE(made, (json{{"id", "m7"},
                                 {"name", "Med m7"},
                                 {"stockQuantity", 35.0},
                                 {"batchNumber", "B1"},
                                 {"expiryDate", ss(line.expiryDate.toString(Qt::ISODateWithMs))}}));
    }
};

// Runs without a GUI but with an application object, whose event loop the QTRY_ checks need while
// they wait.
QTEST_GUILESS_MAIN(MobileMedicineSearchTest)
#include "tst_mobile_medicine_search.moc"
