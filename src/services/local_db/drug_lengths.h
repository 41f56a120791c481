#pragma once

// The length in words of every row of the master list, saved in the file beside it, so that the first
// search of a file (before its in-memory indexes are made, 700 ms over 300,000 drugs) gets FTS5's
// order of relevance without FTS5 reading each matching row's length from its own table: ranking the
// 20,000 drugs a short word finds costs FTS5 20 ms that way, this a few.
//
// The lengths are those FTS5 itself keeps (its docsize table), saved with what the list's full-text
// table looked like then; they are used only while it looks the same, else FTS5 ranks alone.

#include "services/local_db/sqlite_connection.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace kelvora::localdb {

// FTS5's structure record of the master list (changed by every write to its index: the list's
// columns are all indexed but for id and mrp) and its last rowid.
QByteArray drugListLook(Connection& db);

// The first search of a file is most often one to three characters, which begin the most rows
// (20,000 of the bench's 300,000 drugs for "par"): ranking them all takes FTS5 milliseconds, at
// every opening of the file. So the answers of the words of up to kFirstHitsLongest letters or
// digits that begin at least kFirstHitsFrom rows are worked out once, as the list's lengths are
// saved, and kept beside them for the same list: the first kFirstHitsRows rows of each, in FTS5's
// order of relevance.
inline constexpr int kFirstHitsLongest = 3;
inline constexpr qint64 kFirstHitsFrom = 1000;
inline constexpr size_t kFirstHitsRows = 20;

// Saves the lengths of the master list's rows as it is now (in a transaction of its own, after the
// list's own transaction has been committed: FTS5 writes its structure at the commit), and the kept
// answers of the words that begin at least `firstHitsFrom` rows. A list whose lengths cannot be saved
// (rowids too scattered, a row of more than 65,535 words) saves neither.
void storeDrugLengths(Connection& db, qint64 firstHitsFrom = kFirstHitsFrom);

// The kept answer of a word typed alone (its rows' rowids, best first), when one was kept for the
// list as it is now; nothing otherwise (another word, another list, a file that keeps none).
std::optional<std::vector<qint64>> firstHits(Connection& db, const QString& word);

class DrugLengths {
public:
    // Reads the saved lengths when they were made from the list as it is now; false when there are
    // none that fit (a file saved before they existed, or the list written since).
    bool refresh(Connection& db) noexcept;
    void invalidate() { m_checked = false; }

    // The first `count` rows of `MATCH expression ORDER BY rank`, as FTS5 gives them (bm25; equal ranks
    // in rowid order), the lengths taken from here. Throws SqliteError as FTS5 does for the expression.
    std::vector<qint64> bestByRank(Connection& db, const QString& expression, size_t count) const;

    // A row's length in words; -1 for a row not known here.
    int lengthOf(qint64 rowid) const
    {
        const qint64 at = rowid - m_first;
        return at >= 0 && at < qint64(m_lengths.size()) && m_lengths[size_t(at)] != kNoRow ? m_lengths[size_t(at)] : -1;
    }

private:
    static constexpr quint16 kNoRow = 0xFFFF;

    bool m_checked = false;
    bool m_valid = false;
    qint64 m_dataVersion = -1;
    QByteArray m_look;
    qint64 m_first = 0;
    std::vector<quint16> m_lengths; // by rowid - m_first; kNoRow where no row is
};

} // namespace kelvora::localdb
