/*
 * Answers word, phrase and substring queries over one FTS5 table from arrays held in memory.
 * build() numbers the rows 0, 1, 2 and so on in rowid order, then stores each term's row numbers
 * and each row's token places. The queries look typed text up in the sorted terms, mark the rows
 * found in bitmaps and intersect these, so reading the bits upwards gives ascending rowids. An
 * empty optional means that the query is not answered here, while an empty list means that no row
 * matches.
 */
#include "services/local_db/token_index.h"

#include "services/local_db/bm25.h"
#include "services/local_db/raw_statement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kelvora::localdb {

namespace {

// SQLite changes this number for a connection when another connection commits to the file, not
// when the connection itself writes. After writes through db itself, refresh() rebuilds only if
// invalidate() was called.
qint64 dataVersion(Connection& db) { return db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(); }

bool isAsciiAlnum(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

using Bits = std::vector<quint64>;

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

} // namespace

// Reads the rowids (and names) first, because the vocabulary pass translates every rowid to its
// dense number. That pass fills the terms, the postings and a temporary list of places, which is
// sorted by row at the end. Throws when an order that the binary searches rely on does not hold.
// The table name goes into the SQL as it stands, so it must be a valid identifier.
void TokenIndex::build(Connection& db, const char* table, bool withNames)
{
    // Set back to true only as the last step, so an exception on the way leaves an index that the
    // match functions refuse to use.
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
    m_reversedTerms.clear();

    sqlite3* h = db.handle();
    {
        RawStatement rows(h, std::string(withNames ? "SELECT rowid, name FROM " : "SELECT rowid FROM ") + table
                                 + " ORDER BY rowid");
        while (rows.step()) {
            m_rowids.push_back(sqlite3_column_int64(rows.get(), 0));
            if (!withNames)
                continue;
            // The start is noted before the name is added, so a NULL name still takes its entry,
            // as an empty range, and the entries stay in step with the rowids.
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
        // The closing entry gives the last name its end: names of 3 and 5 bytes give 0, 3, 8.
        if (withNames)
            m_nameStart.push_back(quint32(m_names.size()));
    }
    // denseOf() searches this list by halves, and the bitmaps give rowid order only if dense order
    // is the same.
    if (!std::is_sorted(m_rowids.begin(), m_rowids.end()))
        throw std::runtime_error("full-text rows not in rowid order");

    // The vocabulary table lives in the connection's temp schema, so it adds nothing to the
    // database file and a rebuild finds it again. The "instance" kind gives one row for each
    // occurrence of a word, which is what supplies the offsets for phrases.
    const std::string vocab = std::string("temp.") + table + "_words";
    db.exec(QString::fromStdString("CREATE VIRTUAL TABLE IF NOT EXISTS " + vocab + " USING fts5vocab(main, " + table
                                   + ", instance)"));
    // Without gaps between the rowids a dense number is a plain subtraction: with rowids 5, 6, 7,
    // row 6 is number 1. Otherwise each occurrence costs a binary search.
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
            // A new term begins. The lengths are compared first so that memcmp stays inside both
            // texts, and `any` makes the first term count as new even if it equals the initially
            // empty `current`.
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
                // A rowid that the first query did not return has no dense number, so its words
                // are left out.
                if (doc < m_rowids.front() || doc > m_rowids.back())
                    continue;
                dense = size_t(doc - m_rowids.front());
            } else {
                dense = denseOf(doc);
                if (dense == size_t(-1))
                    continue;
            }
            // One posting per term and row, however often the word occurs there; the repeats are
            // still kept as places below.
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
            // The packing has 8 bits for the column and 24 for the offset: column 1, offset 5
            // becomes 0x01000005. If one place does not fit, phrases are refused for the whole
            // index. Single words still work, since they use only the term number of a place, and
            // row lengths only count places.
            if (column > 0xFF || offset < 0 || offset > 0xFFFFFF)
                m_phrases = false;
            places.push_back({quint32(dense), quint32(m_terms.size() - 1), quint32(column << 24 | (offset & 0xFFFFFF))});
        }
        // One more entry than there are terms, so that term t always ends at m_termStart[t + 1],
        // the last one included.
        m_termStart.push_back(quint32(m_postings.size()));
    }
    // The vocabulary comes in word order and each word's rows in rowid order; make sure of both.
    for (size_t t = 0; t + 1 < m_termStart.size(); ++t) {
        auto b = m_postings.begin() + m_termStart[t], e = m_postings.begin() + m_termStart[t + 1];
        // Sorting mends a mere difference in order. A row number found twice after it means that a
        // term's occurrences in one row were not adjacent, so the check for repeats above did not
        // hold.
        if (!std::is_sorted(b, e)) {
            std::sort(b, e);
            if (std::unique(b, e) != e)
                throw std::runtime_error("full-text vocabulary not in row order");
        }
    }
    // The terms must ascend strictly: lookups use lower_bound, and an exact lookup takes a single
    // entry, so a second copy of a term would lose its rows.
    if (!std::is_sorted(m_terms.begin(), m_terms.end()) || std::adjacent_find(m_terms.begin(), m_terms.end()) != m_terms.end())
        throw std::runtime_error("full-text vocabulary not in word order");

    // The terms backwards, for the words a text ends.
    m_reversedTerms.reserve(m_terms.size());
    // Reversing turns "ends with" into "begins with", which a sorted list can answer: "para" is
    // stored as "arap". The number leads back to the term's postings.
    for (size_t t = 0; t < m_terms.size(); ++t)
        m_reversedTerms.emplace_back(std::string(m_terms[t].rbegin(), m_terms[t].rend()), quint32(t));
    std::sort(m_reversedTerms.begin(), m_reversedTerms.end());

    // The places by row (a counting sort).
    m_placeStart.assign(m_rowids.size() + 1, 0);
    // Counts go one slot to the right, so that the running sum turns them into starts: rows with
    // 2, 0 and 3 places give 0, 2, 2, 5.
    for (const Place& p : places)
        ++m_placeStart[p.dense + 1];
    for (size_t d = 0; d < m_rowids.size(); ++d)
        m_placeStart[d + 1] += m_placeStart[d];
    m_places.resize(places.size());
    {
        // A copy of the starts serves as write positions, because m_placeStart itself must stay
        // unchanged. Within a row the places keep the order in which the vocabulary gave them,
        // which is by term and not by offset.
        std::vector<quint32> next(m_placeStart.begin(), m_placeStart.end() - 1);
        for (const Place& p : places)
            m_places[next[p.dense]++] = {p.term, p.where};
    }

    m_dataVersion = dataVersion(db);
    m_valid = true;
}

// A failure is remembered, so that a table which cannot be indexed does not cost a full build
// attempt on every call. Exceptions of the standard kind end here and become false, which tells
// the caller to use another way.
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

// The version number can only be compared with earlier ones from the same connection, so the value
// stored by a build through another connection has to be replaced before refresh() or isCurrent()
// is asked with this one.
void TokenIndex::markCurrent(Connection& db) { m_dataVersion = dataVersion(db); }

bool TokenIndex::isCurrent(Connection& db) const { return m_valid && dataVersion(db) == m_dataVersion; }

// Gives size_t(-1) for a rowid that is not in the index; callers must test for it before using the
// result as a position.
size_t TokenIndex::denseOf(qint64 rowid) const
{
    const auto it = std::lower_bound(m_rowids.begin(), m_rowids.end(), rowid);
    return it == m_rowids.end() || *it != rowid ? size_t(-1) : size_t(it - m_rowids.begin());
}

// "Reddy's" gives "reddy" and "s", and "0.1" gives "0" and "1". A word of punctuation alone gives
// an empty list, which the callers treat as not answered.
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

// Each part of each word becomes a range of terms, and the rows of all ranges are intersected.
// That only proves that a phrase's parts are somewhere in the row, so rows are then checked
// against their places when a word has several parts.
std::optional<std::vector<quint64>> TokenIndex::matchBits(const QStringList& words) const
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
    // Terms with a common beginning are neighbours in byte order, so a prefix is one unbroken
    // range. An absent part gives first == last. The row count adds up postings, so a row with two
    // of the terms counts twice; it serves only to order the ranges.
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
            // Only the last part may be the beginning of a longer term: "reddy's" asks for exactly
            // "reddy" followed by a term that begins with "s".
            const Range r = termRange((*parts)[i], i + 1 == parts->size());
            // A part that no term matches empties the whole intersection. This is an answer of no
            // rows, not a refusal, hence a bitmap of zeros.
            if (r.first == r.last)
                return Bits((m_rowids.size() + 63) / 64, 0);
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
    // There is at least one range, because the list of words is not empty and every word gave a
    // part. Row 70 is bit 6 of block 1 (70 >> 6 is 1, 70 & 63 is 6).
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
        // Tries every place of the first part as a start. The following parts are looked for among
        // all places of the row, since these are not in offset order.
        for (auto start = begin; start != end; ++start) {
            if (!inRange(start->first, phrase.parts[0]))
                continue;
            bool all = true;
            for (size_t i = 1; all && i < phrase.parts.size(); ++i) {
                const quint32 where = start->second + quint32(i);
                // Adding to offset 0xFFFFFF would carry into the column bits and compare with the
                // start of the next column; the low 24 bits becoming smaller reveals it.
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
    if (!phrases.empty()) {
        for (size_t b = 0; b < blocks; ++b) {
            // `bits` is a copy of the block, so clearing a row in `found` does not disturb the
            // walk. Each turn drops the lowest set bit.
            for (quint64 bits = found[b]; bits; bits &= bits - 1) {
                const size_t dense = b * 64 + size_t(std::countr_zero(bits));
                if (!std::all_of(phrases.begin(), phrases.end(), [&](const Phrase& p) { return holds(dense, p); }))
                    found[b] &= ~(quint64(1) << (dense & 63));
            }
        }
    }
    return found;
}

// The bits are read from the lowest up, so stopping at the limit keeps the smallest rowids.
std::optional<std::vector<qint64>> TokenIndex::match(const QStringList& words, size_t limit) const
{
    const std::optional<Bits> found = matchBits(words);
    if (!found)
        return std::nullopt;
    std::vector<qint64> rows;
    for (size_t b = 0; b < found->size(); ++b) {
        for (quint64 bits = (*found)[b]; bits; bits &= bits - 1) {
            rows.push_back(m_rowids[b * 64 + size_t(std::countr_zero(bits))]);
            if (limit && rows.size() >= limit)
                return rows;
        }
    }
    return rows;
}


// FTS5's bm25() as the table's rank computes it, to the bit: the same figures combined in the same
// order (k1 1.2, b 0.75, every column weighing 1), so that the rows and their order are those of
// ORDER BY rank (rows of equal rank in rowid order, as FTS5 gives them).
std::optional<std::vector<qint64>> TokenIndex::bestByRank(const QStringList& words, size_t count) const
{
#pragma clang fp contract(off)
    // This bitmap holds the rows with every word and decides which rows are scored; the weight of
    // each word is worked out from its own rows further down.
    const std::optional<Bits> found = matchBits(words);
    if (!found)
        return std::nullopt;
    struct Part {
        size_t first, last; // terms [first, last)
    };
    std::vector<std::vector<Part>> phrases;
    std::vector<double> idf;
    const qint64 nRow = qint64(m_rowids.size());
    for (const QString& w : words) {
        // A word's weight depends on how many rows of the table hold it, with or without the other
        // words, so each word is matched again by itself.
        const std::optional<std::vector<std::string>> parts = wordParts(w);
        // The rows of this word alone (those of the whole match when it is the only word).
        const std::optional<Bits> own = words.size() == 1 ? found : matchBits(QStringList{w});
        if (!parts || parts->empty() || !own)
            return std::nullopt;
        std::vector<Part> phrase;
        for (size_t i = 0; i < parts->size(); ++i) {
            const std::string& part = (*parts)[i];
            const auto lo = std::lower_bound(m_terms.begin(), m_terms.end(), part);
            auto hi = lo;
            if (i + 1 == parts->size()) {
                while (hi != m_terms.end() && hi->compare(0, part.size(), part) == 0)
                    ++hi;
            } else if (hi != m_terms.end() && *hi == part) {
                ++hi;
            }
            phrase.push_back({size_t(lo - m_terms.begin()), size_t(hi - m_terms.begin())});
        }
        qint64 nHit = 0;
        for (quint64 block : *own)
            nHit += std::popcount(block);
        idf.push_back(bm25::idf(nRow, nHit));
        phrases.push_back(std::move(phrase));
    }
    // An empty table has no average row length; leaving here avoids dividing by zero.
    if (nRow == 0)
        return std::vector<qint64>();
    // The average number of tokens in a row, all columns together: 12 places in 4 rows give 3.
    const double avgdl = double(qint64(m_places.size())) / double(nRow);

    // How often a phrase stands in a row: each place where its parts follow each other in one column.
    const auto instances = [this](size_t dense, const std::vector<Part>& phrase) {
        const auto begin = m_places.begin() + m_placeStart[dense], end = m_places.begin() + m_placeStart[dense + 1];
        const auto inPart = [](quint32 term, const Part& p) { return term >= p.first && term < p.last; };
        int n = 0;
        for (auto start = begin; start != end; ++start) {
            if (!inPart(start->first, phrase[0]))
                continue;
            // The same test as in matchBits(), but it goes on after a hit, because the score needs
            // the number of occurrences.
            bool all = true;
            for (size_t i = 1; all && i < phrase.size(); ++i) {
                const quint32 where = start->second + quint32(i);
                if ((where & 0xFFFFFF) < (start->second & 0xFFFFFF)) {
                    all = false;
                    break;
                }
                all = std::any_of(begin, end, [&](const std::pair<quint32, quint32>& p) {
                    return p.second == where && inPart(p.first, phrase[i]);
                });
            }
            if (all)
                ++n;
        }
        return n;
    };

    // The `count` best; rows of equal rank in the order of their dense index, which is the rowids' order.
    bm25::Best<quint32> best(count);
    std::vector<double> freq(phrases.size());
    for (size_t blk = 0; blk < found->size(); ++blk) {
        for (quint64 bits = (*found)[blk]; bits; bits &= bits - 1) {
            const auto dense = quint32(blk * 64 + size_t(std::countr_zero(bits)));
            for (size_t i = 0; i < phrases.size(); ++i)
                freq[i] = double(instances(dense, phrases[i]));
            // The row's own length in tokens, counted as for the average, repeats included.
            const double length = double(qint64(m_placeStart[dense + 1] - m_placeStart[dense]));
            best.offer(bm25::score(idf.data(), freq.data(), phrases.size(), length, avgdl), dense);
        }
    }
    std::vector<qint64> rows;
    for (const quint32 dense : best.take())
        rows.push_back(m_rowids[dense]);
    return rows;
}

// Only narrows the search: the rows given may still not contain the text, so the caller has to
// compare the names themselves. Each usable part of the text gives a bitmap, and a row must be in
// all of them.
std::optional<std::vector<qint64>> TokenIndex::likeCandidates(const QString& text, size_t most) const
{
    if (!m_valid)
        return std::nullopt;
    std::string lower;
    lower.reserve(size_t(text.size()));
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x80 || c == '%' || c == '_')
            return std::nullopt;
        lower.push_back(foldAscii(char(c)));
    }
    const auto prefixEnd = [this](const std::string& part) {
        auto hi = std::lower_bound(m_terms.begin(), m_terms.end(), part);
        while (hi != m_terms.end() && hi->compare(0, part.size(), part) == 0)
            ++hi;
        return hi;
    };
    const size_t blocks = (m_rowids.size() + 63) / 64;
    Bits found, rows;
    bool narrowed = false;
    for (size_t at = 0; at < lower.size();) {
        if (!isAsciiAlnum(char16_t(lower[at]))) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < lower.size() && isAsciiAlnum(char16_t(lower[end])))
            ++end;
        const std::string part = lower.substr(at, end - at);
        // In "para 500", "para" is closed by the space and must end a word, while "500" is opened
        // by it and must begin one. In " para " the part has both sides and must be a whole word.
        const bool opens = at > 0, closes = end < lower.size();
        at = end;
        if (!opens && !closes)
            continue; // inside one word: any word may hold it
        rows.assign(blocks, 0);
        const auto mark = [&](size_t term) {
            for (quint32 p = m_termStart[term]; p < m_termStart[term + 1]; ++p)
                rows[m_postings[p] >> 6] |= quint64(1) << (m_postings[p] & 63);
        };
        if (opens) { // the row has a word that is (closes) or begins with (opens only) this part
            const auto lo = std::lower_bound(m_terms.begin(), m_terms.end(), part);
            const auto hi = closes ? (lo != m_terms.end() && *lo == part ? lo + 1 : lo) : prefixEnd(part);
            for (auto t = lo; t != hi; ++t)
                mark(size_t(t - m_terms.begin()));
        } else { // a word that ends with it
            const std::string backwards(part.rbegin(), part.rend());
            // The number 0 is the smallest that can stand beside the text, so the search starts at
            // the first reversed term not below it and misses no equal one.
            for (auto t = std::lower_bound(m_reversedTerms.begin(), m_reversedTerms.end(),
                                           std::pair<std::string, quint32>(backwards, 0));
                 t != m_reversedTerms.end() && t->first.compare(0, backwards.size(), backwards) == 0; ++t)
                mark(t->second);
        }
        // The first part supplies the starting set, as intersecting with the still empty `found`
        // would not work. Later parts can only remove rows.
        if (!narrowed)
            found.swap(rows);
        else
            for (size_t b = 0; b < blocks; ++b)
                found[b] &= rows[b];
        narrowed = true;
    }
    if (!narrowed)
        return std::nullopt;
    size_t count = 0;
    for (quint64 block : found)
        count += size_t(std::popcount(block));
    if (count > most)
        return std::nullopt;
    std::vector<qint64> out;
    out.reserve(count);
    for (size_t b = 0; b < blocks; ++b)
        for (quint64 bits = found[b]; bits; bits &= bits - 1)
            out.push_back(m_rowids[b * 64 + size_t(std::countr_zero(bits))]);
    return out;
}

QString TokenIndex::nameOf(qint64 rowid) const
{
    const size_t dense = denseOf(rowid);
    // An index built without names has no name starts, so every rowid gives an empty text here, as
    // an unknown rowid does.
    if (dense == size_t(-1) || dense + 1 >= m_nameStart.size())
        return {};
    return QString::fromUtf8(m_names.data() + m_nameStart[dense], qsizetype(m_nameStart[dense + 1] - m_nameStart[dense]));
}

} // namespace kelvora::localdb
