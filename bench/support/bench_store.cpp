/*
 * Fills the store once, drugs then inventory, each sync finished before the next starts.
 */
#include "support/bench_store.h"

#include "services/local_db/db_worker.h"
#include "support/drug_data.h"

namespace kelvora::bench {

BenchStore::BenchStore()
{
    db = std::make_unique<DatabaseService>(QStringLiteral("bench"), dir.path());
    runNow(db->syncMasterDrugs(generateMasterDrugs(300000)));
    runNow(db->syncInventory(generateInventory(20000)));
}

BenchStore::~BenchStore()
{
    // Members are destroyed after this body, so dir still exists while the service goes.
    db.reset();
    localdb::DbWorker::instance().drain();
}

BenchStore& BenchStore::instance()
{
    static BenchStore store;
    return store;
}

} // namespace kelvora::bench
