#pragma once

#include "core/json_readers.h"
#include "services/local_db/sqlite_connection.h"

#include <QHash>

#include <vector>

namespace kelvora::localdb {

// One inventory item (one batch) as the local copy stores it. A value that was not given is an invalid
// QVariant; null stays null.
struct InventoryItem {
    QVariant id, name, manufacturer, batchNumber, expiryDate, sellingPrice, price, mrpPrice, purchasePrice,
        stockQuantity, gstPercent, hsnCode, schedule, rackNumber, rackRow, rackColumn, unit, unitOptions,
        packSize, supplierName;

    static InventoryItem fromJson(const json& object);
    static InventoryItem fromMap(const QVariantMap& map);
};

struct MasterDrug {
    QVariant id, name, genericName, manufacturer, mrp;
    static MasterDrug fromJson(const json& object);
};

struct StockDeduction {
    QString medicineId;
    double quantityToDeduct = 0;
};

// The whole local inventory replaced in one transaction: on any error nothing changes and the error is
// thrown.
void replaceInventory(Connection& db, const std::vector<InventoryItem>& items);

void upsertInventoryItem(Connection& db, const InventoryItem& item);
void deleteInventoryItem(Connection& db, const QString& id);
// Lowers the stock of each item in turn; an item that fails is reported and passed over.
void deductLocalStock(Connection& db, const std::vector<StockDeduction>& deductions);
void setAllowBilling(Connection& db, const QString& id, bool allow);

// The item's stored units-of-sale text, or nothing when there is no usable one.
std::optional<QString> localUnitOptions(Connection& db, const QString& id);
// Stores a units-of-sale text on the item's existing details row (an item without one gets none).
void storeUnitOptions(Connection& db, const QString& id, const QString& unitOptions);

QHash<QString, double> gstPercentForMedicines(Connection& db, const QStringList& ids);

void replaceMasterDrugs(Connection& db, const std::vector<MasterDrug>& drugs);
int drugCount(Connection& db);
int inventoryCount(Connection& db);

} // namespace kelvora::localdb
