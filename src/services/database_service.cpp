#include "services/database_service.h"

#include "providers/api_config_provider.h"
#include "services/api_client.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/drug_index_warm_up.h"
#include "services/local_db/invoice_queue.h"
#include "services/local_db/local_search.h"
#include "services/local_db/prescription_queue.h"
#include "services/local_db/search_index.h"
#include "services/local_db/schema.h"
#include "services/local_db/tenant_file.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace kelvora {

using localdb::Connection;
using localdb::DbWorker;

struct DatabaseService::Shared : std::enable_shared_from_this<DatabaseService::Shared> {
    QString tenantId;
    QString path;
    std::unique_ptr<Connection> connection;
    std::atomic<bool> open{false};
    localdb::SearchIndexes indexes; // worker thread only
    quint64 openings = 0;           // worker thread only
    quint64 drugWrites = 0;         // worker thread only: replacements of the master list

    // Opens the file on first use: creation or upgrade to the current schema. Worker thread only.
    Connection& db()
    {
        if (connection)
            return *connection;
        if (tenantId.isEmpty())
            throw std::runtime_error("No tenant in the sign-in: the local database is not opened");
        QDir().mkpath(QFileInfo(path).absolutePath());
        auto c = std::make_unique<Connection>(path);
        localdb::prepareSchema(*c);
        connection = std::move(c);
        open = true;
        ++openings;
        indexInventory();
        indexDrugsAside();
        return *connection;
    }

    // The stock's own indexes are small (a tenant's batches): made here, as the file opens, so that the
    // first keystroke finds them ready. A failure leaves them to the first search.
    void indexInventory()
    {
        try {
            indexes.inventory.build(*connection, "inventory_fts", true);
            indexes.inventoryWords.refresh(*connection, "inventory_fts", false);
        } catch (const std::exception&) {
            indexes.invalidateInventory();
        }
    }

    // A large master list is indexed aside as the file opens; the indexes are taken only when the
    // file is still the one opened then and nothing has changed the list since (through this
    // connection or another).
    void indexDrugsAside()
    {
        qint64 version = 0;
        try {
            if (connection->scalar(QStringLiteral("SELECT rowid FROM master_drugs_fts ORDER BY rowid DESC LIMIT 1"))
                    .toLongLong()
                < localdb::kDrugsIndexedAside)
                return;
            version = connection->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
        } catch (const std::exception&) {
            return; // made at the first search instead
        }
        indexes.drugsWarming = true;
        localdb::makeDrugIndexesAside(path, [self = shared_from_this(), opening = openings, writes = drugWrites,
                                             version](std::shared_ptr<localdb::DrugIndexes> made) {
            if (self->openings != opening || !self->connection)
                return;
            self->indexes.drugsWarming = false;
            try {
                if (!made || self->drugWrites != writes
                    || self->connection->scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != version)
                    return;
                if (!self->indexes.drugWords.isValid()) {
                    self->indexes.drugWords = std::move(made->words);
                    self->indexes.drugWords.markCurrent(*self->connection);
                }
                if (!self->indexes.drugs.isValid()) {
                    self->indexes.drugs = std::move(made->names);
                    self->indexes.drugs.markCurrent(*self->connection);
                }
            } catch (const std::exception&) {
            }
        });
    }
};

namespace {

template <class F>
auto onWorker(std::shared_ptr<DatabaseService::Shared> shared, F job)
{
    return DbWorker::instance().run([shared = std::move(shared), job = std::move(job)] { return job(shared->db()); });
}

// The same, for jobs that also use the search indexes of the file.
template <class F>
auto withIndexes(std::shared_ptr<DatabaseService::Shared> shared, F job)
{
    return DbWorker::instance().run([shared = std::move(shared), job = std::move(job)] {
        localdb::Connection& db = shared->db();
        return job(db, shared->indexes);
    });
}

} // namespace

QString tenantKeyOf(const std::optional<QString>& accessToken)
{
    return localdb::tenantFileKey(localdb::tenantIdFromToken(accessToken.value_or(QString())).value_or(QString()));
}

const Provider<DatabaseService> databaseServiceProvider{QStringLiteral("databaseService"), [](Ref& ref) {
    ApiClient& api = ref.watch(httpClientProvider);
    ApiConfigNotifier& config =
        ref.watchSelect(apiConfigProvider, [](const ApiConfig& c) { return tenantKeyOf(c.token); });
    const QString tenant = localdb::tenantIdFromToken(config.state().token.value_or(QString())).value_or(QString());
    qInfo().noquote() << QStringLiteral("🔑 [DB Provider] Creating DatabaseService for tenant: ")
                             + (tenant.isEmpty() ? QStringLiteral("(none)") : tenant);
    return std::make_unique<DatabaseService>(tenant, QString(), &api);
}, Lifetime::signedIn};

DatabaseService::DatabaseService(QString tenantId, QString folder, ApiClient* api)
    : m_shared(std::make_shared<Shared>()), m_api(api)
{
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_shared->tenantId = std::move(tenantId);
    if (!m_shared->tenantId.isEmpty())
        m_shared->path = QDir(folder).filePath(localdb::databaseFileName(m_shared->tenantId));
}

DatabaseService::~DatabaseService()
{
    if (m_ownsFile)
        close();
}

std::shared_ptr<DatabaseService> DatabaseService::view() const
{
    auto other = std::make_shared<DatabaseService>(QString(), QString(), m_api.data());
    other->m_shared = m_shared;
    other->m_ownsFile = false;
    return other;
}

const QString& DatabaseService::tenantId() const { return m_shared->tenantId; }
QString DatabaseService::filePath() const { return m_shared->path; }
bool DatabaseService::isOpen() const { return m_shared->open; }

QCoro::Task<void> DatabaseService::init()
{
    auto op = onWorker(m_shared, [](Connection&) {});
    co_await op;
}

void DatabaseService::close()
{
    DbWorker::instance().post([shared = m_shared] {
        if (!shared->connection)
            return;
        qInfo().noquote() << QStringLiteral("🔒 [DB] Closing database for tenant: ") + shared->tenantId;
        shared->connection.reset();
        shared->indexes = {};
        shared->open = false;
    });
}

QCoro::Task<Rows> DatabaseService::searchInventory(QString query, int limit)
{
    auto op = withIndexes(m_shared, [query, limit](Connection& db, localdb::SearchIndexes& ix) {
        return localdb::searchInventory(db, ix, query, limit);
    });
    co_return co_await op;
}

QCoro::Task<Rows> DatabaseService::searchDrugs(QString query)
{
    auto op = withIndexes(m_shared, [query](Connection& db, localdb::SearchIndexes& ix) {
        return localdb::searchDrugs(db, ix, query);
    });
    co_return co_await op;
}

QCoro::Task<std::optional<localdb::CounterHits>> DatabaseService::searchStockAndDrugs(QString query, bool withDrugs,
                                                                                   std::shared_ptr<localdb::LatestOnly> lane)
{
    const quint64 ticket = lane ? lane->take() : 0;
    auto op = DbWorker::instance().run([shared = m_shared, query, withDrugs, lane, ticket]() -> std::optional<localdb::CounterHits> {
        if (lane && !lane->isNewest(ticket))
            return std::nullopt;
        Connection& db = shared->db();
        return localdb::searchCounter(db, shared->indexes, query, withDrugs);
    });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::syncInventory(std::vector<localdb::InventoryItem> items)
{
    auto shared = m_shared;
    auto list = std::make_shared<std::vector<localdb::InventoryItem>>(std::move(items));
    auto op = withIndexes(shared, [list](Connection& db, localdb::SearchIndexes& ix) {
        ix.invalidateInventory();
        try {
            localdb::replaceInventory(db, *list);
        } catch (...) {
            list->clear();
            throw;
        }
        list->clear(); // the items are freed here, not on the UI thread
        list->shrink_to_fit();
        ix.inventory.build(db, "inventory_fts", true); // ready for the next keystroke
        ix.inventoryWords.refresh(db, "inventory_fts", false);
    });
    co_await op;
}

QCoro::Task<void> DatabaseService::upsertInventoryItem(json medicine)
{
    auto item = localdb::InventoryItem::fromJson(medicine);
    auto op = withIndexes(m_shared, [item](Connection& db, localdb::SearchIndexes& ix) {
        localdb::upsertInventoryItem(db, item);
        ix.invalidateInventory();
    });
    co_await op;
}

QCoro::Task<void> DatabaseService::deleteInventoryItem(QString id)
{
    auto op = withIndexes(m_shared, [id](Connection& db, localdb::SearchIndexes& ix) {
        localdb::deleteInventoryItem(db, id);
        ix.invalidateInventory();
    });
    co_await op;
}

QCoro::Task<void> DatabaseService::deductLocalStock(std::vector<localdb::StockDeduction> deductions)
{
    auto op = onWorker(m_shared, [deductions](Connection& db) { localdb::deductLocalStock(db, deductions); });
    co_await op;
}

QCoro::Task<void> DatabaseService::setAllowBilling(QString id, bool allow)
{
    auto op = onWorker(m_shared, [id, allow](Connection& db) { localdb::setAllowBilling(db, id, allow); });
    co_await op;
}

QCoro::Task<Rows> DatabaseService::rawQuery(QString sql)
{
    auto op = onWorker(m_shared, [sql](Connection& db) { return db.query(sql); });
    co_return co_await op;
}

QCoro::Task<std::optional<QString>> DatabaseService::getMedicineUnitOptions(QString id)
{
    auto shared = m_shared;
    QPointer<ApiClient> api = m_api;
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
        if (text.isEmpty() || text == QLatin1String("null"))
            co_return std::nullopt;
        if (shared->open) {
            try {
                auto store = DbWorker::instance().run([shared, id, text] {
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
    auto op = onWorker(m_shared, [id](Connection& db) { return localdb::localUnitOptions(db, id); });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::storeMedicineUnitOptions(QString id, QString unitOptions)
{
    auto op = onWorker(m_shared, [id, unitOptions](Connection& db) { localdb::storeUnitOptions(db, id, unitOptions); });
    co_await op;
}

QCoro::Task<QHash<QString, double>> DatabaseService::getGstPercentForMedicines(QStringList ids)
{
    if (ids.isEmpty())
        co_return QHash<QString, double>{};
    auto op = onWorker(m_shared, [ids](Connection& db) { return localdb::gstPercentForMedicines(db, ids); });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::syncMasterDrugs(std::vector<localdb::MasterDrug> drugs)
{
    auto list = std::make_shared<std::vector<localdb::MasterDrug>>(std::move(drugs));
    auto op = withIndexes(m_shared, [list, shared = m_shared](Connection& db, localdb::SearchIndexes& ix) {
        ix.invalidateDrugs();
        ix.drugsWarming = false;
        ++shared->drugWrites;
        localdb::replaceMasterDrugs(db, *list);
        list->clear();
        list->shrink_to_fit();
        ix.drugs.build(db, "master_drugs_fts", false);
        ix.drugWords.refresh(db, "master_drugs_fts", true);
    });
    co_await op;
}

QCoro::Task<int> DatabaseService::getDrugCount()
{
    auto op = onWorker(m_shared, [](Connection& db) { return localdb::drugCount(db); });
    co_return co_await op;
}

QCoro::Task<int> DatabaseService::getInventoryCount()
{
    auto op = onWorker(m_shared, [](Connection& db) { return localdb::inventoryCount(db); });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::queueInvoice(QString id, QString payload, QString prescriptionLocalId)
{
    auto op = onWorker(m_shared, [id, payload, prescriptionLocalId](Connection& db) {
        localdb::queueInvoice(db, id, payload, prescriptionLocalId);
    });
    co_await op;
}

QCoro::Task<Rows> DatabaseService::getPendingInvoices()
{
    auto op = onWorker(m_shared, [](Connection& db) { return localdb::pendingInvoices(db); });
    co_return co_await op;
}

QCoro::Task<std::optional<Row>> DatabaseService::getQueuedInvoice(QString id)
{
    auto op = onWorker(m_shared, [id](Connection& db) { return localdb::queuedInvoice(db, id); });
    co_return co_await op;
}

QCoro::Task<int> DatabaseService::getPendingInvoiceCount()
{
    auto op = onWorker(m_shared, [](Connection& db) { return localdb::pendingInvoiceCount(db); });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::updateInvoiceError(QString id, QString status, QString error, int failCount)
{
    auto op = onWorker(m_shared, [id, status, error, failCount](Connection& db) {
        localdb::updateInvoiceError(db, id, status, error, failCount);
    });
    co_await op;
}

QCoro::Task<void> DatabaseService::updateInvoiceStatusAndPayload(QString id, QString payload)
{
    auto op = onWorker(m_shared, [id, payload](Connection& db) { localdb::updateInvoiceStatusAndPayload(db, id, payload); });
    co_await op;
}

QCoro::Task<json> DatabaseService::getAllInvoices(QString search, int offset)
{
    auto op = onWorker(m_shared, [search, offset](Connection& db) { return localdb::allInvoices(db, search, offset); });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::cacheServerInvoices(json invoices)
{
    auto list = std::make_shared<json>(std::move(invoices));
    auto op = onWorker(m_shared, [list](Connection& db) { localdb::cacheServerInvoices(db, *list); });
    co_await op;
}

QCoro::Task<void> DatabaseService::deleteOfflineInvoice(QString id)
{
    auto op = onWorker(m_shared, [id](Connection& db) { localdb::deleteOfflineInvoice(db, id); });
    co_await op;
}

QCoro::Task<void> DatabaseService::deleteOfflineInvoiceByNumber(QString number)
{
    auto op = onWorker(m_shared, [number](Connection& db) { localdb::deleteOfflineInvoiceByNumber(db, number); });
    co_await op;
}

QCoro::Task<void> DatabaseService::resetFailedInvoices()
{
    auto op = onWorker(m_shared, [](Connection& db) { localdb::resetFailedInvoices(db); });
    co_await op;
}

QCoro::Task<void> DatabaseService::clearSyncedInvoices()
{
    auto op = onWorker(m_shared, [](Connection& db) { localdb::clearSyncedInvoices(db); });
    co_await op;
}

QCoro::Task<void> DatabaseService::queuePrescription(QString id, QString filePath, QString customerId)
{
    auto op = onWorker(m_shared, [id, filePath, customerId](Connection& db) {
        localdb::queuePrescription(db, id, filePath, customerId);
    });
    co_await op;
}

QCoro::Task<Rows> DatabaseService::getPendingPrescriptions()
{
    auto op = onWorker(m_shared, [](Connection& db) { return localdb::pendingPrescriptions(db); });
    co_return co_await op;
}

QCoro::Task<std::optional<Row>> DatabaseService::getPrescription(QString id)
{
    auto op = onWorker(m_shared, [id](Connection& db) { return localdb::prescription(db, id); });
    co_return co_await op;
}

QCoro::Task<void> DatabaseService::updatePrescriptionStatus(QString id, QString status, std::optional<QString> serverId,
                                                            std::optional<QString> compressedFilePath)
{
    auto op = onWorker(m_shared, [id, status, serverId, compressedFilePath](Connection& db) {
        localdb::updatePrescriptionStatus(db, id, status, serverId, compressedFilePath);
    });
    co_await op;
}

QCoro::Task<void> DatabaseService::incrementPrescriptionFailCount(QString id, QString error)
{
    auto op = onWorker(m_shared, [id, error](Connection& db) { localdb::incrementPrescriptionFailCount(db, id, error); });
    co_await op;
}

QCoro::Task<std::optional<Row>> DatabaseService::getSyncedInvoiceByPrescriptionLocalId(QString prescriptionLocalId)
{
    auto op = onWorker(m_shared, [prescriptionLocalId](Connection& db) {
        return localdb::syncedInvoiceByPrescriptionLocalId(db, prescriptionLocalId);
    });
    co_return co_await op;
}

QCoro::Task<Rows> DatabaseService::getSyncedInvoicesWithPrescription(QString prescriptionLocalId)
{
    auto op = onWorker(m_shared, [prescriptionLocalId](Connection& db) {
        return localdb::syncedInvoicesWithPrescription(db, prescriptionLocalId);
    });
    co_return co_await op;
}

} // namespace kelvora
