#pragma once

// A thin layer over one SQLite connection: prepared statements kept for reuse, values bound as
// parameters, rows read back as maps from column name to value. A connection is used by one thread
// only (the database worker's).

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvora::localdb {

using Row = QVariantMap;
using Rows = QList<Row>;

class SqliteError : public std::runtime_error {
public:
    SqliteError(const std::string& message, int code) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    // Steps once; true while a row is available.
    bool step();
    Row row() const;
    QVariant column(int index) const;
    // A text column's UTF-8 as SQLite holds it, valid until the next step; nothing for any other kind.
    std::optional<std::string_view> columnUtf8(int index) const;
    int columnCount() const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

class Connection {
public:
    // Opens (creating when missing) the file at path; throws SqliteError.
    explicit Connection(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements without parameters.
    void exec(const QString& sql);
    // Runs a statement, ignoring a failure (the upgrade steps that may meet an existing column).
    bool tryExec(const QString& sql);

    // A prepared statement, reset and cleared for reuse (kept by the connection until it closes).
    Statement prepare(const QString& sql);

    Rows query(const QString& sql, const QVariantList& params = {});
    // Runs a writing statement; gives the number of rows changed.
    int execute(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    int userVersion();
    void setUserVersion(int version);
    bool tableExists(const QString& name);

    void begin();
    void commit();
    void rollback();

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_c.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_c.commit();
        m_done = true;
    }

private:
    Connection& m_c;
    bool m_done = false;
};

// One view of the file for every statement in its scope: the first read takes the snapshot (in WAL
// mode, commits of other connections after it are not seen) and it ends at the end of the scope. For
// work that reads in several statements and must not mix two versions of a table. Not nested.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& c);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& m_c;
};

} // namespace kelvora::localdb
