#include "services/local_db/schema.h"

#include "services/local_db/drug_lengths.h"
#include "services/local_db/sqlite_connection.h"

namespace kelvora::localdb {

namespace {

// Both full-text tables keep prefix indexes of one to three characters: the first keystrokes of a
// search then read one list instead of merging every word that begins with the letters.
const QString kMasterDrugsFts = QStringLiteral(
    "CREATE VIRTUAL TABLE master_drugs_fts USING fts5("
    "id UNINDEXED, name, genericName, manufacturer, mrp UNINDEXED, prefix='1 2 3', tokenize=\"unicode61\")");

const QString kInventoryFts = QStringLiteral(
    "CREATE VIRTUAL TABLE inventory_fts USING fts5("
    "id UNINDEXED, name, manufacturer, batchNumber UNINDEXED, expiryDate UNINDEXED, sellingPrice UNINDEXED, "
    "purchasePrice UNINDEXED, mrp UNINDEXED, stockQuantity UNINDEXED, gstPercent UNINDEXED, hsnCode UNINDEXED, "
    "schedule UNINDEXED, rackNumber UNINDEXED, rackRow UNINDEXED, rackColumn UNINDEXED, prefix='1 2 3', "
    "tokenize=\"unicode61\")");

const QString kInventoryDetails = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS inventory_details ("
    "id TEXT PRIMARY KEY, unit TEXT, unitOptions TEXT, packSize TEXT, supplierName TEXT)");

const QString kOfflinePrescriptions = QStringLiteral(
    "CREATE TABLE offline_prescriptions ("
    "id TEXT PRIMARY KEY, filePath TEXT NOT NULL, compressedFilePath TEXT, customerId TEXT, "
    "status TEXT DEFAULT 'pending', serverId TEXT, failCount INTEGER DEFAULT 0, lastError TEXT, "
    "createdAt TEXT NOT NULL, lastAttemptAt TEXT)");

const QString kOfflineInvoices = QStringLiteral(
    "CREATE TABLE offline_invoices ("
    "id TEXT PRIMARY KEY, payload TEXT NOT NULL, prescriptionLocalId TEXT, status TEXT DEFAULT 'pending', "
    "failCount INTEGER DEFAULT 0, lastError TEXT)");

const QString kLocalSettings = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS inventory_local_settings (id TEXT PRIMARY KEY, allowBilling INTEGER DEFAULT 0)");

// The invoice list reads its pages newest first by the time each sale carries in its payload; kept in an
// index of its own (made for the rows already stored when a file first gets it), a page is read in that
// order instead of every payload being decoded and sorted. The expression is the list's ORDER BY, word
// for word (invoice_queue.cpp), or SQLite does not use the index.
const QString kInvoicesByTime = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS offline_invoices_by_time ON offline_invoices("
    "(CASE WHEN json_valid(payload) THEN json_extract(payload, '$.createdAt') END) DESC, id DESC)");

// The length in words of each row of the master list, saved with it (drug_lengths.h): one row.
const QString kDrugLengths = QStringLiteral(
    "CREATE TABLE master_drug_lengths (look BLOB NOT NULL, firstRowid INTEGER NOT NULL, lengths BLOB NOT NULL)");

// The answers of the first searches, kept with the lengths (drug_lengths.h).
const QString kDrugFirstHits = QStringLiteral(
    "CREATE TABLE master_drug_first_hits (word TEXT PRIMARY KEY, rowids BLOB NOT NULL) WITHOUT ROWID");

// A file made before the lengths (or the answers kept with them) were saved gets them now, for the list
// it holds.
void addDrugLengths(Connection& db)
{
    if (db.tableExists(QStringLiteral("master_drug_first_hits")))
        return;
    if ((db.tableExists(QStringLiteral("master_drug_lengths")) || db.tryExec(kDrugLengths)) && db.tryExec(kDrugFirstHits))
        storeDrugLengths(db);
}

void createIfMissing(Connection& db, const QString& table, const QString& sql)
{
    if (!db.tableExists(table))
        db.exec(sql);
}

} // namespace

void createTables(Connection& db)
{
    createIfMissing(db, QStringLiteral("master_drugs_fts"), kMasterDrugsFts);
    createIfMissing(db, QStringLiteral("inventory_fts"), kInventoryFts);
    db.exec(kInventoryDetails);
    createIfMissing(db, QStringLiteral("offline_prescriptions"), kOfflinePrescriptions);
    createIfMissing(db, QStringLiteral("offline_invoices"), kOfflineInvoices);
    db.exec(kLocalSettings);
}

void upgradeFrom(Connection& db, int v)
{
    if (v < 2) {
        for (const char* table : {"master_drugs_fts", "inventory_fts", "offline_prescriptions", "offline_invoices"})
            db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        createTables(db);
    }
    if (v == 2) {
        for (const char* column : {"compressedFilePath TEXT", "failCount INTEGER DEFAULT 0", "lastError TEXT",
                                   "createdAt TEXT", "lastAttemptAt TEXT"})
            db.tryExec(QStringLiteral("ALTER TABLE offline_prescriptions ADD COLUMN %1").arg(QLatin1String(column)));
    }
    if (v < 4) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS inventory_fts"));
        db.exec(kInventoryFts);
    }
    if (v < 5)
        db.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS inventory_details (id TEXT PRIMARY KEY, unit TEXT, unitOptions TEXT)"));
    if (v < 6)
        db.tryExec(QStringLiteral("ALTER TABLE inventory_details ADD COLUMN packSize TEXT"));
    if (v < 7)
        db.tryExec(kLocalSettings);
    if (v < 8)
        db.tryExec(QStringLiteral("ALTER TABLE inventory_details ADD COLUMN supplierName TEXT"));
    if (v < 9) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS inventory_fts"));
        db.exec(kInventoryFts);
        db.exec(QStringLiteral("DROP TABLE IF EXISTS master_drugs_fts"));
        db.exec(kMasterDrugsFts);
    }
    if (v < 10) {
        db.tryExec(QStringLiteral("ALTER TABLE offline_invoices ADD COLUMN failCount INTEGER DEFAULT 0"));
        db.tryExec(QStringLiteral("ALTER TABLE offline_invoices ADD COLUMN lastError TEXT"));
    }
}

void prepareSchema(Connection& db)
{
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // A committed sale must survive a power cut.
    db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    const int version = db.userVersion();
    if (version > kSchemaVersion)
        return; // a newer program wrote it; use it as it is
    if (version < kSchemaVersion) {
        Transaction tx(db);
        if (version == 0)
            createTables(db);
        else
            upgradeFrom(db, version);
        db.setUserVersion(kSchemaVersion);
        db.exec(kInvoicesByTime);
        tx.commit();
        addDrugLengths(db);
        return;
    }
    // A file of this version made before the list's index existed gets it now, filled for its rows.
    if (!db.tableExists(QStringLiteral("offline_invoices_by_time")))
        db.exec(kInvoicesByTime);
    addDrugLengths(db);
}

} // namespace kelvora::localdb
