/*
 * Keeps JSON documents as text rows in SQLite, in tables made on the first write; reading or
 * removing from a table that does not exist yet gives an empty result, not an error. put() and
 * remove() fetch the old document and tell the change hook only when it wants the collection,
 * while removeWhere() goes straight to SQL. SQL failures are thrown as exceptions, which is what
 * makes transaction() roll back. The nesting depth and the set of known tables are shared by the
 * methods and must stay in step with the database.
 */
#include "core/document_store.h"

#include "core/json_parse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <atomic>
#include <stdexcept>

namespace kelvora::server {

namespace {

// Qt keeps connections in a registry by name, so each store needs a name of its own; with a shared
// one, a second store would replace the first one's connection.
std::atomic<int> connectionCounter{0};

// Lower-case letters and digits stay; every other byte of the UTF-8 text becomes "_" and two hex digits.
// The escape character is escaped too, so the encoding is one-to-one.
QString encodeName(const QString& name)
{
    QString out;
    for (const char c : name.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        // Capitals are escaped because SQLite compares table names without regard to case: "a-B"
        // becomes "a_2d_42", distinct from "a-b", which becomes "a_2db".
        if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
            out.append(QChar(byte));
        else
            out.append(QStringLiteral("_%1").arg(byte, 2, 16, QChar('0')));
    }
    return out;
}

// "$.a.b" for the dotted field "a.b"; field names are letters, digits and underscores.
QString jsonPath(const QString& field)
{
    // Keeps quotes, array indexes and empty parts out of the JSON path: "address.city" passes,
    // "items[0]" and "a..b" throw.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)*$"));
    if (!valid.match(field).hasMatch())
        throw std::invalid_argument("not a document field name: " + field.toStdString());
    return QStringLiteral("$.") + field;
}

json parseDoc(const QString& text)
{
    JsonParseResult parsed = parseJson(text);
    // One unreadable row makes the whole list() that meets it throw, which is why put() checks the
    // depth before writing.
    if (!parsed.ok())
        throw std::runtime_error("stored document not readable: " + parsed.message);
    return std::move(parsed.value);
}

// The data file holds password hashes and the token key: only its owner may read it, and so SQLite's own
// files beside it (made with the data file's mode).
void restrictToOwner(const QString& path)
{
    // An empty path and names such as ":memory:" stand for databases without a file of that name,
    // so there is nothing to protect.
    if (path.isEmpty() || path.startsWith(':'))
        return;
    // Created here, before SQLite opens it, so the file has the narrow mode from the start. SQLite
    // takes an empty file as a new database, and NewOnly fails if the file has appeared in the
    // meantime.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("cannot create the data file: " + file.errorString().toStdString());
    }
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        if (QFileInfo::exists(file))
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

[[noreturn]] void fail(const QSqlQuery& query, const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + query.lastError().text().toStdString());
}

QString likePattern(const QString& text)
{
    QString escaped = text;
    // The backslash must be escaped first, or the ones added for % and _ would be doubled. "5%_"
    // ends up as "%5\%\_%", which relies on the ESCAPE clause in list().
    escaped.replace('\\', QLatin1String("\\\\")).replace('%', QLatin1String("\\%")).replace('_', QLatin1String("\\_"));
    return '%' + escaped + '%';
}

}  // namespace

DocumentStore::DocumentStore(const QString& path)
    : connectionName_(QStringLiteral("kelvora-server-store-%1").arg(connectionCounter.fetch_add(1)))
{
    // Must come before open(), which would otherwise create the file with SQLite's default mode.
    restrictToOwner(path);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(path);
    if (!db_.open())
        throw std::runtime_error("cannot open the data file: " + db_.lastError().text().toStdString());
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Waits up to five seconds for a lock held by another connection before a statement fails.
    exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS server_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
}

DocumentStore::~DocumentStore()
{
    db_.close();
    // The member handle has to be let go before removeDatabase(), since Qt expects no QSqlDatabase
    // copy to be in use by then.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString DocumentStore::tableName(const QString& scope, const QString& collection)
{
    // An encoded name has a hex digit after each underscore, so the first "__" after the prefix is
    // the separator and two pairs can't share a table. Scope "acme" with "refresh_tokens" gives
    // "docs_acme__refresh_5ftokens".
    return QStringLiteral("docs_%1__%2").arg(encodeName(scope), encodeName(collection));
}

QString DocumentStore::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void DocumentStore::exec(const QString& sql)
{
    QSqlQuery query(db_);
    if (!query.exec(sql))
        fail(query, "SQL failed");
}

// A transaction inside another is a savepoint of it: rolled back, it takes back what it did and no
// more, and the one outside goes on (the dispatcher runs every request in one).
void DocumentStore::begin()
{
    // IMMEDIATE takes the write lock at once, so a body that reads first and writes later does not
    // fail halfway on getting it. Savepoints are named after the depth once raised, so the first
    // nested one is inner2.
    if (transactionDepth_++ == 0)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        exec(QStringLiteral("SAVEPOINT inner%1").arg(transactionDepth_));
}

void DocumentStore::commit()
{
    if (transactionDepth_ == 1)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE inner%1").arg(transactionDepth_));
    // Lowered only after the SQL has worked: if COMMIT throws, transaction() calls rollback(),
    // which needs the depth unchanged to pick the right statement.
    --transactionDepth_;
}

void DocumentStore::rollback()
{
    // A table made inside what is taken back goes with it: the tables known are looked up afresh.
    knownTables_.clear();
    if (transactionDepth_ == 1)
        exec(QStringLiteral("ROLLBACK"));
    else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then takes it off
        // the stack.
        exec(QStringLiteral("ROLLBACK TO inner%1").arg(transactionDepth_));
        exec(QStringLiteral("RELEASE inner%1").arg(transactionDepth_));
    }
    --transactionDepth_;
}

bool DocumentStore::tableExists(const QString& scope, const QString& collection)
{
    const QString table = tableName(scope, collection);
    // Only tables that were found are remembered. A missing one is looked up again each time, as
    // it may be created later.
    if (knownTables_.contains(table))
        return true;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    query.addBindValue(table);
    if (!query.exec())
        fail(query, "table lookup failed");
    if (!query.next())
        return false;
    knownTables_.insert(table);
    return true;
}

QString DocumentStore::ensureTable(const QString& scope, const QString& collection)
{
    const QString table = tableName(scope, collection);
    if (!tableExists(scope, collection)) {
        // seq records the order of creation that list() sorts by. AUTOINCREMENT does not hand out
        // the numbers of deleted rows again, so a new document still sorts after the older ones.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "id TEXT NOT NULL UNIQUE, doc TEXT NOT NULL)")
                 .arg(table));
        knownTables_.insert(table);
    }
    return table;
}

std::optional<json> DocumentStore::get(const QString& scope, const QString& collection, const QString& id)
{
    if (!tableExists(scope, collection))
        return std::nullopt;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("SELECT doc FROM \"%1\" WHERE id = ?").arg(tableName(scope, collection)));
    query.addBindValue(id);
    if (!query.exec())
        fail(query, "read failed");
    if (!query.next())
        return std::nullopt;
    return parseDoc(query.value(0).toString());
}

json DocumentStore::put(const QString& scope, const QString& collection, const QString& id, json doc)
{
    if (!doc.is_object())
        throw std::invalid_argument("a document must be a JSON object");
    // The row's id wins over one inside the document, so the two can't differ.
    doc["id"] = id.toStdString();
    // Only what reads back is stored: a document nested too deeply would break every later list.
    if (jsonDepth(doc) > kMaxJsonDepth)
        throw std::invalid_argument("document not stored: nested deeper than the JSON reader takes");
    const std::string text = doc.dump();
    // Asked once, before the write, because the old document can no longer be read afterwards.
    // Unwatched collections are spared the extra read.
    const bool watched = told(scope, collection);
    std::optional<json> before;
    if (watched)
        before = get(scope, collection, id);
    const QString table = ensureTable(scope, collection);
    QSqlQuery query(db_);
    // An update keeps the row (and so its place in the order of creation).
    query.prepare(QStringLiteral("INSERT INTO \"%1\" (id, doc) VALUES (?, ?) "
                                 "ON CONFLICT(id) DO UPDATE SET doc = excluded.doc")
                      .arg(table));
    query.addBindValue(id);
    query.addBindValue(QString::fromStdString(text));
    if (!query.exec())
        fail(query, "write failed");
    // The hook runs after the write and so reads the new state. If it throws, the exception passes
    // through put(), and an enclosing transaction takes the write back; without one, the write is
    // already committed.
    if (watched)
        tell(scope, collection, id, before, doc);
    return doc;
}

void DocumentStore::tell(const QString& scope, const QString& collection, const QString& id,
                         const std::optional<json>& before, const std::optional<json>& after)
{
    // While this is set, told() answers false, so a hook that writes to the store does not call
    // itself again. It must be cleared on an exception too, or later changes would go untold.
    inHook_ = true;
    try {
        changeHook_(scope, collection, id, before, after);
    } catch (...) {
        inHook_ = false;
        throw;
    }
    inHook_ = false;
}

json DocumentStore::insert(const QString& scope, const QString& collection, json doc)
{
    // A text id that is already in use replaces that document, since put() does not refuse
    // existing ids.
    QString id = textField(doc, "id");
    if (id.isEmpty())
        id = newId();
    return put(scope, collection, id, std::move(doc));
}

bool DocumentStore::remove(const QString& scope, const QString& collection, const QString& id)
{
    if (!tableExists(scope, collection))
        return false;
    const bool watched = told(scope, collection);
    std::optional<json> before;
    if (watched)
        before = get(scope, collection, id);
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(tableName(scope, collection)));
    query.addBindValue(id);
    if (!query.exec())
        fail(query, "delete failed");
    // No affected row means the id was not there; the hook then hears nothing.
    const bool removed = query.numRowsAffected() > 0;
    if (removed && watched)
        tell(scope, collection, id, before, std::nullopt);
    return removed;
}

int DocumentStore::removeWhere(const QString& scope, const QString& collection, const QString& field,
                               const QString& value)
{
    if (!tableExists(scope, collection))
        return 0;
    QSqlQuery query(db_);
    // The extracted value is compared without a cast, so a stored number 5 does not equal the text
    // "5" here, while the equals conditions of list() do match it.
    query.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE json_extract(doc, ?) = ?").arg(tableName(scope, collection)));
    query.addBindValue(jsonPath(field));
    query.addBindValue(value);
    if (!query.exec())
        fail(query, "delete failed");
    return query.numRowsAffected();
}

ListResult DocumentStore::list(const QString& scope, const QString& collection, const ListQuery& q)
{
    ListResult result;
    if (!tableExists(scope, collection))
        return result;

    // Placeholders are positional, so each condition must add its binds in the order of its
    // question marks. The same list serves the count and the row query.
    QStringList conditions;
    QVariantList binds;
    for (const auto& [field, value] : q.equals) {
        // Booleans compare as true/false, everything else as its SQL text form.
        conditions << QStringLiteral("(CASE json_type(doc, ?) WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' "
                                     "ELSE CAST(json_extract(doc, ?) AS TEXT) END) = ?");
        binds << jsonPath(field) << jsonPath(field) << value;
    }
    // Half-open, so adjoining ranges don't overlap: from "b" to below "d" takes "b" and "cz" but
    // not "d".
    for (const ListQuery::TextRange& range : q.ranges) {
        if (!range.atLeast.isEmpty()) {
            conditions << QStringLiteral("CAST(json_extract(doc, ?) AS TEXT) >= ?");
            binds << jsonPath(range.field) << range.atLeast;
        }
        if (!range.below.isEmpty()) {
            conditions << QStringLiteral("CAST(json_extract(doc, ?) AS TEXT) < ?");
            binds << jsonPath(range.field) << range.below;
        }
    }
    if (!q.search.isEmpty() && !q.searchFields.empty()) {
        QStringList any;
        for (const QString& field : q.searchFields) {
            any << QStringLiteral("CAST(json_extract(doc, ?) AS TEXT) LIKE ? ESCAPE '\\'");
            binds << jsonPath(field) << likePattern(q.search);
        }
        // The parentheses keep the OR group together; without them, a search hit could get past
        // the equals and range conditions joined by AND.
        conditions << '(' + any.join(QLatin1String(" OR ")) + ')';
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    const QString table = tableName(scope, collection);

    QSqlQuery count(db_);
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"%2").arg(table, where));
    for (const QVariant& bind : binds)
        count.addBindValue(bind);
    if (!count.exec() || !count.next())
        fail(count, "count failed");
    result.total = count.value(0).toLongLong();

    QString order = QStringLiteral(" ORDER BY ");
    QVariantList orderBinds;
    const QString direction = q.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    if (!q.sortField.isEmpty()) {
        order += QStringLiteral("json_extract(doc, ?)") + direction + QStringLiteral(", ");
        orderBinds << jsonPath(q.sortField);
    }
    // seq breaks ties between equal sort values, which gives a fixed order, so no document shows
    // up on two pages or on none while the data stays the same. It follows the same direction, so
    // descending without a sortField lists the newest first.
    order += QStringLiteral("seq") + direction;

    QSqlQuery rows(db_);
    rows.prepare(QStringLiteral("SELECT doc FROM \"%1\"%2%3 LIMIT ? OFFSET ?").arg(table, where, order));
    // The binds follow the statement's text: conditions, then the sort path, then limit and
    // offset.
    for (const QVariant& bind : binds)
        rows.addBindValue(bind);
    for (const QVariant& bind : orderBinds)
        rows.addBindValue(bind);
    rows.addBindValue(q.limit);
    rows.addBindValue(std::max<qint64>(0, q.offset));
    if (!rows.exec())
        fail(rows, "list failed");
    while (rows.next())
        result.items.push_back(parseDoc(rows.value(0).toString()));
    return result;
}

std::optional<json> DocumentStore::findOne(const QString& scope, const QString& collection, const QString& field,
                                           const QString& value)
{
    // With no sortField set, the oldest match is the one returned when several fit.
    ListQuery q;
    q.equals.emplace_back(field, value);
    q.limit = 1;
    ListResult found = list(scope, collection, q);
    if (found.items.empty())
        return std::nullopt;
    return std::move(found.items.front());
}

QString DocumentStore::meta(const QString& key)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("SELECT value FROM server_meta WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec())
        fail(query, "meta read failed");
    // An unknown key gives a null QString, which counts as empty; TokenService relies on that to
    // notice that no secret is stored yet.
    return query.next() ? query.value(0).toString() : QString();
}

void DocumentStore::setMeta(const QString& key, const QString& value)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("INSERT INTO server_meta (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    query.addBindValue(key);
    query.addBindValue(value);
    if (!query.exec())
        fail(query, "meta write failed");
}

}  // namespace kelvora::server
