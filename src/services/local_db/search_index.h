#pragma once

// In-memory indexes of the names in the two full-text tables, kept on the database worker so that the
// name search of every keystroke stays within a few milliseconds: a substring scan of 300,000 names in
// SQLite (LOWER(name) LIKE '%...%') costs hundreds of milliseconds, a scan of one buffer of lower-cased
// names a millisecond or two. The results are the same rows in the same order as the SQL statements they
// stand for, LIKE's wildcards % and _ in the typed text included.

#include "services/local_db/drug_lengths.h"
#include "services/local_db/sqlite_connection.h"
#include "services/local_db/token_index.h"

#include <QDate>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvora::localdb {

class NameIndex {
public:
    // Loads rowid, name (and, with expiry, expiryDate) of every row of the table, in name order (with
    // expiry: rows of one name in rowid order).
    void build(Connection& db, const char* table, bool withExpiry);
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }
    // Rebuilds when the table changed through another connection or was marked stale.
    void refresh(Connection& db, const char* table, bool withExpiry);
    // Takes db's view of the file as the one the index was made from (an index made through another
    // connection, from the same data).
    void markCurrent(Connection& db);
    // Made, and from db's view of the file as it is now.
    bool isCurrent(Connection& db) const;

    // The LIKE fallback: names containing the query, those that begin with it first, then (with expiry)
    // by expiry class, then by name. Nothing when the query cannot be answered here. With `among`, only
    // those rows (ascending rowids) are looked at: the word index's candidates, which every row whose
    // name holds the query is one of.
    std::optional<std::vector<qint64>> search(const QString& query, int limit, const QDate& today,
                                              const std::vector<qint64>* among = nullptr) const;

    // Sort key of a row by expiry (class, then date key), as the full-text step orders its rows.
    struct ExpiryKey {
        int cls = 1;
        double key = 0;
        bool operator<(const ExpiryKey& o) const { return cls != o.cls ? cls < o.cls : key < o.key; }
    };
    std::optional<ExpiryKey> expiryOf(qint64 rowid, const QDate& today) const;
    // The key of a stored expiryDate value, as the index keys its rows.
    static ExpiryKey expiryKeyOf(const QVariant& expiryDate, const QDate& today);
    // The same by a row's position in name order (orderOf); nothing for -1.
    std::optional<ExpiryKey> expiryOfEntry(int entry, const QDate& today) const;
    // The position of a row in name order (for ties).
    int orderOf(qint64 rowid) const;

private:
    ExpiryKey expiryAt(size_t entry, const QDate& today) const;
    static ExpiryKey keyOf(bool hasExpiry, const QDate& date, const QDate& today);

    bool m_valid = false;
    qint64 m_dataVersion = -1;
    std::string m_buffer;              // "\n" + lower-cased name + "\n" + ...
    std::vector<quint32> m_starts;     // where each name begins in m_buffer
    std::vector<qint64> m_rowids;
    std::vector<QDate> m_expiry;       // invalid when the row has no readable date
    std::vector<quint8> m_hasExpiry;   // 0: empty or null, 1: some text
    std::unordered_map<qint64, quint32> m_byRowid;
    std::array<quint32, 256> m_byteCount{}; // how often each byte occurs in m_buffer
    // The names by their first (lower-cased) byte: m_byFirstByte[m_firstByteStart[b] .. m_firstByteStart[b + 1])
    // in name order.
    std::array<quint32, 257> m_firstByteStart{};
    std::vector<quint32> m_byFirstByte;

    // The next occurrence of needle at or after from, searching for its rarest byte first.
    const char* find(const char* from, const char* end, const QByteArray& needle) const;
    size_t entryAt(quint32 offset) const;
    quint32 entryEnd(size_t entry) const;
    // The names that begin with needle, in name order, at most limit.
    std::vector<quint32> namesBeginningWith(const QByteArray& needle, size_t limit) const;
};

struct SearchIndexes {
    NameIndex inventory;
    NameIndex drugs;
    TokenIndex inventoryWords;
    TokenIndex drugWords;
    // The master list's row lengths saved in the file: FTS5's order of relevance while drugWords is not made.
    DrugLengths drugLengths;
    // The master list's indexes are being made aside (see DrugIndexWarmUp); FTS5 answers meanwhile.
    bool drugsWarming = false;
    // The same for the stock's indexes; its full-text step asks SQL meanwhile, in the same order.
    bool inventoryWarming = false;

    // After a write to inventory_fts through this connection.
    void invalidateInventory()
    {
        inventory.invalidate();
        inventoryWords.invalidate();
    }
    void invalidateDrugs()
    {
        drugs.invalidate();
        drugWords.invalidate();
        drugLengths.invalidate();
    }
};

} // namespace kelvora::localdb
