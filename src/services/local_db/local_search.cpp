#include "core/clock.h"
#include "services/local_db/local_search.h"

#include <QDebug>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace kelvora::localdb {

namespace {

const QString kInventoryColumns = QStringLiteral(
    "i.id, i.name, i.manufacturer, i.batchNumber, i.expiryDate, i.sellingPrice, i.purchasePrice, i.mrp, "
    "i.stockQuantity, i.gstPercent, i.hsnCode, i.schedule, i.rackNumber, i.rackRow, i.rackColumn, "
    "d.unit, d.unitOptions, d.packSize, d.supplierName, COALESCE(s.allowBilling, 0) AS allowBilling");

// Stock that can be sold first comes first: not expired (nearest expiry first), then undated, then
// expired (most recently expired first).
QString expiryClass(const QString& t)
{
    return QStringLiteral("CASE WHEN %1.expiryDate IS NULL OR %1.expiryDate = '' THEN 2 "
                          "WHEN date(substr(%1.expiryDate, 1, 10)) < date('now') THEN 3 ELSE 1 END")
        .arg(t);
}

const QString& inventoryLikeSql()
{
    static const QString sql =
        QStringLiteral("SELECT %1 FROM inventory_fts i "
                       "LEFT JOIN inventory_details d ON d.id = i.id "
                       "LEFT JOIN inventory_local_settings s ON s.id = i.id "
                       "WHERE LOWER(i.name) LIKE ?1 "
                       "ORDER BY CASE WHEN LOWER(i.name) LIKE ?2 THEN 0 ELSE 1 END, %2, i.name ASC LIMIT ?3")
            .arg(kInventoryColumns, expiryClass(QStringLiteral("i")));
    return sql;
}

const QString& inventoryByRowidSql()
{
    static const QString sql = QStringLiteral("SELECT %1 FROM inventory_fts i "
                                              "LEFT JOIN inventory_details d ON d.id = i.id "
                                              "LEFT JOIN inventory_local_settings s ON s.id = i.id "
                                              "WHERE i.rowid = ?")
                                   .arg(kInventoryColumns);
    return sql;
}

Rows rowsByRowid(Connection& db, const QString& sql, const std::vector<qint64>& rowids)
{
    Rows rows;
    for (qint64 rowid : rowids) {
        Rows one = db.query(sql, {rowid});
        if (!one.isEmpty())
            rows.append(one.first());
    }
    return rows;
}

std::vector<qint64> matchingRowids(Connection& db, const QString& sql, const QVariantList& params)
{
    std::vector<qint64> rowids;
    Statement st = db.prepare(sql);
    st.bindAll(params);
    while (st.step())
        rowids.push_back(st.column(0).toLongLong());
    return rowids;
}

QDate todayUtc() { return Clock::nowUtc().date(); }

// The stock's name and expiry are read from the rows FTS5 stores (its content table, whose columns c0, c1...
// follow the table's own: name c1, expiryDate c4) in one join rather than through FTS5, which reads each
// match's whole row by a statement of its own. Only while the table has the
// columns this program makes (a file a newer program wrote is used as it is).
bool storedColumnsAsMade(Connection& db)
{
    Statement st = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info('inventory_fts') WHERE cid IN (1, 4) "
                                             "ORDER BY cid"));
    QStringList names;
    while (st.step())
        names << st.column(0).toString();
    return names == QStringList{QStringLiteral("name"), QStringLiteral("expiryDate")};
}

// The full-text step of the stock search: every matching row, ordered by expiry, the first `limit`.
// The rows come from the in-memory word index when it can answer the words, else from FTS5.
// The same while the stock's indexes are being made aside, from FTS5 alone: the matching rows in the
// index's name order (name, then rowid), ordered by expiry with the same keys, ties kept in name order.
Rows inventoryFullTextBySql(Connection& db, const QString& expression, int limit)
{
    struct Hit {
        NameIndex::ExpiryKey key;
        qint64 rowid;
    };
    std::vector<Hit> hits;
    const QDate today = todayUtc();
    Statement st = db.prepare(storedColumnsAsMade(db)
                                  ? QStringLiteral("SELECT c.id, c.c4 FROM inventory_fts f "
                                                   "JOIN inventory_fts_content c ON c.id = f.rowid "
                                                   "WHERE inventory_fts MATCH ?1 ORDER BY c.c1, c.id")
                                  : QStringLiteral("SELECT rowid, expiryDate FROM inventory_fts WHERE inventory_fts "
                                                   "MATCH ?1 ORDER BY name, rowid"));
    st.bindAll({expression});
    while (st.step())
        hits.push_back({NameIndex::expiryKeyOf(st.column(1), today), st.column(0).toLongLong()});
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.key < b.key; });
    std::vector<qint64> chosen;
    for (size_t i = 0; i < hits.size() && int(i) < limit; ++i)
        chosen.push_back(hits[i].rowid);
    return rowsByRowid(db, inventoryByRowidSql(), chosen);
}

bool inventoryBeingMade(const SearchIndexes& indexes)
{
    return indexes.inventoryWarming && !indexes.inventory.isValid();
}

Rows inventoryFullText(Connection& db, SearchIndexes& indexes, const QStringList& words, const QString& expression,
                       int limit, bool rebuilt = false)
{
    if (inventoryBeingMade(indexes) && !rebuilt)
        return inventoryFullTextBySql(db, expression, limit);
    NameIndex& index = indexes.inventory;
    std::optional<std::vector<qint64>> found;
    if (indexes.inventoryWords.refresh(db, "inventory_fts", false))
        found = indexes.inventoryWords.match(words, 0);
    const std::vector<qint64> rowids =
        found ? std::move(*found)
              : matchingRowids(db, QStringLiteral("SELECT rowid FROM inventory_fts WHERE inventory_fts MATCH ?1"),
                               {expression});
    if (rowids.empty())
        return {};
    const QDate today = todayUtc();
    struct Hit {
        NameIndex::ExpiryKey key;
        int order;
        qint64 rowid;
    };
    std::vector<Hit> hits;
    hits.reserve(rowids.size());
    for (qint64 rowid : rowids) {
        const int entry = index.orderOf(rowid);
        std::optional<NameIndex::ExpiryKey> key = index.expiryOfEntry(entry, today);
        if (!key) { // written since the indexes were made
            if (rebuilt)
                throw SqliteError("search index out of step with inventory_fts", 1);
            indexes.invalidateInventory();
            index.build(db, "inventory_fts", true);
            return inventoryFullText(db, indexes, words, expression, limit, true);
        }
        hits.push_back({*key, entry, rowid});
    }
    const auto byExpiry = [](const Hit& a, const Hit& b) {
        if (a.key < b.key || b.key < a.key)
            return a.key < b.key;
        return a.order < b.order;
    };
    const size_t n = std::min(hits.size(), size_t(std::max(limit, 0)));
    std::partial_sort(hits.begin(), hits.begin() + qsizetype(n), hits.end(), byExpiry);
    std::vector<qint64> chosen;
    for (size_t i = 0; i < n; ++i)
        chosen.push_back(hits[i].rowid);
    return rowsByRowid(db, inventoryByRowidSql(), chosen);
}

const QString kDrugColumnsByRowid =
    QStringLiteral("SELECT id, name, genericName, manufacturer, mrp FROM master_drugs_fts WHERE rowid = ?");

constexpr int kDrugRows = 20;

// The full-text step of the master list from the in-memory word index, in FTS5's order of relevance
// (what ranking every hit of a short word costs FTS5 is tens of milliseconds over 300,000 drugs; the
// index ranks them in one); nothing when it cannot answer.
std::optional<Rows> drugsFromWordIndex(Connection& db, SearchIndexes& indexes, const QStringList& words)
{
    if (indexes.drugsWarming && !indexes.drugWords.isValid())
        return std::nullopt; // being made aside
    if (!indexes.drugWords.refresh(db, "master_drugs_fts", true))
        return std::nullopt;
    std::optional<std::vector<qint64>> best = indexes.drugWords.bestByRank(words, kDrugRows);
    if (!best)
        return std::nullopt;
    return rowsByRowid(db, kDrugColumnsByRowid, *best);
}

// The same from FTS5 (while the word index is being made, or for words outside ASCII): ranked with the
// row lengths saved in the file when they fit the list, else by FTS5's rank alone.
Rows drugsFromFts(Connection& db, SearchIndexes& indexes, const QStringList& words, const QString& expression)
{
    if (words.size() == 1)
        if (std::optional<std::vector<qint64>> kept = firstHits(db, words.front()))
            return rowsByRowid(db, kDrugColumnsByRowid, *kept);
    if (indexes.drugLengths.refresh(db)) {
        std::optional<std::vector<qint64>> best;
        try {
            best = indexes.drugLengths.bestByRank(db, expression, kDrugRows);
        } catch (const SqliteError&) {
            // FTS5 answers (or refuses the expression) alone
        }
        if (best)
            return rowsByRowid(db, kDrugColumnsByRowid, *best);
    }
    return db.query(QStringLiteral("SELECT id, name, genericName, manufacturer, mrp FROM master_drugs_fts "
                                   "WHERE master_drugs_fts MATCH ?1 ORDER BY rank LIMIT %1")
                        .arg(kDrugRows),
                    {expression});
}

// The rows the word index narrows a name search to, when it can: a search that looks at a few rows
// instead of every name.
std::optional<std::vector<qint64>> nameCandidates(Connection& db, TokenIndex& words, const char* table, bool withNames,
                                                  const QString& text)
{
    if (!words.refresh(db, table, withNames))
        return std::nullopt;
    return words.likeCandidates(text, std::max<size_t>(256, words.rowCount() / 64));
}

} // namespace

QString withoutControls(const QString& query)
{
    QString out;
    out.reserve(query.size());
    for (const QChar c : query)
        if (c.category() != QChar::Other_Control || c.isSpace())
            out.append(c);
    return out;
}

QStringList ftsWords(const QString& query)
{
    QString cleaned = withoutControls(query);
    // Query syntax a user may type (quotes, the wildcard, brackets, the column and phrase marks) is taken
    // out, not turned into blanks: "para-500" is the one word para500, which no name's words begin, so
    // the name search answers it with the hyphen kept and puts "Para-500 Tablet" before "Fevaro Para-500".
    for (const QChar c : {u'"', u'*', u'(', u')', u'-', u'+', u'^'})
        cleaned.remove(c);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Every word counts, one of symbols alone too ("&", "%"): it is no token, so the full-text step finds
    // nothing and the name search answers with the text as typed.
    return cleaned.split(blanks, Qt::SkipEmptyParts);
}

QString ftsExpression(const QString& query)
{
    QStringList terms;
    for (const QString& w : ftsWords(query))
        terms.append(QLatin1Char('"') + w + QStringLiteral("\"*"));
    return terms.join(QStringLiteral(" AND "));
}

namespace {

// The searches below read in several statements (the indexes' checks, the matches, the rows): each runs
// inside one read transaction of its caller, so that a list replaced meanwhile by another connection is
// seen whole, before or after, never as rows of both.
Rows inventoryHits(Connection& db, SearchIndexes& indexes, const QString& trimmed, int limit)
{
    try {
        if (!inventoryBeingMade(indexes))
            indexes.inventory.refresh(db, "inventory_fts", true);
        const QString expression = ftsExpression(trimmed);
        if (!expression.isEmpty()) {
            try {
                Rows rows = inventoryFullText(db, indexes, ftsWords(trimmed), expression, limit);
                if (!rows.isEmpty())
                    return rows;
            } catch (const SqliteError& e) {
                qInfo().noquote() << QStringLiteral("FTS search failed, falling back to LIKE: ") + QString::fromUtf8(e.what());
            }
        }
        if (inventoryBeingMade(indexes))
            indexes.inventory.refresh(db, "inventory_fts", true); // made now: the name search needs it
        const auto among = nameCandidates(db, indexes.inventoryWords, "inventory_fts", false, trimmed);
        if (auto rowids = indexes.inventory.search(trimmed, limit, todayUtc(), among ? &*among : nullptr))
            return rowsByRowid(db, inventoryByRowidSql(), *rowids);
        const QString lower = trimmed.toLower();
        return db.query(inventoryLikeSql(),
                        {QLatin1Char('%') + lower + QLatin1Char('%'), lower + QLatin1Char('%'), limit});
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("SEARCH ERROR: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
        return {};
    }
}

Rows drugHits(Connection& db, SearchIndexes& indexes, const QString& trimmed)
{
    try {
        const QString expression = ftsExpression(trimmed);
        if (!expression.isEmpty()) {
            try {
                const QStringList words = ftsWords(trimmed);
                std::optional<Rows> indexed = drugsFromWordIndex(db, indexes, words);
                const Rows hits = indexed ? std::move(*indexed) : drugsFromFts(db, indexes, words, expression);
                if (!hits.isEmpty())
                    return hits;
            } catch (const SqliteError&) {
            }
        }
        indexes.drugs.refresh(db, "master_drugs_fts", false);
        std::optional<std::vector<qint64>> among;
        if (!indexes.drugsWarming || indexes.drugWords.isValid())
            among = nameCandidates(db, indexes.drugWords, "master_drugs_fts", true, trimmed);
        if (auto rowids = indexes.drugs.search(trimmed, 20, QDate(), among ? &*among : nullptr))
            return rowsByRowid(db, kDrugColumnsByRowid, *rowids);
        const QString lower = trimmed.toLower();
        return db.query(QStringLiteral("SELECT id, name, genericName, manufacturer, mrp FROM master_drugs_fts "
                                       "WHERE LOWER(name) LIKE ?1 "
                                       "ORDER BY CASE WHEN LOWER(name) LIKE ?2 THEN 0 ELSE 1 END, name ASC LIMIT 20"),
                        {QLatin1Char('%') + lower + QLatin1Char('%'), lower + QLatin1Char('%')});
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

Rows searchInventory(Connection& db, SearchIndexes& indexes, const QString& query, int limit)
{
    const QString trimmed = withoutControls(query).trimmed();
    if (trimmed.isEmpty())
        return {};
    try {
        ReadTransaction view(db);
        return inventoryHits(db, indexes, trimmed, limit);
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("SEARCH ERROR: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
        return {};
    }
}

Rows searchDrugs(Connection& db, SearchIndexes& indexes, const QString& query)
{
    const QString trimmed = withoutControls(query).trimmed();
    if (trimmed.isEmpty())
        return {};
    try {
        ReadTransaction view(db);
        return drugHits(db, indexes, trimmed);
    } catch (const std::exception&) {
        return {};
    }
}

CounterHits searchCounter(Connection& db, SearchIndexes& indexes, const QString& query, bool withDrugs)
{
    const QString trimmed = withoutControls(query).trimmed();
    if (trimmed.isEmpty())
        return {};
    CounterHits hits;
    try {
        // The stock and the master list of one keystroke from one view of the file.
        ReadTransaction view(db);
        if (withDrugs)
            hits.drugs = drugHits(db, indexes, trimmed);
        hits.inventory = inventoryHits(db, indexes, trimmed, 20);
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("SEARCH ERROR: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
    }
    return hits;
}

} // namespace kelvora::localdb
