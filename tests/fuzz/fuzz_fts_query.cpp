// Any typed text as a search of the local stock: the full-text expression made of it is valid for a real
// FTS5 table with the store's own options, and finds a row holding the words typed.

#include "fuzz_check.h"

#include "services/local_db/local_search.h"

#include <sqlite3.h>

#include <string>

using namespace kelvora;

namespace {

sqlite3* database()
{
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        FUZZ_CHECK(sqlite3_open(":memory:", &d) == SQLITE_OK);
        FUZZ_CHECK(sqlite3_exec(d, "CREATE VIRTUAL TABLE stock USING fts5(name, prefix='1 2 3', tokenize=\"unicode61\")",
                                nullptr, nullptr, nullptr) == SQLITE_OK);
        return d;
    }();
    return db;
}

bool hasAsciiLetterOrDigit(const QString& word)
{
    for (const QChar c : word)
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString expression = localdb::ftsExpression(typed);
    if (expression.isEmpty())
        return 0;
    const QStringList words = localdb::ftsWords(typed);
    FUZZ_CHECK(!words.isEmpty());

    sqlite3* db = database();
    sqlite3_exec(db, "DELETE FROM stock", nullptr, nullptr, nullptr);
    const std::string row = words.join(u' ').toStdString();
    sqlite3_stmt* insert = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, "INSERT INTO stock(rowid, name) VALUES (1, ?1)", -1, &insert, nullptr) == SQLITE_OK);
    sqlite3_bind_text(insert, 1, row.data(), int(row.size()), SQLITE_TRANSIENT);
    FUZZ_CHECK(sqlite3_step(insert) == SQLITE_DONE);
    sqlite3_finalize(insert);

    const std::string match = expression.toStdString();
    sqlite3_stmt* query = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, "SELECT rowid FROM stock WHERE stock MATCH ?1", -1, &query, nullptr) == SQLITE_OK);
    sqlite3_bind_text(query, 1, match.data(), int(match.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(query);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        std::fprintf(stderr, "MATCH %s: %s\n", match.c_str(), sqlite3_errmsg(db));
    FUZZ_CHECK(rc == SQLITE_ROW || rc == SQLITE_DONE);
    sqlite3_finalize(query);

    // A word with a letter or digit in it is at least one token; typed in full it finds its own row.
    bool everyWordIsAToken = true;
    for (const QString& w : words)
        everyWordIsAToken = everyWordIsAToken && hasAsciiLetterOrDigit(w);
    if (everyWordIsAToken) {
        if (rc != SQLITE_ROW)
            std::fprintf(stderr, "MATCH %s found nothing in: %s\n", match.c_str(), row.c_str());
        FUZZ_CHECK(rc == SQLITE_ROW);
    }
    return 0;
}
