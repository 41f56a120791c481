#pragma once

namespace kelvora::localdb {

class Connection;

inline constexpr int kSchemaVersion = 11;

// Creates the six tables of a new file.
void createTables(Connection& db);

// Brings a file of an older version up to date, step by step.
void upgradeFrom(Connection& db, int oldVersion);

// Opens the schema of a freshly opened connection: WAL, full sync, creation or upgrade in one
// transaction. A failure is thrown and leaves the file as it was.
void prepareSchema(Connection& db);

} // namespace kelvora::localdb
