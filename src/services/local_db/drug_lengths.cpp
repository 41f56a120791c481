#include "services/local_db/drug_lengths.h"

#include "services/local_db/bm25.h"
#include "services/local_db/raw_statement.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace kelvora::localdb {

namespace {

// The type name of the pointer the ranking function is handed (SQLite's pointer passing).
constexpr char kLengthsPointer[] = "kelvora_drug_ranking";
constexpr char kRankFunction[] = "kelvora_gather_rank";

qint64 dataVersion(Connection& db) { return db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(); }

// A varint of FTS5's size records (SQLite's own format: seven bits a byte, the first byte the highest).
bool readVarint(const unsigned char*& at, const unsigned char* end, quint64& value)
{
    value = 0;
    for (int i = 0; i < 9 && at < end; ++i) {
        const unsigned char byte = *at++;
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// One ranking: what bm25 works out once per query (the table's mean length, each phrase's weight) and,
// row by row, what it needs of each matching row (its length, how often each phrase stands in it).
struct Ranking {
    const DrugLengths* lengths = nullptr;
    bool started = false;
    sqlite3_int64 nRow = 0;
    double avgdl = 0;
    size_t phrases = 0;
    std::vector<double> idf;   // made at the start for more than one phrase, else from the rows found
    std::vector<qint64> rowids;
    std::vector<int> rowLengths;
    std::vector<double> freq;  // phrases a row, row after row
};

int countRow(const Fts5ExtensionApi*, Fts5Context*, void* count)
{
    ++*static_cast<qint64*>(count);
    return SQLITE_OK;
}

// Gathers, for each matching row, what bm25() takes of it: its length read from the lengths handed
// over, and each phrase's count of instances. A query of one phrase matches the phrase's own rows,
// whose count (its weight) is known once they have all come; another has each phrase's rows counted
// first, as bm25() counts them.
void gatherRow(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int nVal, sqlite3_value** apVal)
{
    auto* ranking = nVal >= 1 ? static_cast<Ranking*>(sqlite3_value_pointer(apVal[0], kLengthsPointer)) : nullptr;
    if (!ranking) {
        sqlite3_result_error(ctx, "no row lengths", -1);
        return;
    }
    int rc = SQLITE_OK;
    if (!ranking->started) {
        ranking->started = true;
        sqlite3_int64 nToken = 0;
        rc = api->xRowCount(fts, &ranking->nRow);
        if (rc == SQLITE_OK)
            rc = api->xColumnTotalSize(fts, -1, &nToken);
        if (rc == SQLITE_OK)
            ranking->avgdl = double(nToken) / double(ranking->nRow);
        ranking->phrases = size_t(std::max(api->xPhraseCount(fts), 0));
        for (size_t i = 0; rc == SQLITE_OK && ranking->phrases > 1 && i < ranking->phrases; ++i) {
            qint64 nHit = 0;
            rc = api->xQueryPhrase(fts, int(i), &nHit, countRow);
            ranking->idf.push_back(bm25::idf(ranking->nRow, nHit));
        }
    }
    const size_t at = ranking->freq.size();
    ranking->freq.resize(at + ranking->phrases, 0.0);
    int nInst = 0;
    if (rc == SQLITE_OK)
        rc = api->xInstCount(fts, &nInst);
    for (int i = 0; rc == SQLITE_OK && i < nInst; ++i) {
        int phrase = 0, column = 0, offset = 0;
        rc = api->xInst(fts, i, &phrase, &column, &offset);
        if (rc == SQLITE_OK && size_t(phrase) < ranking->phrases)
            ranking->freq[at + size_t(phrase)] += 1.0;
    }
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(ctx, rc);
        return;
    }
    const qint64 rowid = api->xRowid(fts);
    const int length = ranking->lengths->lengthOf(rowid);
    if (length < 0) {
        sqlite3_result_error(ctx, "a row of no known length", -1);
        return;
    }
    ranking->rowids.push_back(rowid);
    ranking->rowLengths.push_back(length);
}

void registerRank(sqlite3* db)
{
    fts5_api* fts5 = nullptr;
    {
        RawStatement st(db, "SELECT fts5(?1)");
        sqlite3_bind_pointer(st.get(), 1, static_cast<void*>(&fts5), "fts5_api_ptr", nullptr);
        st.step();
    }
    if (!fts5 || fts5->iVersion < 2)
        throw SqliteError("FTS5's interface not found", SQLITE_ERROR);
    const int rc = fts5->xCreateFunction(fts5, kRankFunction, nullptr, gatherRow, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError("the ranking function not made", rc);
}

const std::string& rankSql()
{
    static const std::string sql = std::string("SELECT ") + kRankFunction
                                   + "(master_drugs_fts, ?2) FROM master_drugs_fts WHERE master_drugs_fts MATCH ?1";
    return sql;
}

// The lengths by rowid from the first, two bytes each (low byte first), 0xFFFF where no row is; nothing
// when they do not fit.
std::optional<QByteArray> packed(const std::vector<std::pair<qint64, quint64>>& sizes)
{
    if (sizes.empty())
        return std::nullopt;
    const qint64 first = sizes.front().first, span = sizes.back().first - first + 1;
    if (span > qint64(sizes.size()) * 2 + 1024)
        return std::nullopt; // too scattered to keep by rowid
    QByteArray lengths(qsizetype(span) * 2, char(0xFF));
    for (const auto& [rowid, total] : sizes) {
        if (total >= 0xFFFF)
            return std::nullopt;
        const qsizetype at = qsizetype(rowid - first) * 2;
        lengths[at] = char(total & 0xFF);
        lengths[at + 1] = char(total >> 8);
    }
    return lengths;
}

// A word whose answer can be kept: one to kFirstHitsLongest letters or digits of ASCII, which FTS5's
// tokenizer keeps as they are (but for the case) and matches as the one phrase "word"*.
bool keptWord(const QString& word)
{
    if (word.isEmpty() || word.size() > kFirstHitsLongest)
        return false;
    for (const QChar c : word)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

QByteArray packedRowids(const std::vector<qint64>& rowids)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(rowids.size()) * 8);
    for (qint64 rowid : rowids)
        for (int shift = 0; shift < 64; shift += 8)
            bytes.append(char((quint64(rowid) >> shift) & 0xFF));
    return bytes;
}

// The words of one to kFirstHitsLongest characters that begin the list's terms, each with the rows of the
// terms it begins (counted term by term: a row holding two such terms counts twice).
std::map<QString, qint64> termBeginnings(Connection& db)
{
    std::map<QString, qint64> counts;
    db.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.master_drugs_terms "
                           "USING fts5vocab(main, 'master_drugs_fts', 'row')"));
    {
        RawStatement terms(db.handle(), "SELECT term, doc FROM temp.master_drugs_terms");
        while (terms.step()) {
            const auto* term = reinterpret_cast<const char*>(sqlite3_column_text(terms.get(), 0));
            const int bytes = sqlite3_column_bytes(terms.get(), 0);
            const qint64 rows = sqlite3_column_int64(terms.get(), 1);
            for (int n = 1; n <= kFirstHitsLongest && n <= bytes; ++n) {
                const QString word = QString::fromLatin1(term, n);
                if (!keptWord(word))
                    break;
                counts[word] += rows;
            }
        }
    }
    db.exec(QStringLiteral("DROP TABLE temp.master_drugs_terms"));
    return counts;
}

// The answers of the words that begin the most rows, worked out as the first search would work them
// out (bestByRank on the lengths just saved), in the transaction that saved the lengths.
void storeFirstHits(Connection& db, qint64 fromRows)
{
    DrugLengths lengths;
    if (!lengths.refresh(db))
        return;
    for (const auto& [word, rows] : termBeginnings(db)) {
        if (rows < fromRows)
            continue;
        const std::vector<qint64> best =
            lengths.bestByRank(db, QLatin1Char('"') + word + QStringLiteral("\"*"), kFirstHitsRows);
        db.execute(QStringLiteral("INSERT INTO master_drug_first_hits (word, rowids) VALUES (?, ?)"),
                   {word, packedRowids(best)});
    }
}

} // namespace

std::optional<std::vector<qint64>> firstHits(Connection& db, const QString& word)
{
    if (!keptWord(word))
        return std::nullopt;
    try {
        Statement st = db.prepare(QStringLiteral("SELECT h.rowids FROM master_drug_first_hits h, master_drug_lengths l "
                                                 "WHERE h.word = ?1 AND l.look = ?2"));
        st.bindAll({word.toLower(), drugListLook(db)});
        if (!st.step())
            return std::nullopt;
        const QByteArray bytes = st.column(0).toByteArray();
        std::vector<qint64> rowids;
        for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
            quint64 rowid = 0;
            for (int i = 7; i >= 0; --i)
                rowid = (rowid << 8) | quint8(bytes[at + i]);
            rowids.push_back(qint64(rowid));
        }
        return rowids;
    } catch (const SqliteError&) {
        return std::nullopt; // a file without them
    }
}

QByteArray drugListLook(Connection& db)
{
    return db.scalar(QStringLiteral("SELECT block FROM master_drugs_fts_data WHERE id = 10")).toByteArray() + '|'
           + db.scalar(QStringLiteral("SELECT max(rowid) FROM master_drugs_fts")).toByteArray();
}

void storeDrugLengths(Connection& db, qint64 firstHitsFrom)
{
    try {
        Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM master_drug_lengths"));
        db.execute(QStringLiteral("DELETE FROM master_drug_first_hits"));
        std::vector<std::pair<qint64, quint64>> sizes;
        {
            RawStatement rows(db.handle(), "SELECT id, sz FROM master_drugs_fts_docsize ORDER BY id");
            while (rows.step()) {
                const auto* at = static_cast<const unsigned char*>(sqlite3_column_blob(rows.get(), 1));
                const unsigned char* end = at + sqlite3_column_bytes(rows.get(), 1);
                quint64 total = 0, column = 0;
                while (at < end) {
                    if (!readVarint(at, end, column))
                        throw SqliteError("a size record cut short", SQLITE_CORRUPT);
                    total += column;
                }
                sizes.emplace_back(sqlite3_column_int64(rows.get(), 0), total);
            }
        }
        if (std::optional<QByteArray> lengths = packed(sizes))
            db.execute(QStringLiteral("INSERT INTO master_drug_lengths (look, firstRowid, lengths) VALUES (?, ?, ?)"),
                       {drugListLook(db), sizes.front().first, *lengths});
        storeFirstHits(db, firstHitsFrom);
        tx.commit();
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("Master list lengths not saved: ") + QString::fromUtf8(e.what());
    }
}

bool DrugLengths::refresh(Connection& db) noexcept
{
    try {
        const qint64 version = dataVersion(db);
        if (m_checked && version == m_dataVersion)
            return m_valid;
        const bool wasValid = m_checked && m_valid;
        m_checked = true;
        m_dataVersion = version;
        const QByteArray look = drugListLook(db);
        if (wasValid && look == m_look)
            return true; // written elsewhere, not the list
        m_valid = false;
        m_lengths.clear();
        RawStatement row(db.handle(), "SELECT look, firstRowid, lengths FROM master_drug_lengths");
        if (!row.step())
            return false;
        sqlite3_stmt* st = row.get();
        const QByteArray saved(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        if (saved != look)
            return false;
        m_look = look;
        m_first = sqlite3_column_int64(st, 1);
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(st, 2));
        const size_t count = size_t(sqlite3_column_bytes(st, 2)) / 2;
        m_lengths.resize(count);
        for (size_t i = 0; i < count; ++i)
            m_lengths[i] = quint16(bytes[2 * i] | bytes[2 * i + 1] << 8);
        m_valid = true;
    } catch (const std::exception&) {
        m_valid = false;
    }
    return m_valid;
}

std::vector<qint64> DrugLengths::bestByRank(Connection& db, const QString& expression, size_t count) const
{
#pragma clang fp contract(off)
    sqlite3* h = db.handle();
    std::unique_ptr<RawStatement> st;
    try {
        st = std::make_unique<RawStatement>(h, rankSql());
    } catch (const SqliteError&) {
        registerRank(h); // the first ranking on this connection
        st = std::make_unique<RawStatement>(h, rankSql());
    }
    const QByteArray text = expression.toUtf8();
    Ranking ranking;
    ranking.lengths = this;
    sqlite3_bind_text(st->get(), 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_pointer(st->get(), 2, &ranking, kLengthsPointer, nullptr);
    while (st->step()) {
    }
    if (ranking.phrases == 1)
        ranking.idf.push_back(bm25::idf(ranking.nRow, qint64(ranking.rowids.size())));
    bm25::Best<qint64> best(count);
    for (size_t row = 0; row < ranking.rowids.size(); ++row)
        best.offer(bm25::score(ranking.idf.data(), ranking.freq.data() + row * ranking.phrases, ranking.phrases,
                               double(ranking.rowLengths[row]), ranking.avgdl),
                   ranking.rowids[row]);
    return best.take();
}

} // namespace kelvora::localdb
