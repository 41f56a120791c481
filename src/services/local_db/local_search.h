#pragma once

#include "services/local_db/search_index.h"
#include "services/local_db/sqlite_connection.h"

#include <QString>

namespace kelvora::localdb {

// The FTS5 expression of a typed query: the characters " * ( ) - + ^ removed, the words split at
// blanks, each word quoted as a string and made a prefix ("para"* AND "500"*). Quoting keeps words such
// as OR, NEAR or AND, and any other punctuation, from being read as query syntax. Empty when no word is
// left.
QString ftsExpression(const QString& query);
// The words of a typed query, with the removed characters gone.
QStringList ftsWords(const QString& query);

// The tenant's own stock: full-text prefix match ordered by expiry, else a LIKE search on the name.
Rows searchInventory(Connection& db, SearchIndexes& indexes, const QString& query, int limit);

// The master drug list: full-text prefix match, best first, else a LIKE search on the name. At most 20.
Rows searchDrugs(Connection& db, SearchIndexes& indexes, const QString& query);

} // namespace kelvora::localdb
