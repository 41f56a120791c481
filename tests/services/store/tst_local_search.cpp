/*
 * Fills one local database with a small stock list and a drug list, then checks which rows a
 * search returns and in what order. The cases rest on two ways of searching: by the beginnings of
 * words, and by a plain match on the name that covers hyphens and pieces of words. The database is
 * made once and shared by the tests, which run in the order they are declared. The last test syncs
 * another drug list, so a test that needs the first drugs alone belongs before it.
 */
#include "store_fixture.h"

#include "services/local_db/local_search.h"

#include <QDate>
#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Dates are counted from today, so the expiry order in the tests holds on whatever day they run; a
// negative number gives a past date.
QString isoDaysFromNow(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"); }

QStringList names(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("name")).toString();
    return out;
}

// Keeps the order of the rows, which the ordering tests compare directly.
QStringList ids(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("id")).toString();
    return out;
}

localdb::MasterDrug drug(const QString& id, const QString& name, const QString& generic, const QString& maker)
{
    localdb::MasterDrug d;
    d.id = id;
    d.name = name;
    d.genericName = generic;
    d.manufacturer = maker;
    d.mrp = 10.0;
    return d;
}

} // namespace

class LocalSearch : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the database is closed by the time its
    // folder is removed.
    std::unique_ptr<DatabaseService> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<DatabaseService>(QStringLiteral("search"), m_dir.path());
        // The five Zincovit rows differ only in expiry, so they show the order alone. The two
        // Paracetamol rows share a maker and differ in strength, and the two dash rows carry a
        // hyphen inside the name.
        waitVoid(m_db->syncInventory({
            item(QStringLiteral("p500"), QStringLiteral("Paracetamol 500mg"), isoDaysFromNow(200), QStringLiteral("Cipla")),
            item(QStringLiteral("p650"), QStringLiteral("Paracetamol 650"), isoDaysFromNow(100), QStringLiteral("Cipla")),
            item(QStringLiteral("dash1"), QStringLiteral("Fevaro Para-500"), isoDaysFromNow(5)),
            item(QStringLiteral("dash2"), QStringLiteral("Para-500 Tablet"), isoDaysFromNow(900)),
            item(QStringLiteral("b-month"), QStringLiteral("Zincovit"), isoDaysFromNow(30)),
            item(QStringLiteral("b-year"), QStringLiteral("Zincovit"), isoDaysFromNow(365)),
            item(QStringLiteral("b-none"), QStringLiteral("Zincovit"), QString()),
            item(QStringLiteral("b-past"), QStringLiteral("Zincovit"), isoDaysFromNow(-30)),
            item(QStringLiteral("b-older"), QStringLiteral("Zincovit"), isoDaysFromNow(-300)),
            item(QStringLiteral("or1"), QStringLiteral("Orabase Gel")),
            item(QStringLiteral("near1"), QStringLiteral("Nearwell Syrup")),
        }));
        // Only p500 gets the setting, which gives rowsCarryDetailsAndSettings one row with it and
        // one without.
        waitVoid(m_db->setAllowBilling(QStringLiteral("p500"), true));
        waitVoid(m_db->syncMasterDrugs({drug(QStringLiteral("d1"), QStringLiteral("Dolo 650"), QStringLiteral("Paracetamol"), QStringLiteral("Micro Labs")),
                                        drug(QStringLiteral("d2"), QStringLiteral("Crocin Advance"), QStringLiteral("Paracetamol"), QStringLiteral("GSK")),
                                        drug(QStringLiteral("d3"), QStringLiteral("Azee-500"), QStringLiteral("Azithromycin"), QStringLiteral("Cipla")),
                                        drug(QStringLiteral("d4"), QStringLiteral("Neurobion Forte"), QString(), QStringLiteral("Merck"))}));
    }

    void inventoryQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Every word must begin a word of the name or the maker.
        QTest::newRow("para 500") << "para 500" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2"), QStringLiteral("p500")};
        // One word comes from the maker and one from the name: cipla alone fits p500 and p650, and
        // 650 leaves only the second.
        QTest::newRow("maker word") << "cipla 650" << QStringList{QStringLiteral("p650")};
        // The 5 begins 500mg but not 650, so p650 stays out.
        QTest::newRow("case") << "PARACETAMOL 5" << QStringList{QStringLiteral("p500")};
        // The hyphen is dropped from the full-text word; the name search keeps it, names that begin
        // with the query first, whatever their expiry.
        QTest::newRow("para-500") << "para-500" << QStringList{QStringLiteral("dash2"), QStringLiteral("dash1")};
        QTest::newRow("only removed characters") << "--" << QStringList{};
        // A query with nothing in it gives no rows rather than the whole stock.
        QTest::newRow("blank") << "   " << QStringList{};
        // Query syntax in the text is plain words.
        QTest::newRow("OR as a word") << "or" << QStringList{QStringLiteral("or1")};
        QTest::newRow("NEAR as a word") << "NEAR" << QStringList{QStringLiteral("near1")};
        // As an operator, OR would bring back the para rows and near1. As a word it has to begin a
        // word of the same item, and no item has all three.
        QTest::newRow("OR between words") << "para OR near" << QStringList{};
        QTest::newRow("AND as a word") << "para AND" << QStringList{};
        QTest::newRow("quote") << "\"para 500" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2"), QStringLiteral("p500")};
        QTest::newRow("star") << "para* 650*" << QStringList{QStringLiteral("p650")};
        QTest::newRow("unbalanced parenthesis") << "(para 650" << QStringList{QStringLiteral("p650")};
        // The parenthesis is dropped like the hyphen, which joins NEAR and para into one word that
        // begins nothing in the stock.
        QTest::newRow("NEAR group") << "NEAR(para 650)" << QStringList{};
        // Read as a column filter, this would return the para rows; the empty list shows that it
        // is not.
        QTest::newRow("column filter") << "name:para" << QStringList{};
        QTest::newRow("apostrophe") << "para'" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2"), QStringLiteral("p500"), QStringLiteral("p650")};
        QTest::newRow("punctuation only") << ":" << QStringList{};
        // The name search reads % and _ as LIKE does.
        QTest::newRow("percent") << "para%tab" << QStringList{QStringLiteral("dash2")};
        // The underscore stands for the one letter a in Para-500, which both dash names contain.
        QTest::newRow("underscore") << "par_-500" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2")};
    }
    void inventoryQueries()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QStringList got = ids(wait(m_db->searchInventory(query)));
        // The other cases check only which rows are found, so both lists are sorted before they
        // are compared.
        if (QByteArray(QTest::currentDataTag()) != "para-500") { // that case checks the order itself
            got.sort();
            expected.sort();
        }
        QCOMPARE(got, expected);
    }

    void stockThatSellsFirstComesFirst()
    {
        const Rows rows = wait(m_db->searchInventory(QStringLiteral("zinc")));
        // Stock still in date comes first, the soonest expiry leading. Then comes stock without a
        // date, and last the expired, the most recent first: 30 days ago before 300.
        QCOMPARE(ids(rows), (QStringList{QStringLiteral("b-month"), QStringLiteral("b-year"), QStringLiteral("b-none"),
                                         QStringLiteral("b-past"), QStringLiteral("b-older")}));
        // The limit cuts the ordered list, so 2 keeps the two rows that expire soonest and are
        // still in date.
        QCOMPARE(ids(wait(m_db->searchInventory(QStringLiteral("zinc"), 2))),
                 (QStringList{QStringLiteral("b-month"), QStringLiteral("b-year")}));
    }

    void rowsCarryDetailsAndSettings()
    {
        const Rows rows = wait(m_db->searchInventory(QStringLiteral("paracetamol 5")));
        QCOMPARE(rows.size(), 1);
        const Row& r = rows.first();
        QCOMPARE(r.value(QStringLiteral("allowBilling")).toInt(), 1);
        // Counts the fields of a row, so a field added to the search result or lost from it shows
        // up here.
        QCOMPARE(r.size(), 20);
        const Row other = wait(m_db->searchInventory(QStringLiteral("paracetamol 650"))).first();
        QCOMPARE(other.value(QStringLiteral("allowBilling")).toInt(), 0);
        QVERIFY(other.value(QStringLiteral("unit")).isNull()); // written with no details
    }

    void ftsExpressionIsQuotedWords()
    {
        // The quotes turn a word such as OR into plain text, the star after them asks for words
        // that begin with it, and AND requires every word.
        QCOMPARE(localdb::ftsExpression(QStringLiteral("para 500")), QStringLiteral("\"para\"* AND \"500\"*"));
        // The hyphen is removed without splitting the word, so the full-text word is para500 and
        // not para and 500.
        QCOMPARE(localdb::ftsExpression(QStringLiteral("para-500")), QStringLiteral("\"para500\"*"));
        // When no character is left the expression is empty, not a pair of quotes with nothing
        // between them.
        QCOMPARE(localdb::ftsExpression(QStringLiteral(" \"*()-+^ ")), QString());
    }

    // The test sorts only what it gets, so the expected names must be listed in alphabetical
    // order.
    void drugQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("generic name") << "paracet" << QStringList{QStringLiteral("Crocin Advance"), QStringLiteral("Dolo 650")};
        QTest::newRow("two words") << "dolo 65" << QStringList{QStringLiteral("Dolo 650")};
        QTest::newRow("hyphenated name through the fallback") << "azee-5" << QStringList{QStringLiteral("Azee-500")};
        // The letters sit inside Neurobion, where a search by word beginnings cannot find them.
        QTest::newRow("inside a word through the fallback") << "urobi" << QStringList{QStringLiteral("Neurobion Forte")};
        QTest::newRow("OR is a word") << "dolo OR crocin" << QStringList{};
        QTest::newRow("unbalanced quote") << "\"crocin" << QStringList{QStringLiteral("Crocin Advance")};
    }
    void drugQueries()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QStringList got = names(wait(m_db->searchDrugs(query)));
        got.sort();
        QCOMPARE(got, expected);
    }

    void fallbackPutsPrefixFirstForDrugs()
    {
        // Alpha Zeno-cal comes first by alphabet but has the query in the middle, so it must come
        // second. Xeno-cal does not contain the query and must stay out.
        waitVoid(m_db->syncMasterDrugs({drug(QStringLiteral("a"), QStringLiteral("Xeno-cal"), {}, {}),
                                        drug(QStringLiteral("b"), QStringLiteral("Alpha Zeno-cal"), {}, {}),
                                        drug(QStringLiteral("c"), QStringLiteral("Zeno-cal"), {}, {})}));
        QCOMPARE(names(wait(m_db->searchDrugs(QStringLiteral("zeno-")))),
                 (QStringList{QStringLiteral("Zeno-cal"), QStringLiteral("Alpha Zeno-cal")}));
    }
};

// Runs the tests without a GUI. The .moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(LocalSearch)
#include "tst_local_search.moc"
