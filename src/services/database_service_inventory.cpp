// DatabaseService: the copy of the stock and of the master drug list, and the settings of an item kept on
// this machine (billing allowed, units of sale, GST).

#include "services/database_service.h"
#include "core/guarded.h"
#include "services/database_service_shared.h"
#include "services/api_client.h"

namespace kelvora {

using dbfront::onWorker;
using dbfront::withIndexes;
using localdb::Connection;
using localdb::SearchIndexes;

// Hands reads and writes of the stock copy and the master drug list to the database worker.
// Replacing either list drops its search indexes, writes the rows and makes the indexes again
// within one job, so no other job on the worker sees the steps half done. Adding or deleting a
// single item only drops them. Units of sale are looked up in the local copy first, then on the
// server, whose answer is kept locally.
QCoro::Task<void> DatabaseService::syncInventory(std::vector<localdb::InventoryItem> items)
{
    auto list = std::make_shared<std::vector<localdb::InventoryItem>>(std::move(items));
    return withIndexes(m_shared, [list](Connection& db, SearchIndexes& ix) {
        // Dropped before the write: if the replacement throws, no index of the old stock is left
        // marked valid.
        ix.invalidateInventory();
        try {
            localdb::replaceInventory(db, *list);
        } catch (...) {
            // On failure too the items are destroyed on the worker, before the exception reaches
            // the awaiting caller.
            list->clear();
            throw;
        }
        list->clear(); // the items are freed here, not on the UI thread
        list->shrink_to_fit();
        ix.inventory.build(db, "inventory_fts", true); // ready for the next keystroke
        ix.inventoryWords.refresh(db, "inventory_fts", false);
    });
}

QCoro::Task<void> DatabaseService::upsertInventoryItem(json medicine)
{
    auto item = localdb::InventoryItem::fromJson(medicine);
    return withIndexes(m_shared, [item](Connection& db, SearchIndexes& ix) {
        localdb::upsertInventoryItem(db, item);
        ix.invalidateInventory();
    });
}

QCoro::Task<void> DatabaseService::deleteInventoryItem(QString id)
{
    return withIndexes(m_shared, [id](Connection& db, SearchIndexes& ix) {
        localdb::deleteInventoryItem(db, id);
        ix.invalidateInventory();
    });
}

QCoro::Task<void> DatabaseService::deductLocalStock(std::vector<localdb::StockDeduction> deductions)
{
    // [=] copies the parameters only. Naming a member inside the job would capture this, and the
    // service may be gone when the job runs.
    return onWorker(m_shared, [=](Connection& db) { localdb::deductLocalStock(db, deductions); });
}

QCoro::Task<void> DatabaseService::setAllowBilling(QString id, bool allow)
{
    return onWorker(m_shared, [=](Connection& db) { localdb::setAllowBilling(db, id, allow); });
}

QCoro::Task<Rows> DatabaseService::rawQuery(QString sql)
{
    return onWorker(m_shared, [=](Connection& db) { return db.query(sql); });
}

QCoro::Task<std::optional<QString>> DatabaseService::getMedicineUnitOptions(QString id)
{
    // The shared state and the client are copied into the coroutine's frame, since the service may
    // be disposed during a wait; no member is read after these two lines.
    auto shared = m_shared;
    Guarded<ApiClient> api(m_api);
    try {
        auto op = onWorker(shared, [id](Connection& db) { return localdb::localUnitOptions(db, id); });
        std::optional<QString> local = co_await op;
        if (local)
            co_return local;
    } catch (const std::exception&) {
        // asked of the server below
    }
    if (!api)
        co_return std::nullopt;
    try {
        const ApiPath path = ApiPath("/api/medicine") / id;
        const ApiResponse r = co_await api->get(path);
        if (r.statusCode != 200 || !r.data.is_object())
            co_return std::nullopt;
        const json* value = jsonField(r.data, "unitOptions");
        if (!value || value->is_null())
            co_return std::nullopt;
        const QString text = jsonText(*value);
        // A field whose text is empty or the word null counts as missing: it is neither returned
        // nor stored.
        if (text.isEmpty() || text == QLatin1String("null"))
            co_return std::nullopt;
        // Goes to the worker directly, not through onWorker, whose db() would open a file closed
        // during the request. The flag is read on this thread and a closing job may already be
        // queued, so the job looks at the connection again. A failed store is swallowed and the
        // text is still returned.
        if (shared->open) {
            try {
                auto store = localdb::DbWorker::instance().run([shared, id, text] {
                    if (shared->connection)
                        localdb::storeUnitOptions(*shared->connection, id, text);
                });
                co_await store;
            } catch (const std::exception&) {
            }
        }
        co_return text;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> DatabaseService::localMedicineUnitOptions(QString id)
{
    return onWorker(m_shared, [=](Connection& db) { return localdb::localUnitOptions(db, id); });
}

QCoro::Task<void> DatabaseService::storeMedicineUnitOptions(QString id, QString unitOptions)
{
    return onWorker(m_shared, [=](Connection& db) { localdb::storeUnitOptions(db, id, unitOptions); });
}

QCoro::Task<QHash<QString, double>> DatabaseService::getGstPercentForMedicines(QStringList ids)
{
    // An empty list is answered without a job, so it does not open the file.
    if (ids.isEmpty())
        co_return QHash<QString, double>{};
    auto op = onWorker(m_shared, [ids](Connection& db) { return localdb::gstPercentForMedicines(db, ids); });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::syncMasterDrugs(std::vector<localdb::MasterDrug> drugs)
{
    auto list = std::make_shared<std::vector<localdb::MasterDrug>>(std::move(drugs));
    return withIndexes(m_shared, [list, shared = m_shared](Connection& db, SearchIndexes& ix) {
        ix.invalidateDrugs();
        ix.drugsWarming = false;
        // Counted before the write, so indexes being made aside from the old list are refused when
        // they arrive: begun at count 0, they find 1 and are discarded, even if this replacement
        // throws.
        ++shared->drugWrites;
        localdb::replaceMasterDrugs(db, *list);
        list->clear();
        list->shrink_to_fit();
        ix.drugs.build(db, "master_drugs_fts", false);
        ix.drugWords.refresh(db, "master_drugs_fts", true);
    });
}

QCoro::Task<int> DatabaseService::getDrugCount()
{
    return onWorker(m_shared, [](Connection& db) { return localdb::drugCount(db); });
}

QCoro::Task<int> DatabaseService::getInventoryCount()
{
    return onWorker(m_shared, [](Connection& db) { return localdb::inventoryCount(db); });
}

} // namespace kelvora
