#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/medicine_list_item_dto.h"
#include "models/supplier.h"
#include "services/api_client.h"
#include "services/local_db/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

namespace kelvora {

class DatabaseService;

// One page of the medicine list: the items as the server sent them (read into records off the UI thread
// by whoever takes a large page), and the number that match.
struct PaginatedMedicinesDto {
    json items = json::array();
    qint64 total = 0;
    // Takes the items out of `body` (moved in, they are not copied: a page of "All" is thousands).
    static PaginatedMedicinesDto fromJson(json body);
};

struct DashboardStatsDto {
    qint64 totalMedicines = 0, lowStockCount = 0, zeroStockCount = 0, expiringSoonCount = 0, expiredCount = 0,
           generalScheduleCount = 0, scheduleHCount = 0, scheduleH1Count = 0, scheduleXCount = 0;
    static DashboardStatsDto fromJson(const json& body);
};

struct MedicineFilters {
    QString search;
    QString schedule;
    bool lowStockOnly = false, zeroStockOnly = false, expiringOnly = false, expiredOnly = false,
         nonExpiredOnly = false, activeOnly = false;
    std::optional<QDateTime> hideZeroAndExpiredBefore;
};

// The client of the server's medicines, stock adjustments, quick master data and master drug export.
// Deletes are written through to the local inventory copy; the list read lays this machine's
// allow-billing setting over the server's rows.
class InventoryService {
public:
    // database: the tenant database of the moment (it may be made anew while the service lives).
    InventoryService(ApiClient& api, std::function<DatabaseService*()> database)
        : m_api(api), m_database(std::move(database))
    {
    }

    QCoro::Task<Result<PaginatedMedicinesDto>> getMedicines(int page, int pageSize, MedicineFilters filters = {});
    QCoro::Task<Result<DashboardStatsDto>> getDashboardStats(std::optional<QDateTime> hideZeroAndExpiredBefore = {});
    // The medicine's record; a reply that is no medicine (MedicineListItemDto::fromJson) is a failure.
    QCoro::Task<Result<MedicineListItemDto>> getMedicineById(QString id);
    // The medicine's record as the server sent it (an object), for readers that take only the members
    // it holds and keep their own values for the ones it leaves out.
    QCoro::Task<Result<json>> getMedicineRecord(QString id);
    // The server's reply as it came ({} when it sent none: an update may answer 204).
    QCoro::Task<Result<json>> createMedicine(json body);
    QCoro::Task<Result<json>> updateMedicine(QString id, json body);
    QCoro::Task<Result<json>> patchMedicine(QString id, json body);
    QCoro::Task<Result<bool>> deleteMedicine(QString id);
    QCoro::Task<Result<bool>> bulkDeleteMedicines(QStringList ids);
    QCoro::Task<Result<json>> getAdjustments(int page);
    QCoro::Task<Result<json>> addAdjustment(json body);
    // The quick master data as records; an element or reply that is no such record is a failure naming
    // what could not be read.
    QCoro::Task<Result<std::vector<Supplier>>> getSuppliers();
    QCoro::Task<Result<std::vector<ManufacturerItem>>> getManufacturers();
    QCoro::Task<Result<std::vector<CategoryItem>>> getCategories();
    QCoro::Task<Result<Supplier>> addSupplier(QString name);
    QCoro::Task<Result<ManufacturerItem>> addManufacturer(QString name);
    QCoro::Task<Result<CategoryItem>> addCategory(QString name);
    QCoro::Task<Result<json>> exportAllMasterDrugs();

    static QString extractErrorMessage(const ApiResponse& reply, const QString& fallback);
    // Sets each item's allowBilling from this machine's settings rows (id, allowBilling); an item
    // without a row is not allowed.
    static void applyAllowBilling(json& items, const localdb::Rows& settings);
    // A reply of the medicine list as its page: this machine's settings read from `db` (none when null)
    // and laid over the items off the UI thread (applyAllowBilling), then PaginatedMedicinesDto::fromJson
    // (which throws on a reply that is no page).
    static QCoro::Task<PaginatedMedicinesDto> medicinePage(json body, DatabaseService* db);

private:
    QCoro::Task<Result<json>> writeMedicine(QByteArray method, ApiPath path, json body, QList<int> accepted,
                                            QString fallback, QString networkText);
    QCoro::Task<Result<json>> addNamed(ApiPath path, QString name, QString fallback, QString networkText);

    ApiClient& m_api;
    std::function<DatabaseService*()> m_database;
};

extern const Provider<InventoryService> inventoryServiceProvider;

} // namespace kelvora
