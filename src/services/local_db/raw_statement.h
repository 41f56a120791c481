#pragma once

// A statement of our own, read with SQLite's C interface: for the reads of many thousands of rows
// (the in-memory indexes, the ranking of the master list), where a QVariant per value would cost more
// than the read. Throws SqliteError.

#include "services/local_db/sqlite_api.h"
#include "services/local_db/sqlite_connection.h"

#include <string>

namespace kelvora::localdb {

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

} // namespace kelvora::localdb
