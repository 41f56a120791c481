#pragma once

#include "services/local_db/search_index.h"
#include "services/local_db/sqlite_connection.h"

#include <QString>

namespace kelvora::localdb {

// The FTS5 expression of a typed query: the words split at blanks, each quoted as a string and made a
// prefix ("para"* AND "500"*). The characters " * ( ) - + ^ are taken out first, so "para-500" is the
// word para500, which finds nothing here and leaves "Para-500" to the name search. Inside a word the
// tokenizer splits where the index split the names (at a full stop, an apostrophe), so "0.1" is a
// phrase. Quoting keeps words such as OR, NEAR or AND, and any punctuation, from being read as query
// syntax. Empty when no word is left.
QString ftsExpression(const QString& query);
// The words of a typed query: control characters and the seven characters above gone. A word of
// symbols alone stays: it begins no token, so the full-text step finds nothing for the query.
QStringList ftsWords(const QString& query);
// The text without its control characters (NUL and the like; tabs and line breaks stay blanks): they
// cannot be part of a stored name, and a NUL would end the full-text query in the middle of a string.
QString withoutControls(const QString& query);

// The tenant's own stock: full-text prefix match ordered by expiry, else a LIKE search on the name.
Rows searchInventory(Connection& db, SearchIndexes& indexes, const QString& query, int limit);

// The master drug list: full-text prefix match, best first, else a LIKE search on the name. At most 20.
Rows searchDrugs(Connection& db, SearchIndexes& indexes, const QString& query);

// What one keystroke of the counter's medicine search finds: the stock (at most 20 rows) and, when
// asked, the master list.
struct CounterHits {
    Rows inventory;
    Rows drugs;
};
CounterHits searchCounter(Connection& db, SearchIndexes& indexes, const QString& query, bool withDrugs);

} // namespace kelvora::localdb
