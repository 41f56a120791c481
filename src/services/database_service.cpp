#include "services/database_service.h"
#include "services/database_service_shared.h"

#include "core/private_files.h"
#include "providers/api_config_provider.h"
#include "services/api_client.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/drug_lengths.h"
#include "services/local_db/drug_index_warm_up.h"
#include "services/local_db/search_index.h"
#include "services/local_db/schema.h"
#include "services/local_db/sqlite_api.h"
#include "services/local_db/tenant_file.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

#include <optional>
#include <utility>

namespace kelvora {

using localdb::Connection;
using localdb::DbWorker;
using dbfront::onWorker;

namespace {

// The master list's indexes of the file closed last, with what its full-text table looked like then:
// the file opened again (sign-out and sign-in, a restart of the shell) takes them instead of making
// them anew, when nothing has been written to the list since. Worker thread only.
struct KeptDrugIndexes {
    QString path;
    QByteArray look;
    localdb::TokenIndex words;
    localdb::NameIndex names;
};

std::optional<KeptDrugIndexes>& keptDrugIndexes()
{
    static std::optional<KeptDrugIndexes> kept;
    return kept;
}

} // namespace

// At closing, on the worker: the master list's indexes are kept for the next opening of this file.
void DatabaseService::Shared::keepDrugIndexes()
{
    try {
        if (!connection || !indexes.drugWords.isCurrent(*connection) || !indexes.drugs.isCurrent(*connection))
            return;
        KeptDrugIndexes kept{path, localdb::drugListLook(*connection), std::move(indexes.drugWords), std::move(indexes.drugs)};
        keptDrugIndexes() = std::move(kept);
    } catch (const std::exception&) {
    }
}

// At opening: the kept indexes of this file when its list is as it was; the slot is emptied whatever
// the answer (a kept index is taken once).
bool DatabaseService::Shared::takeKeptDrugIndexes()
{
    std::optional<KeptDrugIndexes> kept = std::exchange(keptDrugIndexes(), std::nullopt);
    try {
        if (!kept || kept->path != path || kept->look != localdb::drugListLook(*connection))
            return false;
        indexes.drugWords = std::move(kept->words);
        indexes.drugs = std::move(kept->names);
        indexes.drugWords.markCurrent(*connection);
        indexes.drugs.markCurrent(*connection);
        return true;
    } catch (const std::exception&) {
        indexes.invalidateDrugs();
        return false;
    }
}

Connection& DatabaseService::Shared::db()
{
    if (connection)
        return *connection;
    if (tenantId.isEmpty())
        throw std::runtime_error("No tenant in the sign-in: the local database is not opened");
    makePrivateFolder(QFileInfo(path).absolutePath());
    auto c = std::make_unique<Connection>(path);
    // SQLite makes a new (empty) database file 0644 as it opens it, and gives the -wal and -shm files
    // the mode the database file has when it makes them: the file is closed up before the schema's
    // first write. Files left open by an older version are closed up here too.
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        keepFilePrivate(file);
    localdb::prepareSchema(*c);
    connection = std::move(c);
    open = true;
    ++openings;
    // What is made aside begins once this job has answered: the first search does not wait on it.
    localdb::AsideStart start;
    indexInventory(start);
    if (!takeKeptDrugIndexes())
        indexDrugsAside(start);
    start.letGoAfterCurrentJob();
    return *connection;
}

void DatabaseService::Shared::indexInventory(const localdb::AsideStart& start)
{
    try {
        if (connection->scalar(QStringLiteral("SELECT rowid FROM inventory_fts ORDER BY rowid DESC LIMIT 1")).toLongLong()
            >= localdb::kStockIndexedAside) {
            indexInventoryAside(start);
            return;
        }
        indexes.inventory.build(*connection, "inventory_fts", true);
        indexes.inventoryWords.refresh(*connection, "inventory_fts", false);
    } catch (const std::exception&) {
        indexes.invalidateInventory();
    }
}

void DatabaseService::Shared::indexInventoryAside(const localdb::AsideStart& start)
{
    // What the file holds as the making begins: taken only when nothing has been written since, by this
    // connection (any row of any table) or by another.
    const qint64 version = connection->scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    const sqlite3_int64 changes = sqlite3_total_changes64(connection->handle());
    indexes.inventoryWarming = true;
    const auto stopped = [self = shared_from_this(), closed = closings.load()] { return self->closings.load() != closed; };
    localdb::makeStockIndexesAside(path, start, stopped, [self = shared_from_this(), opening = openings, version,
                                                   changes](std::shared_ptr<localdb::DrugIndexes> made) {
        if (self->openings != opening || !self->connection)
            return;
        self->indexes.inventoryWarming = false;
        try {
            if (!made || sqlite3_total_changes64(self->connection->handle()) != changes
                || self->connection->scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != version)
                return;
            if (!self->indexes.inventoryWords.isValid() && !self->indexes.inventory.isValid()) {
                self->indexes.inventoryWords = std::move(made->words);
                self->indexes.inventoryWords.markCurrent(*self->connection);
                self->indexes.inventory = std::move(made->names);
                self->indexes.inventory.markCurrent(*self->connection);
            }
        } catch (const std::exception&) {
            self->indexes.invalidateInventory();
        }
    });
}

void DatabaseService::Shared::indexDrugsAside(const localdb::AsideStart& start)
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
    const auto stopped = [self = shared_from_this(), closed = closings.load()] { return self->closings.load() != closed; };
    localdb::makeDrugIndexesAside(path, start, stopped, [self = shared_from_this(), opening = openings, writes = drugWrites,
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
    return onWorker(m_shared, [](Connection&) {});
}

void DatabaseService::close()
{
    // Said here, on the caller's thread: the closing job can run as the program ends, when the log's
    // handler is being taken down on the main thread.
    if (m_shared->open)
        qInfo().noquote() << QStringLiteral("🔒 [DB] Closing database for tenant: ") + m_shared->tenantId;
    ++m_shared->closings; // what is being made aside for it stops now, not when the worker gets here
    DbWorker::instance().post([shared = m_shared] {
        if (!shared->connection)
            return;
        shared->keepDrugIndexes();
        shared->connection.reset();
        shared->indexes = {};
        shared->open = false;
    });
}

} // namespace kelvora
