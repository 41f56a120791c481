// The in-memory indexes of the local search must answer exactly as the SQL they stand for: the word
// index as FTS5's MATCH of the quoted prefix words (same rows, rowid order), the name index as the
// LOWER(name) LIKE search (same names, same order). Both are checked against SQLite itself on one table
// of generated names with the awkward ones a counter meets (diacritics, apostrophes, decimals, slashes,
// hyphens, capitals).

#include "services/local_db/drug_lengths.h"
#include "services/local_db/inventory_store.h"
#include "services/local_db/local_search.h"
#include "services/local_db/schema.h"
#include "services/local_db/search_index.h"
#include "services/local_db/sqlite_api.h"
#include "services/local_db/token_index.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kelvora;
using namespace kelvora::localdb;

namespace {

const QStringList kOddNames{
    QStringLiteral("Café Crème Lotion"), QStringLiteral("CAFÉ NOIR 5"), QStringLiteral("Élan 5 Drops"),
    QStringLiteral("Dr. Reddy's Cough Syrup"), QStringLiteral("Reddy-500"), QStringLiteral("Betnovate-N 0.1% Cream"),
    QStringLiteral("Betnovate 0.1 Lotion"), QStringLiteral("B-Complex Forte"), QStringLiteral("X-Ray Gel"),
    QStringLiteral("Vitamin D3 60K"), QStringLiteral("Zinc 20 mg/5 ml Syrup"), QStringLiteral("100% Pure Glycerine"),
    QStringLiteral("para"), QStringLiteral("PARA"), QStringLiteral("Para 500"), QStringLiteral("Para_500"),
    QStringLiteral("Ağrı Kesici"), QStringLiteral("Naïve Balm 1.5%"), QStringLiteral("T.B. Rifa 450"),
    QStringLiteral("Augmentin 625 Duo"), QStringLiteral("0.1 0.1 Twice"), QStringLiteral("Dolo 1 1 650")};

QStringList generatedNames(int count)
{
    const QStringList stems{"Paracet", "Amoxi", "Azithro", "Cetiri", "Dolo", "Crocin", "Oflox", "Telmi", "Rosuva", "Zinco"};
    const QStringList endings{"mol", "cillin", "mycin", "zine", "statin", "sartan", "xime", "n", "plex", "ex"};
    const QStringList strengths{"5mg", "10mg", "500mg", "650mg", "1g", "100ml", "0.1%", "1%", "2.5mg"};
    const QStringList forms{"Tablet", "Capsule", "Syrup", "Gel", "Drops", "Cream"};
    QRandomGenerator r(11);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString name = stems[r.bounded(stems.size())] + endings[r.bounded(endings.size())];
        if (r.bounded(4) == 0)
            name += QStringLiteral("-") + QString::number(r.bounded(1, 99));
        out << name + QLatin1Char(' ') + strengths[r.bounded(strengths.size())] + QLatin1Char(' ')
                   + forms[r.bounded(forms.size())];
    }
    return out + kOddNames;
}

QStringList queries()
{
    QStringList q{"a", "A", "p", "para", "PARA 5", "para 500", "para_5", "cafe", "café", "CAFÉ", "elan", "élan",
                  "reddy", "reddy's", "reddy'", "dr. redd", "dr reddy's c", "0", "0.", "0.1", "0.1%", "0.1% cr",
                  "1.5", "1%", "2.5m", "d3", "60k", "mg/5", "mg/5 m", "20 mg/5 ml", "x-ray", "xray", "b-comp",
                  "t.b", "t.b. rifa", "625 duo", "0.1 0.1", "0.1 0.1 tw", "1 1", "1 1 6", "dolo 1 1", "zz", "9",
                  "agri", "ağrı", "naive", "naïve", "cetirizine 10", "oflox 1", "oflox-1", "amoxicillin-4 5",
                  "azithromycin 500mg t", "ex 1", "tablet", "syrup 1", "5mg", "500mg tab", "paracetmol-1",
                  "-12", "mycin-9 5", "x-r", "b-complex-f", "t.b.-rifa", "reddy's-c", "mg/5-ml", "zinc(20",
                  "rosuvastatin+5", "0.1-lotion", "ex-", "-", "cetirizine - 10"};
    // Every prefix of a few generated names, as typed.
    for (const QString& name : generatedNames(6).mid(0, 6))
        for (int n = 1; n <= name.size(); ++n)
            q << name.left(n);
    q.removeDuplicates();
    return q;
}

std::vector<qint64> ftsRowids(Connection& db, const QString& query)
{
    std::vector<qint64> out;
    const QString expression = ftsExpression(query);
    if (expression.isEmpty())
        return out;
    for (const Row& r : db.query(QStringLiteral("SELECT rowid FROM master_drugs_fts WHERE master_drugs_fts MATCH ?1 "
                                                "ORDER BY rowid"),
                                 {expression}))
        out.push_back(r.value(QStringLiteral("rowid")).toLongLong());
    return out;
}

QStringList likeNames(Connection& db, const QString& query)
{
    const QString lower = query.toLower();
    QStringList out;
    for (const Row& r : db.query(QStringLiteral("SELECT name FROM master_drugs_fts WHERE LOWER(name) LIKE ?1 "
                                                "ORDER BY CASE WHEN LOWER(name) LIKE ?2 THEN 0 ELSE 1 END, name ASC LIMIT 20"),
                                 {QLatin1Char('%') + lower + QLatin1Char('%'), lower + QLatin1Char('%')}))
        out << r.value(QStringLiteral("name")).toString();
    return out;
}

} // namespace

class SearchIndexesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_db;

    // FTS5's own first rows of the master list for an expression.
    std::vector<qint64> rankedRowids(const QString& expression)
    {
        std::vector<qint64> out;
        for (const Row& r : m_db->query(QStringLiteral("SELECT rowid FROM master_drugs_fts WHERE master_drugs_fts MATCH ?1 "
                                                       "ORDER BY rank LIMIT 20"),
                                        {expression}))
            out.push_back(r.value(QStringLiteral("rowid")).toLongLong());
        return out;
    }
    QStringList idsOf(const std::vector<qint64>& rowids)
    {
        QStringList ids;
        for (qint64 rowid : rowids)
            ids << m_db->scalar(QStringLiteral("SELECT id FROM master_drugs_fts WHERE rowid = ?"), {rowid}).toString();
        return ids;
    }
    static QStringList idsOf(const Rows& rows)
    {
        QStringList ids;
        for (const Row& r : rows)
            ids << r.value(QStringLiteral("id")).toString();
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<Connection>(m_dir.filePath(QStringLiteral("indexes.db")));
        prepareSchema(*m_db);
        std::vector<MasterDrug> drugs;
        const QStringList names = generatedNames(3000);
        for (int i = 0; i < names.size(); ++i) {
            MasterDrug d;
            d.id = QStringLiteral("d%1").arg(i);
            d.name = names[i];
            d.genericName = i % 3 == 0 ? QStringLiteral("Paracetamol") : QStringLiteral("Cetirizine Hydrochloride");
            d.manufacturer = i % 5 == 0 ? QStringLiteral("Dr. Reddy's") : QStringLiteral("Sun Pharma");
            drugs.push_back(d);
        }
        replaceMasterDrugs(*m_db, drugs);
        // Gaps in the rowids, as deletes leave them.
        m_db->execute(QStringLiteral("DELETE FROM master_drugs_fts WHERE rowid % 7 = 3"));
        storeDrugLengths(*m_db);
    }

    void wordIndexMatchesFts5_data()
    {
        QTest::addColumn<QString>("query");
        for (const QString& q : queries())
            QTest::newRow(qPrintable(q)) << q;
    }
    void wordIndexMatchesFts5()
    {
        QFETCH(QString, query);
        TokenIndex index;
        QVERIFY(index.refresh(*m_db, "master_drugs_fts", true));
        const QStringList words = ftsWords(query);
        const std::optional<std::vector<qint64>> got = index.match(words, 0);
        bool ascii = true;
        for (QChar c : query)
            ascii = ascii && c.unicode() < 0x80;
        QCOMPARE(got.has_value(), ascii && !words.isEmpty()); // every ASCII query with a word is answered in memory
        if (!got)
            return;
        const std::vector<qint64> expected = ftsRowids(*m_db, query);
        QCOMPARE(*got, expected);
        const std::optional<std::vector<qint64>> first = index.match(words, 7);
        QCOMPARE(*first, std::vector<qint64>(expected.begin(), expected.begin() + std::min<size_t>(7, expected.size())));
    }

    // The master list's type-ahead rows: FTS5's ORDER BY rank, row for row (equal ranks included).
    void rankedRowsMatchFts5_data() { wordIndexMatchesFts5_data(); }
    // The same ranked with the row lengths saved in the file (every query FTS5 takes, outside ASCII too).
    void rankedRowsMatchFts5()
    {
        QFETCH(QString, query);
        const QString expression = ftsExpression(query);
        if (expression.isEmpty())
            return;
        std::vector<qint64> expected;
        for (const Row& r : m_db->query(QStringLiteral("SELECT rowid FROM master_drugs_fts WHERE master_drugs_fts MATCH ?1 "
                                                       "ORDER BY rank LIMIT 20"),
                                        {expression}))
            expected.push_back(r.value(QStringLiteral("rowid")).toLongLong());
        DrugLengths lengths;
        QVERIFY(lengths.refresh(*m_db));
        QCOMPARE(lengths.bestByRank(*m_db, expression, 20), expected);
        TokenIndex index;
        QVERIFY(index.refresh(*m_db, "master_drugs_fts", true));
        const std::optional<std::vector<qint64>> got = index.bestByRank(ftsWords(query), 20);
        if (got) // else left to FTS5 (words outside ASCII)
            QCOMPARE(*got, expected);
    }

    void nameIndexMatchesLike_data()
    {
        QTest::addColumn<QString>("query");
        const QStringList extra{"x", "xime", "cetam", "lmg", "mg t", "ex-1", "-1", "% p", "0.1%", "é", "crème", "'s c",
                                "tablet", "amoxicillin-1", "zzzz", "a"};
        QStringList all = queries() + extra;
        all.removeDuplicates();
        for (const QString& q : all)
            QTest::newRow(qPrintable(q)) << q;
    }
    void nameIndexMatchesLike()
    {
        QFETCH(QString, query);
        NameIndex index;
        index.refresh(*m_db, "master_drugs_fts", false);
        TokenIndex words;
        QVERIFY(words.refresh(*m_db, "master_drugs_fts", true));
        const auto namesOf = [&](const std::optional<std::vector<qint64>>& rowids) {
            QStringList got;
            for (qint64 rowid : *rowids)
                got << words.nameOf(rowid);
            return got;
        };
        const QStringList expected = likeNames(*m_db, query);
        const std::optional<std::vector<qint64>> rowids = index.search(query, 20, QDate());
        QVERIFY(rowids.has_value());
        QCOMPARE(namesOf(rowids), expected);
        // The same when the word index narrows the rows first.
        if (const auto among = words.likeCandidates(query, size_t(-1)))
            QCOMPARE(namesOf(index.search(query, 20, QDate(), &*among)), expected);
    }

    // Text with a word boundary inside (a hyphen, a blank, a slash) is narrowed by the word index;
    // text inside one word, outside ASCII or with LIKE's wildcards is left to the scan of the names.
    void wordIndexNarrowsNameSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("narrowed");
        QTest::newRow("hyphen") << "xime-1" << true;
        QTest::newRow("hyphen at the end") << "ofloxacin-" << true;
        QTest::newRow("hyphen first") << "-9" << true;
        QTest::newRow("blank") << "mycin 5" << true;
        QTest::newRow("slash and blank") << "mg/5 m" << true;
        QTest::newRow("inside a word") << "cetam" << false;
        QTest::newRow("wildcard") << "para_5" << false;
        QTest::newRow("outside ASCII") << "ağrı k" << false;
        QTest::newRow("no letters") << "--" << false;
    }
    void wordIndexNarrowsNameSearch()
    {
        QFETCH(QString, query);
        QFETCH(bool, narrowed);
        TokenIndex words;
        QVERIFY(words.refresh(*m_db, "master_drugs_fts", true));
        const auto among = words.likeCandidates(query, size_t(-1));
        QCOMPARE(among.has_value(), narrowed);
        if (!among)
            return;
        QVERIFY(among->size() < words.rowCount() / 2);
        // Every name holding the text is among them.
        const QString lower = query.toLower();
        for (const Row& r : m_db->query(QStringLiteral("SELECT rowid FROM master_drugs_fts WHERE LOWER(name) LIKE ?1"),
                                        {QLatin1Char('%') + lower + QLatin1Char('%')}))
            QVERIFY(std::binary_search(among->begin(), among->end(), r.value(QStringLiteral("rowid")).toLongLong()));
        // Too many to be worth it: left to the scan.
        QVERIFY(!words.likeCandidates(query, 0) || among->empty());
    }

    // A change made through another connection is seen at the next search.
    void rebuiltAfterAnotherConnectionWrites()
    {
        TokenIndex index;
        QVERIFY(index.refresh(*m_db, "master_drugs_fts", true));
        QCOMPARE(index.match({QStringLiteral("quixotic")}, 0)->size(), size_t(0));
        {
            Connection other(m_dir.filePath(QStringLiteral("indexes.db")));
            other.execute(QStringLiteral("INSERT INTO master_drugs_fts (id, name, genericName, manufacturer, mrp) "
                                         "VALUES ('q1', 'Quixotic 5', '', '', 1.0)"));
        }
        QVERIFY(index.refresh(*m_db, "master_drugs_fts", true));
        const std::vector<qint64> found = *index.match({QStringLiteral("quixotic")}, 0);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(index.nameOf(found.front()), QStringLiteral("Quixotic 5"));
        m_db->execute(QStringLiteral("DELETE FROM master_drugs_fts WHERE id = 'q1'"));
    }

    // The kept answers of the first searches are the rows FTS5 ranks first, row for row: every word of
    // one to three letters or digits that begins a term (kept here down to one row), as typed in either
    // case, alone and through the search while the word index is being made.
    void keptFirstHitsMatchFts5()
    {
        storeDrugLengths(*m_db, 1);
        QStringList kept;
        for (const Row& r : m_db->query(QStringLiteral("SELECT word FROM master_drug_first_hits")))
            kept << r.value(QStringLiteral("word")).toString();
        QVERIFY(kept.size() > 100);
        for (const QString& word : {QStringLiteral("p"), QStringLiteral("par"), QStringLiteral("0"), QStringLiteral("5mg")})
            QVERIFY2(kept.contains(word) == (word.size() <= kFirstHitsLongest), qPrintable(word));
        for (const QString& word : kept) {
            const std::vector<qint64> expected = rankedRowids(QLatin1Char('"') + word + QStringLiteral("\"*"));
            QVERIFY(!expected.empty());
            for (const QString& typed : {word, word.toUpper()}) {
                QCOMPARE(firstHits(*m_db, typed), std::optional(expected));
                SearchIndexes warming;
                warming.drugsWarming = true;
                QCOMPARE(idsOf(searchDrugs(*m_db, warming, typed)), idsOf(expected));
            }
        }
        // Nothing kept for what is no such word.
        for (const QString& typed : {QStringLiteral("para"), QStringLiteral("é"), QStringLiteral("0."), QStringLiteral("")})
            QVERIFY2(!firstHits(*m_db, typed), qPrintable(typed));
        storeDrugLengths(*m_db);
    }

    // Kept answers stand only for the list they were worked out from; a file that has none (saved
    // before they were kept) is answered by FTS5 and gets them at its next opening.
    void keptFirstHitsOnlyForTheirList()
    {
        const QString path = m_dir.filePath(QStringLiteral("indexes.db"));
        storeDrugLengths(*m_db, 1);
        const auto warmingIds = [&] {
            SearchIndexes warming;
            warming.drugsWarming = true;
            return idsOf(searchDrugs(*m_db, warming, QStringLiteral("par")));
        };
        QVERIFY(firstHits(*m_db, QStringLiteral("par")));
        {
            Connection other(path); // an older copy of the program, which keeps none
            other.execute(QStringLiteral("INSERT INTO master_drugs_fts (id, name, genericName, manufacturer, mrp) "
                                         "VALUES ('q3', 'Par Par', 'Par', '', 1.0)"));
        }
        QVERIFY(!firstHits(*m_db, QStringLiteral("par")));
        const QStringList ranked = idsOf(rankedRowids(QStringLiteral("\"par\"*")));
        QCOMPARE(ranked.first(), QStringLiteral("q3"));
        QCOMPARE(warmingIds(), ranked);

        storeDrugLengths(*m_db, 1);
        QCOMPARE(idsOf(*firstHits(*m_db, QStringLiteral("par"))), ranked);
        m_db->execute(QStringLiteral("DELETE FROM master_drugs_fts WHERE id = 'q3'"));
        QVERIFY(!firstHits(*m_db, QStringLiteral("par")));
        QCOMPARE(warmingIds(), idsOf(rankedRowids(QStringLiteral("\"par\"*"))));

        m_db->execute(QStringLiteral("DROP TABLE master_drug_first_hits"));
        QVERIFY(!firstHits(*m_db, QStringLiteral("par")));
        QCOMPARE(warmingIds(), idsOf(rankedRowids(QStringLiteral("\"par\"*"))));
        prepareSchema(*m_db);
        QCOMPARE(firstHits(*m_db, QStringLiteral("par")), std::optional(rankedRowids(QStringLiteral("\"par\"*"))));
        storeDrugLengths(*m_db);
    }

    // Saved lengths stand only for the list they were saved with: a write to the list through another
    // connection (an older copy of the program, which does not save them) or through this one leaves
    // them unused until they are saved again.
    void savedLengthsOnlyForTheirList()
    {
        const QString path = m_dir.filePath(QStringLiteral("indexes.db"));
        storeDrugLengths(*m_db);
        DrugLengths lengths;
        QVERIFY(lengths.refresh(*m_db));
        const auto ranked = [&] { return lengths.bestByRank(*m_db, QStringLiteral("\"quix\"*"), 20); };
        {
            Connection other(path);
            other.execute(QStringLiteral("INSERT INTO master_drugs_fts (id, name, genericName, manufacturer, mrp) "
                                         "VALUES ('q2', 'Quixotic 5', '', '', 1.0)"));
        }
        QVERIFY(!lengths.refresh(*m_db));
        storeDrugLengths(*m_db);
        lengths.invalidate();
        QVERIFY(lengths.refresh(*m_db));
        QCOMPARE(ranked().size(), size_t(1));
        m_db->execute(QStringLiteral("UPDATE master_drugs_fts SET name = 'Quixotic Quixotic Forte' WHERE id = 'q2'"));
        lengths.invalidate(); // as a write through this connection does
        QVERIFY(!lengths.refresh(*m_db));
        // Another table written elsewhere: the lengths still stand.
        storeDrugLengths(*m_db);
        lengths.invalidate();
        QVERIFY(lengths.refresh(*m_db));
        {
            Connection other(path);
            other.execute(QStringLiteral("INSERT INTO offline_invoices (id, payload) VALUES ('inv-q', '{}')"));
        }
        QVERIFY(lengths.refresh(*m_db));
        QCOMPARE(ranked().size(), size_t(1));
        m_db->execute(QStringLiteral("DELETE FROM master_drugs_fts WHERE id = 'q2'"));
        m_db->execute(QStringLiteral("DELETE FROM offline_invoices WHERE id = 'inv-q'"));
        storeDrugLengths(*m_db);
    }

    // A search reads in several statements (the indexes' checks and builds, the matches, the rows). While
    // another connection replaces the master list and the stock, each search sees one list, before or
    // after: the replacement is made at every point of a search in turn (from SQLite's progress callback
    // of the searching connection), with the indexes kept between searches as the counter keeps them.
    void aSearchSeesOneListWhileAnotherReplacesIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("swap.db"));
        Connection searching(path);
        prepareSchema(searching);
        Connection writer(path);
        const auto drugList = [](const QString& list) {
            std::vector<MasterDrug> drugs;
            for (int i = 0; i < 60; ++i) {
                MasterDrug d;
                d.id = QStringLiteral("%1-%2").arg(list).arg(i);
                d.name = QStringLiteral("Para %1 %2").arg(list).arg(i);
                d.genericName = list;
                d.manufacturer = QStringLiteral("Sun Pharma");
                d.mrp = 10.0;
                drugs.push_back(d);
            }
            return drugs;
        };
        const auto stockList = [](const QString& list) {
            std::vector<InventoryItem> items;
            for (int i = 0; i < 60; ++i) {
                InventoryItem it;
                it.id = QStringLiteral("%1-%2").arg(list).arg(i);
                it.name = QStringLiteral("Para %1 %2").arg(list).arg(i);
                it.manufacturer = list;
                it.stockQuantity = 5.0;
                items.push_back(it);
            }
            return items;
        };
        const std::vector<MasterDrug> drugs[2] = {drugList(QStringLiteral("ListA")), drugList(QStringLiteral("ListB"))};
        const std::vector<InventoryItem> stock[2] = {stockList(QStringLiteral("ListA")), stockList(QStringLiteral("ListB"))};
        replaceMasterDrugs(writer, drugs[0]);
        replaceInventory(writer, stock[0]);

        struct Swap {
            int calls = 0, at = -1, next = 1;
            std::function<void()> replace;
        } swap;
        swap.replace = [&] {
            replaceMasterDrugs(writer, drugs[swap.next]);
            replaceInventory(writer, stock[swap.next]);
            swap.next = 1 - swap.next;
        };
        sqlite3_progress_handler(
            searching.handle(), 20,
            [](void* data) -> int {
                auto* s = static_cast<Swap*>(data);
                if (++s->calls == s->at)
                    s->replace();
                return 0;
            },
            &swap);
        const auto oneList = [](const Rows& rows, const QString& column) {
            QSet<QString> lists;
            for (const Row& r : rows)
                lists.insert(r.value(column).toString());
            return lists.size() == 1;
        };

        SearchIndexes indexes;
        const QString typed = QStringLiteral("para");
        // How many callbacks a search makes, the indexes made afresh (the longest search).
        swap.calls = 0;
        swap.at = -1;
        swap.replace();
        const CounterHits plain = searchCounter(searching, indexes, typed, true);
        QCOMPARE(plain.drugs.size(), 20);
        QCOMPARE(plain.inventory.size(), 20);
        const int longest = swap.calls;
        QVERIFY(longest > 10);
        int mixed = 0;
        for (int at = 1; at <= longest + 1; ++at) {
            swap.calls = 0;
            swap.at = at;
            const CounterHits hits = searchCounter(searching, indexes, typed, true);
            QCOMPARE(hits.drugs.size(), 20);
            QCOMPARE(hits.inventory.size(), 20);
            if (!oneList(hits.drugs, QStringLiteral("genericName")) || !oneList(hits.inventory, QStringLiteral("manufacturer")))
                ++mixed;
            swap.calls = 0;
            swap.at = at;
            const Rows alone = searchDrugs(searching, indexes, typed);
            QCOMPARE(alone.size(), 20);
            if (!oneList(alone, QStringLiteral("genericName")))
                ++mixed;
        }
        sqlite3_progress_handler(searching.handle(), 0, nullptr, nullptr);
        QCOMPARE(mixed, 0);
    }
};

QTEST_GUILESS_MAIN(SearchIndexesTest)
#include "tst_search_indexes.moc"
