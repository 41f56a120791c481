/*
 * Wraps SQLite for the rest of the local database: Connection opens a file and keeps compiled
 * statements by their SQL text, Statement binds and reads one of them, and ReadTransaction holds a
 * snapshot for its lifetime. The library's functions are reached through a pointer table that the
 * Connection constructor has loaded before any other call. Statement only borrows its
 * sqlite3_stmt, which Connection finalizes, so a Statement must be gone before its Connection.
 * Errors are thrown as SqliteError, except where tryExec turns them into false.
 */
#include "services/local_db/sqlite_connection.h"

#include "core/module_loader.h"
#include "modules/sqlite/sqlite_module.h"
#include "services/local_db/sqlite_api.h"

#include <mutex>

// Defines the sqlite3_api pointer that the sqlite3_* macros call through. It is null until
// loadSqlite sets it.
SQLITE_EXTENSION_INIT1

namespace kelvora::localdb {

// A module that was not found is not looked for again: call_once has run, the pointer stays null
// and later calls return false too.
bool loadSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const auto api = moduleFunction<sqlitemodule::Api>(sqlitemodule::kModule, sqlitemodule::kApi))
            sqlite3_api = api();
    });
    return sqlite3_api != nullptr;
}

namespace {

// The connection's own message is more precise than the text for rc, but it describes the latest
// call, so fail has to come right after the one that failed.
[[noreturn]] void fail(sqlite3* db, int rc, const QString& what = {})
{
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (!what.isEmpty())
        message += " (" + what.left(120).toStdString() + ")";
    throw SqliteError(message, rc);
}

} // namespace

// The statement goes back to the cache instead of being finalized. The reset ends a read that was
// left half way, which could otherwise hold up a commit, and clearing the bindings keeps old
// values out of the next use.
Statement::~Statement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

// Indexes start at 1, as in SQLite. The chosen type matters because SQLite compares numbers and
// text differently: 5 and "5" need not be equal.
void Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes; the local array is gone before the
            // statement runs.
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Other types go in as their text form, a QDate for example as ISO text.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(m_db, rc);
}

// With fewer values than parameters the remaining ones stay NULL.
void Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, rc, QString::fromUtf8(sqlite3_sql(m_stmt)));
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

// The view points into SQLite's own memory and is good until the next step or the end of the
// Statement. A number or NULL gives nullopt instead of being converted.
std::optional<std::string_view> Statement::columnUtf8(int i) const
{
    if (sqlite3_column_type(m_stmt, i) != SQLITE_TEXT)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return std::string_view(text ? text : "", std::size_t(sqlite3_column_bytes(m_stmt, i)));
}

// Goes by the type of the stored value, which in SQLite may differ from row to row in one column.
// Text and blobs are copied, so the result outlives the next step; NULL becomes an invalid
// QVariant.
QVariant Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                   sqlite3_column_bytes(m_stmt, i)));
    default:
        return QVariant();
    }
}

Row Statement::row() const
{
    Row r;
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        r.insert(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), column(i));
    return r;
}

Connection::Connection(const QString& path)
{
    // Has to come first, since sqlite3_open_v2 is itself called through the loaded table.
    if (!loadSqlite())
        throw SqliteError("Cannot open " + path.toStdString() + ": the SQLite module could not be loaded", SQLITE_ERROR);
    const QByteArray p = path.toUtf8();
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking, so two threads must not use one
    // Connection at the same time.
    const int rc = sqlite3_open_v2(p.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still leave a handle, which holds the message and must be closed. That
    // happens here because the destructor does not run when the constructor throws.
    if (rc != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqliteError("Cannot open " + path.toStdString() + ": " + message, rc);
    }
    // A lock held by another connection is waited for up to 5 seconds before SQLITE_BUSY is
    // reported. With extended codes on, rc may carry detail in its upper bits; the low byte is the
    // basic code.
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_extended_result_codes(m_db, 1);
}

Connection::~Connection()
{
    // Statements are finalized first, because sqlite3_close_v2 keeps the database open while any
    // remain.
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

// Bypasses the cache and may run several statements separated by semicolons. When one fails, those
// before it stay done unless a transaction is rolled back.
void Connection::exec(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(message, rc);
    }
}

bool Connection::tryExec(const QString& sql)
{
    try {
        exec(sql);
        return true;
    } catch (const SqliteError&) {
        return false;
    }
}

// Entries stay until the Connection closes, so values belong in parameters: SQL text with values
// written into it would add an entry for each value. Two live Statements with the same text share
// one sqlite3_stmt, and stepping one moves the other.
Statement Connection::prepare(const QString& sql)
{
    std::string key = sql.toStdString();
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, key.c_str(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                          nullptr);
        if (rc != SQLITE_OK)
            fail(m_db, rc, sql);
        it = m_cache.emplace(std::move(key), stmt).first;
    }
    return Statement(m_db, it->second);
}

Rows Connection::query(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    Rows rows;
    while (st.step())
        rows.append(st.row());
    return rows;
}

int Connection::execute(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    while (st.step()) {
    }
    // SQLite keeps the count of the last INSERT, UPDATE or DELETE, so after another kind of
    // statement this is still the earlier number.
    return sqlite3_changes(m_db);
}

// No row and a NULL value both give an invalid QVariant.
QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.step() ? st.column(0) : QVariant();
}

int Connection::userVersion() { return scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

void Connection::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool Connection::tableExists(const QString& name)
{
    // sqlite_master also lists indexes, views and triggers, and a name among those counts too.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"), {name}).toInt() > 0;
}

// IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not at
// the first write inside the transaction.
void Connection::begin() { exec(QStringLiteral("BEGIN IMMEDIATE")); }

ReadTransaction::ReadTransaction(Connection& c) : m_c(c)
{
    m_c.exec(QStringLiteral("BEGIN DEFERRED"));
    try {
        // The snapshot is taken now, not at whichever statement happens to read first.
        m_c.scalar(QStringLiteral("PRAGMA data_version"));
    } catch (...) {
        // The destructor does not run after a throwing constructor, so the open transaction has to
        // be ended here.
        m_c.tryExec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

ReadTransaction::~ReadTransaction()
{
    // A read changes nothing: when the end is refused (a statement still running), the rollback ends it.
    if (!m_c.tryExec(QStringLiteral("COMMIT")))
        m_c.tryExec(QStringLiteral("ROLLBACK"));
}
// A refused COMMIT throws and can leave the transaction open, for the caller to retry or roll
// back.
void Connection::commit() { exec(QStringLiteral("COMMIT")); }
void Connection::rollback() { exec(QStringLiteral("ROLLBACK")); }

} // namespace kelvora::localdb
