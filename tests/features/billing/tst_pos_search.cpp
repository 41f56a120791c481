/*
 * Checks the product search of the billing screen at two levels. The pipeline functions are fed
 * hand-made rows and must group batches into products, take off what the cart holds, hide batches
 * and format margin and stock texts. The controller then runs over a real local database in a
 * temporary directory: text goes in through onSearchChanged, keys through handleKey, and the
 * outcome is read from its state and from the callbacks given to its constructor. The key test is
 * one long sequence in which each step starts from the selection the last one left.
 */
#include "billing_test_support.h"

#include "features/premium_pos_search/providers/premium_pos_search_controller.h"
#include "features/premium_pos_search/providers/search_pipeline.h"
#include "services/local_db/store_fixture.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The manufacturer carries blanks on both sides so that a test can see them trimmed. An empty
// expiry becomes a null QVariant, the form of a batch without one. Stock is a QVariant so that
// both 5 and 7.5 can be passed.
QVariantMap stored(const QString& id, const QString& name, QVariant stock, const QString& expiry = {},
                   QVariant allowBilling = 0)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("manufacturer"), QStringLiteral("  Acme  ")},
            {QStringLiteral("batchNumber"), QStringLiteral("B-") + id},
            {QStringLiteral("expiryDate"), expiry.isEmpty() ? QVariant() : QVariant(expiry)},
            {QStringLiteral("sellingPrice"), 9.0},
            {QStringLiteral("purchasePrice"), 6.0},
            {QStringLiteral("mrp"), 10.0},
            {QStringLiteral("stockQuantity"), stock},
            {QStringLiteral("gstPercent"), 12.0},
            {QStringLiteral("unit"), QVariant()},
            {QStringLiteral("unitOptions"), QVariant()},
            {QStringLiteral("packSize"), QVariant()},
            {QStringLiteral("supplierName"), QStringLiteral("Dist")},
            {QStringLiteral("allowBilling"), allowBilling}};
}

// A catalogue item has no batch, stock or expiry keys, unlike a stored row.
QVariantMap master(const QString& id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("genericName"), QString()},
            {QStringLiteral("manufacturer"), QStringLiteral("M")}, {QStringLiteral("mrp"), 5.0}};
}

// Keeps the result order, so one comparison catches a wrong order, a duplicate and a missing
// product.
QStringList names(const std::vector<ProductGroup>& groups)
{
    QStringList out;
    for (const auto& g : groups)
        out << g.name;
    return out;
}

} // namespace

// The tests share no fields: each builds its own rows or its own store, so one can be run alone or
// moved.
class PosSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchesOfOneNameFormOneProduct()
    {
        // The two names differ in case and by an inner space, yet must fall into one product. The
        // first row gives the name shown, and the stock is the sum 5 + 7.5 = 12.5.
        const auto groups = pos_search::buildResults(
            QStringLiteral("para"), {stored("1", "Para Cetamol", 5), stored("2", "PARACETAMOL", 7.5)}, {}, false, {});
        QCOMPARE(groups.size(), std::size_t(1));
        QCOMPARE(groups[0].name, QStringLiteral("Para Cetamol"));
        QCOMPARE(groups[0].manufacturer, QStringLiteral("Acme"));
        QCOMPARE(groups[0].totalStock, 12.5);
        QCOMPARE(groups[0].batches.size(), std::size_t(2));
        QCOMPARE(groups[0].batches[1].id, QStringLiteral("2")); // the store's order
        // The count pins the set of keys in the row's JSON: adding or dropping one fails here
        // until the number is changed too.
        const json row = groups[0].batches[0].toJson();
        QCOMPARE(row.size(), std::size_t(20));
        QVERIFY(!row.contains("supplierName") && !row.contains("allowBilling"));
        QCOMPARE(row["originalStock"].get<double>(), 5.0);
    }

    // What the cart holds is taken off; spent or expired batches are hidden unless billing is allowed.
    void hideRule_data()
    {
        // The expected stock is stock - (inCart - fromInvoice), because what the edited invoice
        // already held has left the stored stock before. With 4 stored and 3 in the cart, all 3
        // from the invoice, 4 - 0 = 4 stay available.
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("inCart");        // base units in the cart
        QTest::addColumn<double>("fromInvoice");   // of which the edited invoice already held
        QTest::addColumn<int>("expiryDays");       // from today; 9999: none
        QTest::addColumn<bool>("allowBilling");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<double>("available");
        QTest::newRow("all of it in the cart") << 5.0 << 5.0 << 0.0 << 100 << false << false << 0.0;
        QTest::newRow("all of it in the cart, billing allowed") << 5.0 << 5.0 << 0.0 << 100 << true << true << 0.0;
        QTest::newRow("edit: the invoice's own quantity") << 0.0 << 3.0 << 3.0 << 100 << false << false << 0.0;
        QTest::newRow("edit keeps stock") << 4.0 << 3.0 << 3.0 << 100 << false << true << 4.0;
        // The expiry date itself already counts as expired, so 0 days hides the batch although 5
        // are in stock. The 5.0 in the last column is not compared, as the row is not listed.
        QTest::newRow("expires today") << 5.0 << 0.0 << 0.0 << 0 << false << false << 5.0;
        QTest::newRow("expired, billing allowed") << 5.0 << 0.0 << 0.0 << -10 << true << true << 5.0;
        QTest::newRow("no expiry") << 5.0 << 2.0 << 0.0 << 9999 << false << true << 3.0;
    }
    void hideRule()
    {
        QFETCH(double, stock);
        QFETCH(double, inCart);
        QFETCH(double, fromInvoice);
        QFETCH(int, expiryDays);
        QFETCH(bool, allowBilling);
        QFETCH(bool, listed);
        QFETCH(double, available);
        // The cart line bears the id of the stored batch, "7", which ties its quantity to that
        // batch.
        BillingItemDto line = stripLine(QStringLiteral("7"), inCart, 100);
        line.originalInvoiceQty = fromInvoice;
        BillingState cart = stateWith({line});
        // 9999 is turned into an empty text, which stored() makes a null expiry; other values
        // become a plain ISO date without a time.
        const QString expiry =
            expiryDays == 9999 ? QString() : QDate::currentDate().addDays(expiryDays).toString(Qt::ISODate);
        const auto rows = pos_search::batchRows({stored("7", "Dolo", stock, expiry, allowBilling ? 1 : 0)}, cart);
        // One batch goes in, so an empty result means it was hidden; rows[0] may be read only when
        // the batch is listed.
        QCOMPARE(rows.empty(), !listed);
        if (listed)
            QCOMPARE(rows[0].stockQuantity, available);
    }

    void masterItemsComeLastAndOnce()
    {
        // Inventory comes first: Paracip and Parafen start with "par" and are sorted by name
        // against their input order, then follow Amlopar and DOLO 650. DOLO 650 does not contain
        // "par" but stays, so buildResults does not filter the rows it is given. Of the master
        // items, m1 repeats an inventory name and m3 repeats m2 in another case, which leaves
        // Parazole and Apar.
        const QList<QVariantMap> inventory{stored("1", "DOLO 650", 5), stored("2", "Amlopar", 5),
                                           stored("3", "Parafen", 5), stored("4", "Paracip", 5)};
        const QList<QVariantMap> masters{master("m1", "Dolo 650"), master("m2", "Parazole"), master("m3", "PARAZOLE"),
                                         master("m4", "Apar")};
        auto groups = pos_search::buildResults(QStringLiteral("par"), inventory, masters, true, {});
        QCOMPARE(names(groups), (QStringList{"Paracip", "Parafen", "Amlopar", "DOLO 650", "Parazole", "Apar"}));
        // Index 4 is the first product after the four from inventory.
        QVERIFY(groups[4].isMasterData);
        QVERIFY(groups[4].masterItem->isMasterData);
        QCOMPARE(groups[4].totalStock, 0.0);
        // The same master items are passed again, but with the flag false none of them is added.
        groups = pos_search::buildResults(QStringLiteral("par"), inventory, masters, false, {});
        QCOMPARE(groups.size(), std::size_t(4));
    }

    void detailTexts_data()
    {
        // The margin is the share of the MRP, not of the purchase price: (100 - 75) / 100 = 25.0%.
        // Without an MRP the selling price takes its place, (80 - 60) / 80 = 25.0%. Numbers may
        // arrive as JSON strings, and a dash stands where no positive margin can be worked out.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("margin");
        QTest::newRow("MRP 100, PTR 75") << QByteArray(R"({"mrp":100,"purchasePrice":75})") << "25.0%";
        QTest::newRow("PTR 0") << QByteArray(R"({"mrp":100,"purchasePrice":0})") << "-";
        QTest::newRow("PTR not below MRP") << QByteArray(R"({"mrp":"75","purchasePrice":"75"})") << "-";
        QTest::newRow("selling price without MRP") << QByteArray(R"({"sellingPrice":"80","purchasePrice":60})") << "25.0%";
        QTest::newRow("not a number") << QByteArray(R"({"mrp":"abc","purchasePrice":6})") << "-";
    }
    void detailTexts()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, margin);
        QCOMPARE(pos_search::calculateMargin(MedicineRow::fromJson(json::parse(row.toStdString()))), margin);
    }

    void expiringSoonAndQuantityTexts()
    {
        // The clock is read once and handed to each check, so time passing during the test cannot
        // shift the 90-day limit.
        const QDateTime now = QDateTime::currentDateTime();
        auto iso = [](const QDateTime& t) { return std::optional<QString>(t.toString(Qt::ISODateWithMs)); };
        // 89 days and 23 hours is inside the limit, 90 days and a minute is outside. A date
        // already past counts as expiring, while a missing or unreadable one does not.
        QVERIFY(pos_search::isExpiring(iso(now.addSecs(89 * 86400 + 23 * 3600)), now));
        QVERIFY(!pos_search::isExpiring(iso(now.addDays(90).addSecs(60)), now));
        QVERIFY(pos_search::isExpiring(iso(now.addDays(-3)), now));
        QVERIFY(!pos_search::isExpiring(std::nullopt, now));
        QVERIFY(!pos_search::isExpiring(QStringLiteral("soon"), now));
        // At most two decimals are shown, without trailing zeros.
        QCOMPARE(pos_search::totalText(12), QStringLiteral("12"));
        QCOMPARE(pos_search::totalText(2.5), QStringLiteral("2.5"));
        QCOMPARE(pos_search::totalText(1.0 / 3), QStringLiteral("0.33"));
        // One decimal is shown here, and a half goes up: 2.25 becomes 2.3. Whole numbers carry no
        // decimal.
        QCOMPARE(pos_search::stockBoxText(2.25), QStringLiteral("2.3"));
        QCOMPARE(pos_search::stockBoxText(7), QStringLiteral("7"));
    }

    // The search over a real local store, and the keys that move over its products and batches.
    void searchAndKeys()
    {
        // Declared before the database so that it is destroyed after it; the files must outlive
        // the store that uses them.
        QTemporaryDir dir;
        DatabaseService db(QStringLiteral("t1"), dir.path());
        std::vector<localdb::InventoryItem> items{item("1", "Paracip 500", "2030-01-01"), item("2", "Paracip 500", "2030-02-01"),
                                                  item("3", "Paracip 500", "2030-03-01"), item("4", "Parafen", "2030-01-01")};
        await(db.syncInventory(items));
        std::vector<MedicineRow> chosen;
        std::vector<MedicineRow> adHoc;
        bool released = false;
        // The lambdas hold references to chosen, adHoc and released, which are therefore declared
        // before the controller.
        PremiumPosSearchController search(db, {[] { return BillingState{}; }, [] { return false; },
                                               [&](const MedicineRow& row) { chosen.push_back(row); },
                                               [&](const MedicineRow& item) { adHoc.push_back(item); },
                                               [&] { released = true; }});
        QVERIFY(!search.handleKey(Qt::Key_Escape)); // nothing listed: left to the field
        await(search.onSearchChanged(QStringLiteral("p")));
        QCOMPARE(names(search.state().groupedResults), (QStringList{"Paracip 500", "Parafen"}));
        QCOMPARE(search.state().selectedIndex, 0);
        QVERIFY(!search.handleKey(Qt::Key_Up)); // the first product's own line: not taken

        QVERIFY(search.handleKey(Qt::Key_Return)); // expands with the first batch selected
        QCOMPARE(search.state().expandedIndex, 0);
        QCOMPARE(search.state().selectedBatchIndex, 0);
        QVERIFY(search.handleKey(Qt::Key_Up)); // back to the product's line, still expanded
        QCOMPARE(search.state().selectedBatchIndex, -1);
        QCOMPARE(search.state().expandedIndex, 0);
        // With no batch selected (index -1) the details fall back to the product's first batch.
        QCOMPARE(search.selectedDetails()->id, QStringLiteral("1"));
        QVERIFY(search.handleKey(Qt::Key_Return)); // collapses
        QCOMPARE(search.state().expandedIndex, -1);

        // Enter acts like Return and expands again at batch 0; two Downs reach index 2, the batch
        // with id 3.
        QVERIFY(search.handleKey(Qt::Key_Enter));
        QVERIFY(search.handleKey(Qt::Key_Down));
        QVERIFY(search.handleKey(Qt::Key_Down));
        QCOMPARE(search.selectedDetails()->id, QStringLiteral("3"));
        QVERIFY(search.handleKey(Qt::Key_Down)); // past the last batch: the next product, collapsed
        QCOMPARE(search.state().selectedIndex, 1);
        QCOMPARE(search.state().expandedIndex, -1);
        // On the last product's line Down has nowhere to go, and Tab is not a key of the list;
        // false leaves both to the field.
        QVERIFY(!search.handleKey(Qt::Key_Down));
        QVERIFY(!search.handleKey(Qt::Key_Tab));

        QVERIFY(search.handleKey(Qt::Key_Return)); // one batch: handed over at once
        QCOMPARE(chosen.size(), std::size_t(1));
        QCOMPARE(chosen[0].id, QStringLiteral("4"));
        QVERIFY(search.state().groupedResults.empty());

        // A text of blanks counts as no search, so the list emptied by the choice above stays
        // empty.
        await(search.onSearchChanged(QStringLiteral("   ")));
        QVERIFY(search.state().groupedResults.empty());
        await(search.onSearchChanged(QStringLiteral("Parac")));
        QVERIFY(search.handleKey(Qt::Key_Escape));
        QVERIFY(released);
        QVERIFY(search.state().groupedResults.empty());
        // Hands over a blank row for an item the search did not find, to be filled in by the
        // receiver.
        search.addMissingItem();
        QCOMPARE(adHoc.size(), std::size_t(1));
        QVERIFY(adHoc[0].id.isEmpty() && adHoc[0].name.isEmpty());
    }

    // Only the search whose text is still in the field shows its outcome.
    void anOlderSearchNeverReplacesANewerOne()
    {
        QTemporaryDir dir;
        DatabaseService db(QStringLiteral("t2"), dir.path());
        await(db.syncInventory({item("1", "Paracip"), item("2", "Dolo")}));
        PremiumPosSearchController search(db, {[] { return BillingState{}; }, [] { return false; }, {}, {}, {}});
        // Both searches are begun before either is awaited, so they overlap.
        auto older = search.onSearchChanged(QStringLiteral("Para"));
        auto newer = search.onSearchChanged(QStringLiteral("Dolo"));
        await(std::move(newer));
        // The older one is awaited last, so it has had its chance to overwrite the result before
        // the list is checked.
        await(std::move(older));
        QCOMPARE(names(search.state().groupedResults), QStringList{"Dolo"});
        QVERIFY(!search.state().isSearching);
    }
};

// No widget is created here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(PosSearchTest)
#include "tst_pos_search.moc"
