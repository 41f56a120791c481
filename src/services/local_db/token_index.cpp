#include "services/local_db/token_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvora::localdb {

namespace {

// A statement of our own, read with the C interface: the build reads millions of rows.
class RawStatement {
public:
    RawStatement(sqlite3* db, const std::string& sql) : m_db(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throw SqliteError(std::string(sqlite3_errmsg(db)) + " (" + sql + ")", rc);
    }
    ~RawStatement() { sqlite3_finalize(m_stmt); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqliteError(sqlite3_errmsg(m_db), rc);
    }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

qint64 dataVersion(Connection& db) { return db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(); }

bool isAsciiAlnum(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

using Bits = std::vector<quint64>;

} // namespace

void TokenIndex::build(Connection& db, const char* table, bool withNames)
{
    m_valid = false;
    m_rowids.clear();
    m_terms.clear();
    m_termStart.clear();
    m_postings.clear();
    m_names.clear();
    m_nameStart.clear();
    m_placeStart.clear();
    m_places.clear();
    m_phrases = false;

    sqlite3* h = db.handle();
    {
        RawStatement rows(h, std::string(withNames ? "SELECT rowid, name FROM " : "SELECT rowid FROM ") + table
                                 + " ORDER BY rowid");
        while (rows.step()) {
            m_rowids.push_back(sqlite3_column_int64(rows.get(), 0));
            if (!withNames)
                continue;
            m_nameStart.push_back(quint32(m_names.size()));
            sqlite3_stmt* st = rows.get();
            switch (sqlite3_column_type(st, 1)) {
            case SQLITE_NULL:
                break;
            case SQLITE_TEXT:
                m_names.append(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                               size_t(sqlite3_column_bytes(st, 1)));
                break;
            default: // a number or bytes: as the row's value reads as text
                Statement one = db.prepare(QStringLiteral("SELECT name FROM %1 WHERE rowid = ?").arg(QLatin1String(table)));
                one.bind(1, QVariant(m_rowids.back()));
                if (one.step())
                    m_names.append(one.column(0).toString().toStdString());
                break;
            }
        }
        if (withNames)
            m_nameStart.push_back(quint32(m_names.size()));
    }
    if (!std::is_sorted(m_rowids.begin(), m_rowids.end()))
        throw std::runtime_error("full-text rows not in rowid order");

    const std::string vocab = std::string("temp.") + table + "_words";
    db.exec(QString::fromStdString("CREATE VIRTUAL TABLE IF NOT EXISTS " + vocab + " USING fts5vocab(main, " + table
                                   + ", instance)"));
    const bool contiguous = m_rowids.empty() || m_rowids.back() - m_rowids.front() + 1 == qint64(m_rowids.size());
    struct Place {
        quint32 dense, term, where;
    };
    std::vector<Place> places;
    m_phrases = true;
    {
        RawStatement words(h, "SELECT term, doc, col, offset FROM " + vocab);
        std::vector<std::string> columns;
        std::string current;
        bool any = false;
        qint64 lastDoc = 0;
        while (words.step()) {
            sqlite3_stmt* st = words.get();
            const char* term = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const size_t length = size_t(sqlite3_column_bytes(st, 0));
            const qint64 doc = sqlite3_column_int64(st, 1);
            bool newRow = true;
            if (!any || length != current.size() || std::memcmp(term, current.data(), length) != 0) {
                current.assign(term ? term : "", length);
                m_terms.push_back(current);
                m_termStart.push_back(quint32(m_postings.size()));
                any = true;
            } else if (doc == lastDoc) {
                newRow = false; // the same word again in the same row
            }
            lastDoc = doc;
            size_t dense;
            if (contiguous && !m_rowids.empty()) {
                if (doc < m_rowids.front() || doc > m_rowids.back())
                    continue;
                dense = size_t(doc - m_rowids.front());
            } else {
                dense = denseOf(doc);
                if (dense == size_t(-1))
                    continue;
            }
            if (newRow)
                m_postings.push_back(quint32(dense));
            // The column comes by name; its place among the table's columns does not matter, only that
            // two words are in the same one.
            const char* colName = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            const std::string col(colName ? colName : "");
            auto c = std::find(columns.begin(), columns.end(), col);
            if (c == columns.end())
                c = columns.insert(columns.end(), col);
            const qint64 column = c - columns.begin();
            const qint64 offset = sqlite3_column_int64(st, 3);
            if (column > 0xFF || offset < 0 || offset > 0xFFFFFF)
                m_phrases = false;
            places.push_back({quint32(dense), quint32(m_terms.size() - 1), quint32(column << 24 | (offset & 0xFFFFFF))});
        }
        m_termStart.push_back(quint32(m_postings.size()));
    }
    // The vocabulary comes in word order and each word's rows in rowid order; make sure of both.
    for (size_t t = 0; t + 1 < m_termStart.size(); ++t) {
        auto b = m_postings.begin() + m_termStart[t], e = m_postings.begin() + m_termStart[t + 1];
        if (!std::is_sorted(b, e)) {
            std::sort(b, e);
            if (std::unique(b, e) != e)
                throw std::runtime_error("full-text vocabulary not in row order");
        }
    }
    if (!std::is_sorted(m_terms.begin(), m_terms.end()) || std::adjacent_find(m_terms.begin(), m_terms.end()) != m_terms.end())
        throw std::runtime_error("full-text vocabulary not in word order");

    // The places by row (a counting sort).
    m_placeStart.assign(m_rowids.size() + 1, 0);
    for (const Place& p : places)
        ++m_placeStart[p.dense + 1];
    for (size_t d = 0; d < m_rowids.size(); ++d)
        m_placeStart[d + 1] += m_placeStart[d];
    m_places.resize(places.size());
    {
        std::vector<quint32> next(m_placeStart.begin(), m_placeStart.end() - 1);
        for (const Place& p : places)
            m_places[next[p.dense]++] = {p.term, p.where};
    }

    m_dataVersion = dataVersion(db);
    m_valid = true;
}

bool TokenIndex::refresh(Connection& db, const char* table, bool withNames) noexcept
{
    if (m_failed)
        return false;
    try {
        if (!m_valid || dataVersion(db) != m_dataVersion)
            build(db, table, withNames);
        return true;
    } catch (const std::exception&) {
        m_valid = false;
        m_failed = true;
        return false;
    }
}

void TokenIndex::markCurrent(Connection& db) { m_dataVersion = dataVersion(db); }

size_t TokenIndex::denseOf(qint64 rowid) const
{
    const auto it = std::lower_bound(m_rowids.begin(), m_rowids.end(), rowid);
    return it == m_rowids.end() || *it != rowid ? size_t(-1) : size_t(it - m_rowids.begin());
}

std::optional<std::vector<std::string>> TokenIndex::wordParts(const QString& word)
{
    std::vector<std::string> parts;
    bool inPart = false;
    for (const QChar qc : word) {
        const char16_t c = qc.unicode();
        if (c >= 0x80)
            return std::nullopt; // left to the tokenizer itself
        if (isAsciiAlnum(c)) {
            if (!inPart)
                parts.emplace_back();
            parts.back().push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
            inPart = true;
        } else {
            inPart = false;
        }
    }
    return parts;
}

std::optional<std::vector<qint64>> TokenIndex::match(const QStringList& words, size_t limit) const
{
    if (!m_valid || words.isEmpty())
        return std::nullopt;
    struct Range {
        size_t first, last; // terms [first, last)
        size_t rows;        // postings in the range
    };
    // One part of a phrase: the term (exact, or every term that begins with it for the last part).
    struct Phrase {
        std::vector<Range> parts;
    };
    std::vector<Range> ranges;
    std::vector<Phrase> phrases;
    const auto termRange = [this](const std::string& part, bool prefix) -> Range {
        const auto lo = std::lower_bound(m_terms.begin(), m_terms.end(), part);
        auto hi = lo;
        if (prefix) {
            while (hi != m_terms.end() && hi->compare(0, part.size(), part) == 0)
                ++hi;
        } else if (hi != m_terms.end() && *hi == part) {
            ++hi;
        }
        const size_t first = size_t(lo - m_terms.begin()), last = size_t(hi - m_terms.begin());
        return {first, last, size_t(m_termStart[last] - m_termStart[first])};
    };
    for (const QString& w : words) {
        const std::optional<std::vector<std::string>> parts = wordParts(w);
        if (!parts || parts->empty())
            return std::nullopt;
        if (parts->size() > 1 && !m_phrases)
            return std::nullopt;
        Phrase phrase;
        for (size_t i = 0; i < parts->size(); ++i) {
            const Range r = termRange((*parts)[i], i + 1 == parts->size());
            if (r.first == r.last)
                return std::vector<qint64>{};
            ranges.push_back(r);
            phrase.parts.push_back(r);
        }
        if (phrase.parts.size() > 1)
            phrases.push_back(std::move(phrase));
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.rows < b.rows; });

    const size_t n = m_rowids.size();
    const size_t blocks = (n + 63) / 64;
    Bits found(blocks, 0);
    for (size_t t = ranges[0].first; t < ranges[0].last; ++t)
        for (quint32 p = m_termStart[t]; p < m_termStart[t + 1]; ++p)
            found[m_postings[p] >> 6] |= quint64(1) << (m_postings[p] & 63);
    Bits other;
    for (size_t r = 1; r < ranges.size(); ++r) {
        other.assign(blocks, 0);
        for (size_t t = ranges[r].first; t < ranges[r].last; ++t)
            for (quint32 p = m_termStart[t]; p < m_termStart[t + 1]; ++p)
                other[m_postings[p] >> 6] |= quint64(1) << (m_postings[p] & 63);
        for (size_t b = 0; b < blocks; ++b)
            found[b] &= other[b];
    }
    // A row holds a phrase when its parts stand one after the other in one column.
    const auto holds = [this](size_t dense, const Phrase& phrase) {
        const auto begin = m_places.begin() + m_placeStart[dense], end = m_places.begin() + m_placeStart[dense + 1];
        const auto inRange = [](quint32 term, const Range& r) { return term >= r.first && term < r.last; };
        for (auto start = begin; start != end; ++start) {
            if (!inRange(start->first, phrase.parts[0]))
                continue;
            bool all = true;
            for (size_t i = 1; all && i < phrase.parts.size(); ++i) {
                const quint32 where = start->second + quint32(i);
                if ((where & 0xFFFFFF) < (start->second & 0xFFFFFF)) { // past the last offset of a column
                    all = false;
                    break;
                }
                all = std::any_of(begin, end, [&](const std::pair<quint32, quint32>& p) {
                    return p.second == where && inRange(p.first, phrase.parts[i]);
                });
            }
            if (all)
                return true;
        }
        return false;
    };
    std::vector<qint64> rows;
    for (size_t b = 0; b < blocks; ++b) {
        for (quint64 bits = found[b]; bits; bits &= bits - 1) {
            const size_t dense = b * 64 + size_t(std::countr_zero(bits));
            if (!std::all_of(phrases.begin(), phrases.end(), [&](const Phrase& p) { return holds(dense, p); }))
                continue;
            rows.push_back(m_rowids[dense]);
            if (limit && rows.size() >= limit)
                return rows;
        }
    }
    return rows;
}

QString TokenIndex::nameOf(qint64 rowid) const
{
    const size_t dense = denseOf(rowid);
    if (dense == size_t(-1) || dense + 1 >= m_nameStart.size())
        return {};
    return QString::fromUtf8(m_names.data() + m_nameStart[dense], qsizetype(m_nameStart[dense + 1] - m_nameStart[dense]));
}

} // namespace kelvora::localdb
