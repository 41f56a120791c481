/*
 * Checks text search over the stock and over the master drug list, both held in a database file in
 * a temporary directory. The stock and four drugs are written once, before the first test, and the
 * later tests query that same store. Qt Test runs the slots in the order they are declared, and
 * this matters: the two ranking tests at the end replace the drug list, so tests that expect the
 * first four drugs have to stand before them. Searches go through the service and its database
 * worker, with two direct uses of the lower layer: the full-text expression builder and a search
 * on a connection of the test's own.
 */
#include "store_fixture.h"

#include "services/local_db/local_search.h"

#include <QDate>
#include <QTest>

#include <atomic>
#include <thread>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Dates are counted from today, so the expiry order the tests expect holds on whatever day they
// run. On 2026-01-02, 30 gives 2026-02-01T00:00:00.000 and -30 gives a date already past.
QString isoDaysFromNow(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"); }

// Keeps the rows' order and repeats, so a comparison of two such lists also checks ranking.
QStringList names(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("name")).toString();
    return out;
}

QStringList ids(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("id")).toString();
    return out;
}

// The price is the same for each drug because no test here looks at it; what the searches tell
// apart is name, generic name and maker.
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

// One store serves the whole class, so what a test writes is still there for the next one. The
// directory is declared before the service and therefore destroyed after it.
class LocalSearch : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;

private Q_SLOTS:
    // The rows are chosen in groups: names with and without a hyphen around "para" and 500, five
    // batches of one name that differ in expiry alone, and names that begin like the query words
    // OR and NEAR or hold a symbol. A new item whose name begins with one of the searched words
    // changes the expected lists below.
    void initTestCase()
    {
        m_db = std::make_unique<DatabaseService>(QStringLiteral("search"), m_dir.path());
        await(m_db->syncInventory({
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
            item(QStringLiteral("amp1"), QStringLiteral("Hydro & Glycerin")),
            item(QStringLiteral("amp2"), QStringLiteral("Hydrocort Glycerin")),
        }));
        // Set for p500 and left unset for p650, so that rowsCarryDetailsAndSettings can see both
        // states.
        await(m_db->setAllowBilling(QStringLiteral("p500"), true));
        // Two drugs share a generic name that neither has in its brand name, and the last has no
        // generic name at all.
        await(m_db->syncMasterDrugs({drug(QStringLiteral("d1"), QStringLiteral("Dolo 650"), QStringLiteral("Paracetamol"), QStringLiteral("Micro Labs")),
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
        // The two words may come from different columns: cipla from the maker, 650 from the name.
        // The 500mg item has the same maker but no word that begins with 650.
        QTest::newRow("maker word") << "cipla 650" << QStringList{QStringLiteral("p650")};
        // The 5 is a prefix of the token 500mg; the other Paracetamol has no word beginning with
        // 5, so one row is left.
        QTest::newRow("case") << "PARACETAMOL 5" << QStringList{QStringLiteral("p500")};
        // A hyphen is taken out of the words: "para-500" is para500, which begins no word, so the name
        // search answers with the hyphen kept, the name that begins with the text first whatever its
        // expiry (Fevaro Para-500 expires first).
        QTest::newRow("para-500") << "para-500" << QStringList{QStringLiteral("dash2"), QStringLiteral("dash1")};
        QTest::newRow("hyphen, last part a prefix") << "para-5" << QStringList{QStringLiteral("dash2"), QStringLiteral("dash1")};
        // The joined word fevaropara begins nothing, and the name search looks for the hyphen as
        // typed, where the stored name has a blank. Neither step matches.
        QTest::newRow("hyphen typed for a blank") << "fevaro-para" << QStringList{};
        // Once the hyphen is gone, 500 is a plain prefix and the full-text step already answers.
        // That is why p500, which has no hyphen in its name, is listed too.
        QTest::newRow("hyphen first") << "-500" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2"), QStringLiteral("p500")};
        // One item holds both Para and 650, but para650 begins no word and "para-650" stands in no
        // name.
        QTest::newRow("parts not next to each other") << "para-650" << QStringList{};
        // The bracket is dropped and the word matches five batches, the expired and the undated
        // ones included: search ranks those lower but does not hide them.
        QTest::newRow("bracket") << "zincovit(" << QStringList{QStringLiteral("b-month"), QStringLiteral("b-year"), QStringLiteral("b-none"),
                                                             QStringLiteral("b-past"), QStringLiteral("b-older")};
        QTest::newRow("only removed characters") << "--" << QStringList{};
        // Blank text must give an empty list, not the whole stock.
        QTest::newRow("blank") << "   " << QStringList{};
        // Query syntax in the text is plain words.
        QTest::newRow("OR as a word") << "or" << QStringList{QStringLiteral("or1")};
        QTest::newRow("NEAR as a word") << "NEAR" << QStringList{QStringLiteral("near1")};
        // Taken as an operator, OR would list the para items together with the near one. Taken as
        // a word it has to begin a word of the same item, and no item has all three.
        QTest::newRow("OR between words") << "para OR near" << QStringList{};
        // As an operator, AND would lack its right-hand side and the query would be a syntax
        // error; as a word it simply finds nothing.
        QTest::newRow("AND as a word") << "para AND" << QStringList{};
        QTest::newRow("quote") << "\"para 500" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2"), QStringLiteral("p500")};
        // The typed stars are removed and each word gets its own prefix star from the expression,
        // so they make no difference.
        QTest::newRow("star") << "para* 650*" << QStringList{QStringLiteral("p650")};
        QTest::newRow("unbalanced parenthesis") << "(para 650" << QStringList{QStringLiteral("p650")};
        // Without its brackets the first word becomes NEARpara, which begins no token.
        QTest::newRow("NEAR group") << "NEAR(para 650)" << QStringList{};
        // The colon stays inside the quoted word, so it cannot pick a column. The tokenizer makes
        // it a phrase, name followed by a word beginning with para, and no row has that.
        QTest::newRow("column filter") << "name:para" << QStringList{};
        QTest::newRow("apostrophe") << "para'" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2"), QStringLiteral("p500"), QStringLiteral("p650")};
        QTest::newRow("punctuation only") << ":" << QStringList{};
        // A word of symbols alone is a word too: it begins no token, so the full-text step finds nothing
        // and the name search looks for the text as typed.
        QTest::newRow("words without the symbol") << "hydro gly" << QStringList{QStringLiteral("amp1"), QStringLiteral("amp2")};
        // The full-text step gives nothing because of the &, then the name search looks for "hydro
        // & gly" as one piece of text. Hydrocort Glycerin, which the two words alone do find,
        // drops out.
        QTest::newRow("a word of a symbol") << "hydro & gly" << QStringList{QStringLiteral("amp1")};
        QTest::newRow("the symbol alone") << "&" << QStringList{QStringLiteral("amp1")};
        // The percent sign matches whatever follows, so the name only has to hold "hydro" and a
        // blank. "Hydro & Glycerin" does; in Hydrocort a letter comes next.
        QTest::newRow("percent as a word") << "hydro %" << QStringList{QStringLiteral("amp1")};
        // The name search reads % and _ as LIKE does.
        QTest::newRow("percent") << "para%tab" << QStringList{QStringLiteral("dash2")};
        // The underscore stands for exactly one character, here the second a of "Para-500".
        QTest::newRow("underscore") << "par_-500" << QStringList{QStringLiteral("dash1"), QStringLiteral("dash2")};
    }
    void inventoryQueries()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QStringList got = ids(await(m_db->searchInventory(query)));
        // The choice goes by the row's tag, not its query, so renaming a row can change whether
        // its order is compared. Other rows are sorted on both sides and check only which items
        // come back.
        if (!QByteArray(QTest::currentDataTag()).startsWith("para-5")) { // those cases check the order itself
            got.sort();
            expected.sort();
        }
        QCOMPARE(got, expected);
    }

    // Stock still in date comes first, nearest expiry leading (30 days before 365), then the batch
    // without a date, then expired stock with the latest expiry first (-30 before -300). The five
    // names are equal, so nothing but the date can decide.
    void stockThatSellsFirstComesFirst()
    {
        const Rows rows = await(m_db->searchInventory(QStringLiteral("zinc")));
        QCOMPARE(ids(rows), (QStringList{QStringLiteral("b-month"), QStringLiteral("b-year"), QStringLiteral("b-none"),
                                         QStringLiteral("b-past"), QStringLiteral("b-older")}));
        // The limit is applied after the ordering: two rows are the two that expire soonest, not
        // two taken at random and then sorted.
        QCOMPARE(ids(await(m_db->searchInventory(QStringLiteral("zinc"), 2))),
                 (QStringList{QStringLiteral("b-month"), QStringLiteral("b-year")}));
    }

    void rowsCarryDetailsAndSettings()
    {
        const Rows rows = await(m_db->searchInventory(QStringLiteral("paracetamol 5")));
        QCOMPARE(rows.size(), 1);
        const Row& r = rows.first();
        QCOMPARE(r.value(QStringLiteral("allowBilling")).toInt(), 1);
        // Pins the shape of a search row. Adding a column to the result, or taking one away, has
        // to be matched here.
        QCOMPARE(r.size(), 20);
        const Row other = await(m_db->searchInventory(QStringLiteral("paracetamol 650"))).first();
        QCOMPARE(other.value(QStringLiteral("allowBilling")).toInt(), 0);
        QVERIFY(other.value(QStringLiteral("unit")).isNull()); // written with no details
    }

    // One keystroke is one job of the worker with both lists; a keystroke overtaken by a newer one of
    // the same field before the worker reached it is dropped.
    void oneJobPerKeystrokeAndOvertakenOnesDropped()
    {
        // A lane stands for one input field: searches that share it can overtake one another.
        const auto lane = std::make_shared<localdb::LatestOnly>();
        const auto one = await(m_db->searchStockAndDrugs(QStringLiteral("para 500"), true, lane));
        QVERIFY(one.has_value());
        // The combined job must give the same rows in the same order as the two separate searches.
        QCOMPARE(ids(one->inventory), ids(await(m_db->searchInventory(QStringLiteral("para 500")))));
        QCOMPARE(names(one->drugs), names(await(m_db->searchDrugs(QStringLiteral("para 500")))));
        // With false as the second argument the drug list stays empty and only the stock is
        // searched.
        QVERIFY(await(m_db->searchStockAndDrugs(QStringLiteral("zinc"), false, lane))->drugs.isEmpty());

        // The worker busy with something else while three keystrokes arrive.
        std::atomic<bool> release{false};
        // The job spins until the flag is set, so the searches started below queue up behind it.
        // It holds the flag by reference, so no check that can leave the test early may come
        // before the flag is set, and awaiting a search before that would never end.
        localdb::DbWorker::instance().post([&release] {
            while (!release)
                std::this_thread::yield();
        });
        auto first = m_db->searchStockAndDrugs(QStringLiteral("z"), true, lane);
        auto second = m_db->searchStockAndDrugs(QStringLiteral("zi"), true, lane);
        // Started without a lane, between two that share one: it neither drops the others nor is
        // dropped by the newer search that follows it.
        auto unlaned = m_db->searchStockAndDrugs(QStringLiteral("zin"), true);
        auto third = m_db->searchStockAndDrugs(QStringLiteral("zinc"), true, lane);
        release = true;
        // An overtaken search ends with no value rather than with empty lists, so a caller can
        // tell "dropped" from "nothing found".
        QVERIFY(!await(std::move(first)).has_value());
        QVERIFY(!await(std::move(second)).has_value());
        QCOMPARE(await(std::move(unlaned))->inventory.size(), 5);
        QCOMPARE(await(std::move(third))->inventory.size(), 5);
    }

    // Each typed word is one quoted prefix, with " * ( ) - + ^ taken out; what separates the parts
    // inside a word otherwise is left to the tokenizer, which splits it as it split the names.
    void ftsExpressionIsQuotedWords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expression");
        // The words are joined with AND, so each must match, and the star stands outside the
        // quotes, where FTS5 reads it as a prefix mark.
        QTest::newRow("blank") << "para 500" << "\"para\"* AND \"500\"*";
        QTest::newRow("hyphen") << "Calcitomol-7" << "\"Calcitomol7\"*";
        QTest::newRow("hyphen at the ends") << "-para- 500" << "\"para\"* AND \"500\"*";
        // Removed characters do not split a word: what remains on both sides of the plus and the
        // caret closes up into one.
        QTest::newRow("brackets, plus, caret") << "(vit+c)^2" << "\"vitc2\"*";
        QTest::newRow("full stop kept") << "0.1 cream" << "\"0.1\"* AND \"cream\"*";
        // The quote inside 5"00 vanishes as well, so the text cannot end the quoted word early and
        // be read as query syntax.
        QTest::newRow("quote and star") << "\"para* 5\"00" << "\"para\"* AND \"500\"*";
        // A word that consists of removed characters alone is left out altogether, with no empty
        // term between the ANDs.
        QTest::newRow("word of punctuation") << "para - 500" << "\"para\"* AND \"500\"*";
        QTest::newRow("nothing but punctuation") << " \"*()-+^ " << "";
        QTest::newRow("letters outside ASCII") << "ağrı-k" << "\"ağrık\"*";
        QTest::newRow("a word of a symbol") << "₹ 50" << "\"₹\"* AND \"50\"*";
        QTest::newRow("a word of punctuation left") << "a & b" << "\"a\"* AND \"&\"* AND \"b\"*";
    }
    void ftsExpressionIsQuotedWords()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expression);
        QCOMPARE(localdb::ftsExpression(typed), expression);
    }

    // A control character in the typed text (pasted, or sent by a scanner) is dropped: the search finds
    // what the same text without it finds, in the full-text step and in the name search.
    void controlCharactersAreDropped_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("plain");
        QTest::newRow("NUL after a word") << QStringLiteral("para") + QChar(0) + QStringLiteral(" 500") << "para 500";
        // The character is dropped, not turned into a blank: the two parts join into the one word
        // zinc.
        QTest::newRow("NUL inside a word") << QStringLiteral("zin") + QChar(0) + QStringLiteral("c") << "zinc";
        QTest::newRow("NUL alone") << QString(QChar(0)) << "";
        // A hexadecimal escape takes in each hex digit that follows it. Here the p and the blank
        // end the two escapes; a letter from a to f in that place would become part of the
        // character.
        QTest::newRow("escape and bell") << QStringLiteral("\x1bpara\x07 500") << "para 500";
        QTest::newRow("name search") << QStringLiteral("para-") + QChar(0) + QStringLiteral("500") << "para-500";
    }
    void controlCharactersAreDropped()
    {
        QFETCH(QString, query);
        QFETCH(QString, plain);
        const QStringList expected = ids(await(m_db->searchInventory(plain)));
        // Keeps the comparison below from passing on two empty lists: a text with words must find
        // stock, and the empty one must find none.
        QCOMPARE(expected.isEmpty(), plain.isEmpty());
        QCOMPARE(ids(await(m_db->searchInventory(query))), expected);
        QCOMPARE(names(await(m_db->searchDrugs(query))), names(await(m_db->searchDrugs(plain))));
        QVERIFY(!localdb::ftsExpression(query).contains(QChar(0)));
    }

    // Expects the four drugs stored by initTestCase. The expected names are not sorted by the
    // test, so each row has to list them alphabetically.
    void drugQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("generic name") << "paracet" << QStringList{QStringLiteral("Crocin Advance"), QStringLiteral("Dolo 650")};
        QTest::newRow("two words") << "dolo 65" << QStringList{QStringLiteral("Dolo 650")};
        QTest::newRow("hyphenated name by its words") << "azee-5" << QStringList{QStringLiteral("Azee-500")};
        // The text sits in the middle of Neurobion and begins no word, so the word search alone
        // would miss it.
        QTest::newRow("inside a word through the fallback") << "urobi" << QStringList{QStringLiteral("Neurobion Forte")};
        QTest::newRow("OR is a word") << "dolo OR crocin" << QStringList{};
        QTest::newRow("unbalanced quote") << "\"crocin" << QStringList{QStringLiteral("Crocin Advance")};
        QTest::newRow("a word of a symbol no name holds") << "dolo &" << QStringList{};
    }
    void drugQueries()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QStringList got = names(await(m_db->searchDrugs(query)));
        got.sort();
        QCOMPARE(got, expected);
    }

    // The master list comes in FTS5's order of relevance, row for row, from the word index and from FTS5
    // itself (while the index is made aside): here 150 brands of the same generic are stored before the
    // five drugs named after it, and the words weigh differently in names of different lengths.
    void drugsComeInRankOrder_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("para") << "para";
        QTest::newRow("capitals") << "PARA";
        QTest::newRow("whole word") << "paracetamol";
        QTest::newRow("two words") << "paracetamol 65";
        QTest::newRow("maker") << "cipla";
        QTest::newRow("word and maker") << "tab gsk";
        QTest::newRow("phrase") << "0.5";
    }
    // Each data row stores the list of 155 drugs anew, then compares the service's answer with
    // FTS5's own ranking, and last with the search run while the index is marked as still warming.
    void drugsComeInRankOrder()
    {
        QFETCH(QString, query);
        std::vector<localdb::MasterDrug> list;
        const QStringList makers{QStringLiteral("Micro Labs"), QStringLiteral("GSK"), QStringLiteral("Cipla")};
        // Every fourth brand has a longer name with a strength: 4 gives "Brand 004 Tablet 0.5 SR"
        // from GSK, 5 gives "Brand 005 Tablet" from Cipla. The 0.5 query therefore has 38 hits,
        // more than the 20 compared.
        for (int i = 0; i < 150; ++i)
            list.push_back(drug(QStringLiteral("brand%1").arg(i),
                                QStringLiteral("Brand %1 Tablet%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 4 ? "" : " 0.5 SR"),
                                QStringLiteral("Paracetamol"), makers[i % makers.size()]));
        for (const QString& strength : {QStringLiteral("500"), QStringLiteral("650"), QStringLiteral("125"),
                                        QStringLiteral("250"), QStringLiteral("1000")})
            list.push_back(drug(QStringLiteral("p") + strength, QStringLiteral("Paracetamol %1 mg Tablet").arg(strength),
                                QStringLiteral("Paracetamol"), QStringLiteral("Cipla")));
        await(m_db->syncMasterDrugs(list));

        localdb::Connection file(m_db->filePath());
        // The limit of 20 has to agree with the number of drugs searchDrugs gives when none is
        // named: "para" matches the whole list, so another limit would make the two lists differ
        // in length.
        const QStringList ranked =
            names(file.query(QStringLiteral("SELECT name FROM master_drugs_fts WHERE master_drugs_fts MATCH ?1 "
                                            "ORDER BY rank LIMIT 20"),
                             {localdb::ftsExpression(query)}));
        QVERIFY(!ranked.isEmpty());
        QCOMPARE(names(await(m_db->searchDrugs(query))), ranked);

        // Lets the worker finish its queued jobs before the test searches on its own connection
        // and thread.
        localdb::DbWorker::instance().drain();
        localdb::SearchIndexes warming;
        // Marks the drug index as not ready, which sends the search to FTS5 itself.
        warming.drugsWarming = true;
        QCOMPARE(names(localdb::searchDrugs(file, warming, query)), ranked);
    }

    // Typed with its hyphen, a hyphenated name comes before the names that only hold it.
    void hyphenatedNameThatBeginsWithTheTextFirst()
    {
        // The drug that must come first is stored last and is also last by alphabet, so neither
        // storage order nor name order gives the expected result. Xeno-cal differs in one letter
        // and must not appear.
        await(m_db->syncMasterDrugs({drug(QStringLiteral("a"), QStringLiteral("Xeno-cal"), {}, {}),
                                        drug(QStringLiteral("b"), QStringLiteral("Alpha Zeno-cal"), {}, {}),
                                        drug(QStringLiteral("c"), QStringLiteral("Zeno-cal"), {}, {})}));
        QCOMPARE(names(await(m_db->searchDrugs(QStringLiteral("zeno-")))),
                 (QStringList{QStringLiteral("Zeno-cal"), QStringLiteral("Alpha Zeno-cal")}));
    }
};

QTEST_GUILESS_MAIN(LocalSearch)
#include "tst_local_search.moc"
