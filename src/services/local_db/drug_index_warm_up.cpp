#include "services/local_db/drug_index_warm_up.h"

#include "core/background_jobs.h"
#include "services/local_db/db_worker.h"

namespace kelvora::localdb {

void makeDrugIndexesAside(const QString& path, std::function<void(std::shared_ptr<DrugIndexes>)> deliver)
{
    backgroundPool().start([path, deliver = std::move(deliver)]() mutable {
        std::shared_ptr<DrugIndexes> made = std::make_shared<DrugIndexes>();
        try {
            Connection reader(path);
            reader.exec(QStringLiteral("BEGIN")); // both indexes from one view of the file
            made->words.build(reader, "master_drugs_fts", true);
            made->names.build(reader, "master_drugs_fts", false);
            reader.exec(QStringLiteral("COMMIT"));
        } catch (const std::exception&) {
            made.reset();
        }
        DbWorker::instance().post([made = std::move(made), deliver = std::move(deliver)] { deliver(made); });
    });
}

} // namespace kelvora::localdb
