#include "services/local_db/drug_index_warm_up.h"

#include "core/background_jobs.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/sqlite_api.h"

#include <stdexcept>

namespace kelvora::localdb {

namespace {

void makeAside(const QString& path, const char* table, bool drugList, std::function<bool()> stopped,
               std::function<void(std::shared_ptr<DrugIndexes>)> deliver)
{
    backgroundPool().start([path, table, drugList, stopped = std::move(stopped), deliver = std::move(deliver)]() mutable {
        if (stopped())
            return;
        std::shared_ptr<DrugIndexes> made = std::make_shared<DrugIndexes>();
        try {
            Connection reader(path);
            // Every statement of the making is interrupted as soon as the file is closed.
            sqlite3_progress_handler(
                reader.handle(), 1000,
                [](void* flag) -> int { return (*static_cast<std::function<bool()>*>(flag))() ? 1 : 0; }, &stopped);
            reader.exec(QStringLiteral("BEGIN")); // both indexes from one view of the file
            made->words.build(reader, table, drugList);
            if (stopped())
                throw std::runtime_error("closed");
            made->names.build(reader, table, !drugList);
            reader.exec(QStringLiteral("COMMIT"));
            sqlite3_progress_handler(reader.handle(), 0, nullptr, nullptr);
        } catch (const std::exception&) {
            made.reset();
        }
        if (stopped())
            return; // nobody waits for them
        DbWorker::instance().post([made = std::move(made), deliver = std::move(deliver)] { deliver(made); });
    });
}

} // namespace

void makeDrugIndexesAside(const QString& path, std::function<bool()> stopped,
                          std::function<void(std::shared_ptr<DrugIndexes>)> deliver)
{
    makeAside(path, "master_drugs_fts", true, std::move(stopped), std::move(deliver));
}

void makeStockIndexesAside(const QString& path, std::function<bool()> stopped,
                           std::function<void(std::shared_ptr<DrugIndexes>)> deliver)
{
    makeAside(path, "inventory_fts", false, std::move(stopped), std::move(deliver));
}

} // namespace kelvora::localdb
