/*
 * Keeps the local SQLite copy of the inventory and of the master drug list. Items arrive as JSON
 * or as a QVariantMap, become structs of QVariants with nothing checked or filled in, and get
 * their defaults only when insertItem binds them. An item is spread over two tables joined by id,
 * inventory_fts and inventory_details, so storing or removing one touches both within one
 * transaction. Errors are treated unevenly: some functions log and return, others let the
 * exception reach the caller.
 */
#include "services/local_db/inventory_store.h"

#include "services/local_db/drug_lengths.h"

#include <QDebug>

namespace kelvora::localdb {

namespace {

// A null counts as not given here, so a JSON null gets the same default as a missing key wherever
// orEmpty, orZero or firstGiven is used.
bool given(const QVariant& v) { return v.isValid() && !v.isNull(); }

QVariant orEmpty(const QVariant& v) { return given(v) ? v : QVariant(QString()); }
QVariant orZero(const QVariant& v) { return given(v) ? v : QVariant(0.0); }
// Unchanged, null when missing.
QVariant orNull(const QVariant& v) { return v.isValid() ? v : QVariant(); }

// Returns the first given value in list order. Zero is a given value and ends the search: a
// sellingPrice of 0 is stored as 0 even when price holds 12.5.
QVariant firstGiven(std::initializer_list<const QVariant*> values, const QVariant& fallback)
{
    for (const QVariant* v : values)
        if (given(*v))
            return *v;
    return fallback;
}

// The placeholders are positional: this column order and the order of values in insertItem must
// change together. An item's price has no column of its own and serves only as a fallback for
// sellingPrice.
const QString kInsertFts = QStringLiteral(
    "INSERT INTO inventory_fts (id, name, manufacturer, batchNumber, expiryDate, sellingPrice, purchasePrice, mrp, "
    "stockQuantity, gstPercent, hsnCode, schedule, rackNumber, rackRow, rackColumn) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

const QString kInsertDetails = QStringLiteral(
    "INSERT OR REPLACE INTO inventory_details (id, unit, unitOptions, packSize, supplierName) VALUES (?, ?, ?, ?, ?)");

// Writes both rows of an item and opens no transaction itself; the caller holds one, so that a
// failure on the second row does not leave the first behind. The inventory_fts row is a plain
// INSERT, which is why callers delete the old one first, while the details row replaces its
// predecessor.
void insertItem(Connection& db, const InventoryItem& it)
{
    {
        Statement st = db.prepare(kInsertFts);
        // With sellingPrice missing, price 12.5 and mrpPrice 15, the row gets sellingPrice 12.5
        // and mrp 15. With only sellingPrice 12.5 given, mrp becomes 12.5 too.
        st.bindAll({orNull(it.id), orNull(it.name), orEmpty(it.manufacturer), orEmpty(it.batchNumber),
                    orEmpty(it.expiryDate), firstGiven({&it.sellingPrice, &it.price, &it.mrpPrice}, 0.0),
                    orZero(it.purchasePrice), firstGiven({&it.mrpPrice, &it.sellingPrice}, 0.0),
                    given(it.stockQuantity) ? it.stockQuantity : QVariant(0), orZero(it.gstPercent),
                    orEmpty(it.hsnCode), orEmpty(it.schedule), orEmpty(it.rackNumber), orEmpty(it.rackRow),
                    orEmpty(it.rackColumn)});
        st.step();
    }
    Statement st = db.prepare(kInsertDetails);
    st.bindAll({orNull(it.id), orNull(it.unit), orNull(it.unitOptions), orNull(it.packSize), orNull(it.supplierName)});
    st.step();
}

} // namespace

InventoryItem InventoryItem::fromJson(const json& o)
{
    InventoryItem it;
    it.id = readVariant(o, "id");
    it.name = readVariant(o, "name");
    it.manufacturer = readVariant(o, "manufacturer");
    it.batchNumber = readVariant(o, "batchNumber");
    it.expiryDate = readVariant(o, "expiryDate");
    it.sellingPrice = readVariant(o, "sellingPrice");
    it.price = readVariant(o, "price");
    it.mrpPrice = readVariant(o, "mrpPrice");
    it.purchasePrice = readVariant(o, "purchasePrice");
    it.stockQuantity = readVariant(o, "stockQuantity");
    it.gstPercent = readVariant(o, "gstPercent");
    it.hsnCode = readVariant(o, "hsnCode");
    it.schedule = readVariant(o, "schedule");
    it.rackNumber = readVariant(o, "rackNumber");
    it.rackRow = readVariant(o, "rackRow");
    it.rackColumn = readVariant(o, "rackColumn");
    it.unit = readVariant(o, "unit");
    it.unitOptions = readVariant(o, "unitOptions");
    it.packSize = readVariant(o, "packSize");
    it.supplierName = readVariant(o, "supplierName");
    return it;
}

InventoryItem InventoryItem::fromMap(const QVariantMap& m)
{
    InventoryItem it;
    // QVariantMap::value gives an invalid QVariant for an absent key, which is just how
    // InventoryItem marks a value that was not given.
    auto get = [&m](const char* key) { return m.value(QLatin1String(key)); };
    it.id = get("id");
    it.name = get("name");
    it.manufacturer = get("manufacturer");
    it.batchNumber = get("batchNumber");
    it.expiryDate = get("expiryDate");
    it.sellingPrice = get("sellingPrice");
    it.price = get("price");
    it.mrpPrice = get("mrpPrice");
    it.purchasePrice = get("purchasePrice");
    it.stockQuantity = get("stockQuantity");
    it.gstPercent = get("gstPercent");
    it.hsnCode = get("hsnCode");
    it.schedule = get("schedule");
    it.rackNumber = get("rackNumber");
    it.rackRow = get("rackRow");
    it.rackColumn = get("rackColumn");
    it.unit = get("unit");
    it.unitOptions = get("unitOptions");
    it.packSize = get("packSize");
    it.supplierName = get("supplierName");
    return it;
}

MasterDrug MasterDrug::fromJson(const json& o)
{
    MasterDrug d;
    d.id = readVariant(o, "id");
    d.name = readVariant(o, "name");
    d.genericName = readVariant(o, "genericName");
    d.manufacturer = readVariant(o, "manufacturer");
    d.mrp = readVariant(o, "mrp");
    return d;
}

void replaceInventory(Connection& db, const std::vector<InventoryItem>& items)
{
    try {
        // Declared inside the try, so that on an exception it is destroyed, uncommitted, before
        // the catch block reports the inventory as unchanged.
        Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM inventory_fts"));
        db.execute(QStringLiteral("DELETE FROM inventory_details"));
        for (const InventoryItem& it : items)
            insertItem(db, it);
        tx.commit();
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("SYNC DB ERROR: ") + QString::fromUtf8(e.what())
                                 + QStringLiteral(" (local inventory left as it was)");
        throw;
    }
    qInfo().noquote() << QStringLiteral("SYNC DB SUCCESS: Inserted %1 items into inventory_fts.").arg(items.size());
}

void upsertInventoryItem(Connection& db, const InventoryItem& item)
{
    // A failure is logged and not rethrown, so a normal return does not prove that the item was
    // stored.
    try {
        Transaction tx(db);
        // Only inventory_fts needs this delete; the insert into inventory_details replaces by id.
        db.execute(QStringLiteral("DELETE FROM inventory_fts WHERE id = ?"), {orNull(item.id)});
        insertItem(db, item);
        tx.commit();
        qInfo().noquote() << QStringLiteral("UPSERT DB SUCCESS: Updated item %1 in inventory_fts.")
                                 .arg(item.name.toString());
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("UPSERT DB ERROR: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
    }
}

void deleteInventoryItem(Connection& db, const QString& id)
{
    try {
        Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM inventory_fts WHERE id = ?"), {id});
        db.execute(QStringLiteral("DELETE FROM inventory_details WHERE id = ?"), {id});
        tx.commit();
        qInfo().noquote() << QStringLiteral("DELETE DB SUCCESS: Removed item %1 from local inventory.").arg(id);
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("DELETE DB ERROR: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
    }
}

void deductLocalStock(Connection& db, const std::vector<StockDeduction>& deductions)
{
    // No transaction spans the loop: deductions already made stay when a later one fails. An item
    // listed twice is lowered twice, the second pass reading what the first wrote.
    for (const StockDeduction& d : deductions) {
        try {
            const Rows rows = db.query(
                QStringLiteral("SELECT rowid AS rid, stockQuantity FROM inventory_fts WHERE id = ? LIMIT 1"),
                {d.medicineId});
            if (rows.isEmpty())
                continue;
            const QVariant stored = rows.first().value(QStringLiteral("stockQuantity"));
            bool ok = false;
            // The stock is read through its text, so a number stored as text works as well. NULL
            // or text that is no number leaves ok false and counts as 0.
            double old = stored.isNull() ? 0.0 : stored.toString().trimmed().toDouble(&ok);
            if (!ok)
                old = 0.0;
            // Stock never goes below zero through a deduction larger than it: 12 less 5 gives 7,
            // but 3 less 5 gives 0, not -2.
            const double next = std::max(0.0, old - d.quantityToDeduct);
            // Updating by the rowid just read changes that one row, even if several rows share the
            // id.
            db.execute(QStringLiteral("UPDATE inventory_fts SET stockQuantity = ? WHERE rowid = ?"),
                       {next, rows.first().value(QStringLiteral("rid"))});
        } catch (const std::exception& e) {
            qInfo().noquote() << QStringLiteral("DEDUCT STOCK ERROR for %1: %2")
                                     .arg(d.medicineId, QString::fromUtf8(e.what()));
        }
    }
}

// The flag has its own table, which replacing, upserting or deleting inventory here does not write
// to, so it outlasts them.
void setAllowBilling(Connection& db, const QString& id, bool allow)
{
    db.execute(QStringLiteral("INSERT OR REPLACE INTO inventory_local_settings (id, allowBilling) VALUES (?, ?)"),
               {id, allow ? 1 : 0});
}

std::optional<QString> localUnitOptions(Connection& db, const QString& id)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT unitOptions FROM inventory_details WHERE id = ?"), {id});
    if (v.isNull())
        return std::nullopt;
    const QString text = v.toString();
    // The comparison is exact: the text null counts as none, while NULL in capitals would be
    // returned as it is.
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

void storeUnitOptions(Connection& db, const QString& id, const QString& unitOptions)
{
    // Only an item that already has a details row keeps the text; another one asks the server again.
    db.execute(QStringLiteral("UPDATE inventory_details SET unitOptions = ? WHERE id = ?"), {unitOptions, id});
}

// An id without a row is left out of the result, which lets the caller tell it from a rate of 0.
// An error ends the loop, and the rates found up to then are returned.
QHash<QString, double> gstPercentForMedicines(Connection& db, const QStringList& ids)
{
    QHash<QString, double> result;
    try {
        for (const QString& id : ids) {
            const Rows rows = db.query(QStringLiteral("SELECT gstPercent FROM inventory_fts WHERE id = ? LIMIT 1"), {id});
            if (!rows.isEmpty())
                result.insert(id, rows.first().value(QStringLiteral("gstPercent")).toDouble());
        }
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("GST LOOKUP ERROR: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
    }
    return result;
}

// Nothing is caught here, so an error reaches the caller.
void replaceMasterDrugs(Connection& db, const std::vector<MasterDrug>& drugs)
{
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM master_drugs_fts"));
    for (const MasterDrug& d : drugs) {
        Statement st = db.prepare(QStringLiteral(
            "INSERT INTO master_drugs_fts (id, name, genericName, manufacturer, mrp) VALUES (?, ?, ?, ?, ?)"));
        st.bindAll({orNull(d.id), orNull(d.name), orEmpty(d.genericName), orEmpty(d.manufacturer), orZero(d.mrp)});
        st.step();
    }
    tx.commit();
    // Run before the commit, this would record the list's look too early, and the saved lengths
    // would not fit the list afterwards. The new list is already committed by now, so an error
    // from here does not undo it.
    storeDrugLengths(db);
}

int drugCount(Connection& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) as cnt FROM master_drugs_fts")).toInt();
}

int inventoryCount(Connection& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) as cnt FROM inventory_fts")).toInt();
}

} // namespace kelvora::localdb
