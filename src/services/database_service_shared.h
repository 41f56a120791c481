#pragma once

// Private to DatabaseService's own files: the state of one open tenant file, and the one way every
// operation reaches it (run on the database worker, the file opened first, the answer awaited on the
// UI thread). An operation reads the service only before its wait.

#include "services/database_service.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/drug_index_warm_up.h"
#include "services/local_db/search_index.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <atomic>
#include <memory>
#include <type_traits>

namespace kelvora {

struct DatabaseService::Shared : std::enable_shared_from_this<DatabaseService::Shared> {
    QString tenantId;
    QString path;
    std::unique_ptr<localdb::Connection> connection;
    std::atomic<bool> open{false};
    // How often the file was closed (counted on the closing caller's thread, at once): the making of
    // indexes aside stops when the file it was made for is closed.
    std::atomic<quint64> closings{0};
    localdb::SearchIndexes indexes; // worker thread only
    quint64 openings = 0;           // worker thread only
    quint64 drugWrites = 0;         // worker thread only: replacements of the master list

    // Opens the file on first use: creation or upgrade to the current schema. Worker thread only.
    localdb::Connection& db();

    // The stock's own indexes: made here, as the file opens, so that the first keystroke finds them
    // ready; a large stock is indexed aside instead (as the master list below), searched in SQL
    // meanwhile. A failure leaves them to the first search.
    void indexInventory(const localdb::AsideStart& start);
    void indexInventoryAside(const localdb::AsideStart& start);

    // A large master list is indexed aside as the file opens; the indexes are taken only when the
    // file is still the one opened then and nothing has changed the list since (through this
    // connection or another).
    void indexDrugsAside(const localdb::AsideStart& start);

    // The master list's indexes outlive the closing of the file, for its next opening in this process
    // (they are taken only when the list has not been written since). Worker thread only.
    void keepDrugIndexes();
    bool takeKeptDrugIndexes();
};

namespace dbfront {

// Runs a job on the database worker and gives its value (or its exception) to the awaiting caller.
template <class T, class Job>
QCoro::Task<T> awaitOnWorker(Job job)
{
    auto op = localdb::DbWorker::instance().run(std::move(job));
    if constexpr (std::is_void_v<T>)
        co_await op;
    else
        co_return co_await op;
}

// job(connection) on the file of `shared`.
template <class F>
auto onWorker(std::shared_ptr<DatabaseService::Shared> shared, F job)
{
    using T = std::invoke_result_t<F, localdb::Connection&>;
    return awaitOnWorker<T>([shared = std::move(shared), job = std::move(job)] { return job(shared->db()); });
}

// job(connection, search indexes), for jobs that also use or change the search indexes of the file.
template <class F>
auto withIndexes(std::shared_ptr<DatabaseService::Shared> shared, F job)
{
    using T = std::invoke_result_t<F, localdb::Connection&, localdb::SearchIndexes&>;
    return awaitOnWorker<T>([shared = std::move(shared), job = std::move(job)] {
        localdb::Connection& db = shared->db();
        return job(db, shared->indexes);
    });
}

} // namespace dbfront
} // namespace kelvora
