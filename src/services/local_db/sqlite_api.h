#pragma once

// SQLite for the local database. The library is a module (libkelvora_sqlite.so beside the executable,
// modules/sqlite) loaded when the first database is opened, so that starting the client does not load
// it: every sqlite3_* call here goes through the library's table of its functions (sqlite3ext.h), which
// the module hands over. A Connection loads it before its first call; everything else runs on a
// connection, so after that. The table holds only the functions called here: calling another one means
// adding it to modules/sqlite/sqlite_module.cpp (the entry is null until then).

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3

namespace kelvora::localdb {

// Loads the module once; false when it cannot be found (the reason is logged). Thread-safe.
bool loadSqlite();

} // namespace kelvora::localdb
