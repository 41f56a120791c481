#pragma once

// The tenant's local SQLite database: a searchable copy of the inventory and of the master drug list,
// the queues of sales and prescriptions made at the counter, and settings kept only on this machine.
//
// One file per tenant ("app_data_<tenant>.db" in the application-data folder). Every operation runs on
// the process-wide database worker (one connection per file, statements in order) and is awaited from
// the UI thread; the first operation opens the file. Operations never touch the service object after
// their wait, so a service disposed while its work runs is safe.
//
// Each area's operations have a file of their own beside this one (database_service_search.cpp,
// _inventory.cpp, _invoices.cpp, _prescriptions.cpp), each a line that hands a local_db function to the
// worker; database_service.cpp opens and closes the file.

#include "core/container/provider_container.h"
#include "core/json_readers.h"
#include "services/local_db/inventory_store.h"
#include "services/local_db/sqlite_connection.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;

namespace kelvora::localdb {
class LatestOnly;
struct CounterHits;
} // namespace kelvora::localdb

namespace kelvora {

class ApiClient;

using localdb::Row;
using localdb::Rows;

class DatabaseService {
public:
    // tenantId empty: no tenant could be read from the sign-in, and the service refuses to open any
    // file (a sale is never kept in a file shared by tenants). folder empty: the application-data folder.
    // api: the shared client, asked for a medicine's units of sale that are not known locally.
    explicit DatabaseService(QString tenantId, QString folder = {}, ApiClient* api = nullptr);
    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // Another handle on the same open file that never closes it: for work that may outlive this
    // service (a synchroniser's pass in progress).
    std::shared_ptr<DatabaseService> view() const;

    const QString& tenantId() const;
    QString filePath() const;
    bool isOpen() const;

    QCoro::Task<void> init();
    void close();

    // Search (never fails but for the opening)
    QCoro::Task<Rows> searchInventory(QString query, int limit = 20);
    QCoro::Task<Rows> searchDrugs(QString query);
    // One keystroke of a search field: the stock and (withDrugs) the master list, in one job of the
    // worker. With a lane, a search that a newer one of the same lane overtook before it started is
    // dropped and gives nothing.
    QCoro::Task<std::optional<localdb::CounterHits>> searchStockAndDrugs(QString query, bool withDrugs,
                                                                          std::shared_ptr<localdb::LatestOnly> lane = {});

    // Inventory copy and item settings
    QCoro::Task<void> syncInventory(std::vector<localdb::InventoryItem> items);
    QCoro::Task<void> upsertInventoryItem(json medicine);
    QCoro::Task<void> deleteInventoryItem(QString id);
    QCoro::Task<void> deductLocalStock(std::vector<localdb::StockDeduction> deductions);
    QCoro::Task<void> setAllowBilling(QString id, bool allow);
    QCoro::Task<Rows> rawQuery(QString sql);
    // The units-of-sale text of a medicine: the local copy's, else the server's (then kept locally);
    // nothing when neither has a usable one. Never fails.
    QCoro::Task<std::optional<QString>> getMedicineUnitOptions(QString id);
    QCoro::Task<std::optional<QString>> localMedicineUnitOptions(QString id);
    QCoro::Task<void> storeMedicineUnitOptions(QString id, QString unitOptions);
    QCoro::Task<QHash<QString, double>> getGstPercentForMedicines(QStringList ids);
    QCoro::Task<void> syncMasterDrugs(std::vector<localdb::MasterDrug> drugs);
    QCoro::Task<int> getDrugCount();
    QCoro::Task<int> getInventoryCount();

    // Invoice queue
    QCoro::Task<void> queueInvoice(QString id, QString payload, QString prescriptionLocalId);
    QCoro::Task<Rows> getPendingInvoices();
    // The queued row of a sale (all columns), whatever its status; nothing when there is none.
    QCoro::Task<std::optional<Row>> getQueuedInvoice(QString id);
    QCoro::Task<int> getPendingInvoiceCount();
    QCoro::Task<void> updateInvoiceError(QString id, QString status, QString error, int failCount);
    QCoro::Task<void> updateInvoiceStatusAndPayload(QString id, QString payload);
    QCoro::Task<json> getAllInvoices(QString search, int offset);
    QCoro::Task<void> cacheServerInvoices(json invoices);
    QCoro::Task<void> cacheServerInvoices(std::shared_ptr<const json> invoices);
    QCoro::Task<void> deleteOfflineInvoice(QString id);
    QCoro::Task<void> deleteOfflineInvoiceByNumber(QString number);
    QCoro::Task<void> resetFailedInvoices();
    QCoro::Task<void> clearSyncedInvoices();

    // Prescription queue
    QCoro::Task<void> queuePrescription(QString id, QString filePath, QString customerId);
    QCoro::Task<Rows> getPendingPrescriptions();
    QCoro::Task<std::optional<Row>> getPrescription(QString id);
    QCoro::Task<void> updatePrescriptionStatus(QString id, QString status, std::optional<QString> serverId = {},
                                               std::optional<QString> compressedFilePath = {});
    QCoro::Task<void> incrementPrescriptionFailCount(QString id, QString error);
    QCoro::Task<std::optional<Row>> getSyncedInvoiceByPrescriptionLocalId(QString prescriptionLocalId);
    QCoro::Task<Rows> getSyncedInvoicesWithPrescription(QString prescriptionLocalId);

    // The shared state of one file, used on the worker thread only (but for the flag).
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QPointer<ApiClient> m_api;
    bool m_ownsFile = true;
};

// The tenant of a sign-in, as it names the database file; empty when the token names none.
QString tenantKeyOf(const std::optional<QString>& accessToken);

// The database of the signed-in tenant. Made again only when the tenant changes (sign-in as another
// tenant, sign-out) or the server does, never for a renewed token: a silent refresh keeps the open
// file and everything waiting on it.
extern const Provider<DatabaseService> databaseServiceProvider;

} // namespace kelvora
