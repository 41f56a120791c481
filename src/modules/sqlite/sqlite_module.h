#pragma once

// The SQLite module (libsqlite3): what it exports, for services/local_db. The local database calls
// SQLite through the library's own table of its functions (sqlite3ext.h), which the module fills.

#include <sqlite3ext.h>

namespace kelvora::sqlitemodule {

inline constexpr char kModule[] = "kelvora_sqlite";

// The table of the SQLite functions, filled with those the local database calls; the others are null.
inline constexpr char kApi[] = "kelvoraSqliteApi";
using Api = const sqlite3_api_routines* (*)();

} // namespace kelvora::sqlitemodule
