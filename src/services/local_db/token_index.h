#pragma once

// An in-memory copy of the word index of one full-text table, kept on the database worker so that the
// prefix match of every keystroke costs a fraction of a millisecond. FTS5 answers a prefix word by
// merging the row lists of every indexed word that begins with it before it returns a single row, so
// a short word over 300,000 drugs ("a", "para") costs milliseconds however few rows are wanted.
//
// The words, their rows and their places in each row are read from FTS5 itself (an fts5vocab table),
// so the words are the ones the table's tokenizer made. A typed word that the tokenizer splits (0.1,
// reddy's) is a phrase, as in FTS5: its parts must follow each other in one column. Queries with words
// outside ASCII, or with a word of no letters or digits, are left to the full-text query.

#include "services/local_db/sqlite_connection.h"

#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora::localdb {

class TokenIndex {
public:
    // Loads the rowids of every row, every indexed word with the rows that hold it, and (withNames) the
    // name of every row.
    void build(Connection& db, const char* table, bool withNames);
    void invalidate()
    {
        m_valid = false;
        m_failed = false;
    }
    bool isValid() const { return m_valid; }
    size_t rowCount() const { return m_rowids.size(); }
    // Rebuilds when the table changed through another connection or was marked stale; false when the
    // index cannot be used (a failed build is not tried again before the next invalidate()).
    bool refresh(Connection& db, const char* table, bool withNames) noexcept;
    // Takes db's view of the file as the one the index was made from (an index made through another
    // connection, from the same data).
    void markCurrent(Connection& db);
    // Made, and from db's view of the file as it is now.
    bool isCurrent(Connection& db) const;

    // The rows, in ascending rowid order, in which every word begins some indexed word: what
    // `MATCH '"w1"* AND "w2"* ...'` gives without ORDER BY. At most `limit` rows (0: all). Nothing when
    // a word is not answered here.
    std::optional<std::vector<qint64>> match(const QStringList& words, size_t limit) const;

    // The first `count` rows of match(words) by FTS5's relevance, as `ORDER BY rank` gives them (bm25:
    // rarer words weigh more, a word that fills more of a short row more; equal ranks in rowid order).
    // Nothing when a word is not answered here.
    std::optional<std::vector<qint64>> bestByRank(const QStringList& words, size_t count) const;

    // The rows that can hold `text` inside one of their columns, from the words around it: a part of
    // letters and digits that the text closes on both sides is a whole word of the row, one it opens
    // (closes) begins (ends) one. What a name search (LIKE '%text%') needs to look at, in ascending rowid
    // order; nothing when the words cannot narrow it to at most `most` rows (text inside one word, text
    // outside ASCII or with LIKE's wildcards, or too common).
    std::optional<std::vector<qint64>> likeCandidates(const QString& text, size_t most) const;

    // The lower-cased parts a typed word stands for, as the tokenizer splits an ASCII text (letters and
    // digits; every other character separates); nothing for a word outside ASCII.
    static std::optional<std::vector<std::string>> wordParts(const QString& word);

    // The stored name of a row, as its column gives it (withNames only).
    QString nameOf(qint64 rowid) const;

private:
    size_t denseOf(qint64 rowid) const;
    // The rows holding every word, one bit per dense number; nothing when a word is not answered here.
    std::optional<std::vector<quint64>> matchBits(const QStringList& words) const;
    std::string_view nameAt(size_t dense) const
    {
        return {m_names.data() + m_nameStart[dense], size_t(m_nameStart[dense + 1] - m_nameStart[dense])};
    }

    bool m_valid = false;
    bool m_failed = false;
    qint64 m_dataVersion = -1;
    std::vector<qint64> m_rowids;         // ascending; a row's place here is its dense number
    std::vector<std::string> m_terms;     // ascending by bytes
    std::vector<quint32> m_termStart;     // m_postings[m_termStart[t] .. m_termStart[t + 1]) are term t's rows
    std::vector<quint32> m_postings;      // dense numbers, ascending within a term
    std::vector<std::pair<std::string, quint32>> m_reversedTerms; // each term backwards, ascending, with its number
    // Every word of every row in place: m_places[m_placeStart[d] .. m_placeStart[d + 1]) for row d, each
    // the term number and the column (top 8 bits) and token offset (low 24 bits).
    std::vector<quint32> m_placeStart;
    std::vector<std::pair<quint32, quint32>> m_places;
    bool m_phrases = false;               // the places fit the packing above
    std::string m_names;                  // UTF-8 names, one after the other
    std::vector<quint32> m_nameStart;     // by dense number, with one more at the end
};

} // namespace kelvora::localdb
