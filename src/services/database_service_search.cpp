// DatabaseService: searching the stock copy and the master list.

#include "services/database_service.h"
#include "services/database_service_shared.h"
#include "services/local_db/local_search.h"

namespace kelvora {

using localdb::Connection;
using localdb::SearchIndexes;

// Runs searches on the database worker with the file's connection and its in-memory indexes, which
// belong to that thread. Opening comes first in each job, because it may also fill or begin making
// those indexes.
QCoro::Task<Rows> DatabaseService::searchInventory(QString query, int limit)
{
    return dbfront::withIndexes(m_shared, [=](Connection& db, SearchIndexes& ix) {
        return localdb::searchInventory(db, ix, query, limit);
    });
}

QCoro::Task<Rows> DatabaseService::searchDrugs(QString query)
{
    return dbfront::withIndexes(m_shared, [=](Connection& db, SearchIndexes& ix) {
        return localdb::searchDrugs(db, ix, query);
    });
}

QCoro::Task<std::optional<localdb::CounterHits>> DatabaseService::searchStockAndDrugs(QString query, bool withDrugs,
                                                                                   std::shared_ptr<localdb::LatestOnly> lane)
{
    // Taken at the call, before the job is queued, so tickets follow the order of the keystrokes.
    const quint64 ticket = lane ? lane->take() : 0;
    return dbfront::awaitOnWorker<std::optional<localdb::CounterHits>>(
        [shared = m_shared, query, withDrugs, lane, ticket]() -> std::optional<localdb::CounterHits> {
            // Checked before db(), so an overtaken search neither opens the file nor runs a query.
            if (lane && !lane->isNewest(ticket))
                return std::nullopt;
            Connection& db = shared->db();
            return localdb::searchCounter(db, shared->indexes, query, withDrugs);
        });
}

} // namespace kelvora
