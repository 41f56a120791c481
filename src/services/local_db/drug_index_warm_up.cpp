/*
 * Builds a word index and a name index of one FTS5 table on a pool thread and posts the pair to
 * the database worker. Both public functions go through makeAside and differ only in the table and
 * the flag they pass. The pool job waits on AsideStart, builds the two indexes in turn, and asks
 * `stopped` between the steps as well as from within SQLite.
 */
#include "services/local_db/drug_index_warm_up.h"

#include "core/background_jobs.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/sqlite_api.h"

#include <stdexcept>

namespace kelvora::localdb {

// Copies of an AsideStart share this State, so the copy held by the pool job sees a flag set
// through another.
AsideStart::AsideStart() : m_state(std::make_shared<State>()) {}

void AsideStart::letGoAfterCurrentJob()
{
    // Lets go as the job is destroyed: after it has run, or unrun when the worker ends.
    struct LetGo {
        std::shared_ptr<State> state;
        ~LetGo()
        {
            {
                std::lock_guard lock(state->mutex);
                state->open = true;
            }
            state->letGo.notify_all();
        }
    };
    DbWorker::instance().post([letGo = std::make_shared<LetGo>(LetGo{m_state})] {});
}

void AsideStart::wait() const
{
    // The flag is never cleared, so a wait that begins after it was set returns at once.
    std::unique_lock lock(m_state->mutex);
    m_state->letGo.wait(lock, [this] { return m_state->open; });
}

namespace {

void makeAside(const QString& path, const AsideStart& start, const char* table, bool drugList,
               std::function<bool()> stopped, std::function<void(std::shared_ptr<DrugIndexes>)> deliver)
{
    // The progress handler gets a pointer to this closure's own `stopped`, which outlives the
    // reader declared inside the try.
    backgroundPool().start([path, start, table, drugList, stopped = std::move(stopped), deliver = std::move(deliver)]() mutable {
        start.wait();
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
            // Throwing sends a stop down the same way as a failed build, so the half-made pair is
            // dropped in the catch.
            if (stopped())
                throw std::runtime_error("closed");
            // The flag is reversed for the names: the master list gives true to the words and
            // false here, the stock the opposite.
            made->names.build(reader, table, !drugList);
            reader.exec(QStringLiteral("COMMIT"));
            sqlite3_progress_handler(reader.handle(), 0, nullptr, nullptr);
        } catch (const std::exception&) {
            // The null pointer is still delivered unless stopped, so the receiver learns that the
            // making failed.
            made.reset();
        }
        if (stopped())
            return; // nobody waits for them
        DbWorker::instance().post([made = std::move(made), deliver = std::move(deliver)] { deliver(made); });
    });
}

} // namespace

void makeDrugIndexesAside(const QString& path, const AsideStart& start, std::function<bool()> stopped,
                          std::function<void(std::shared_ptr<DrugIndexes>)> deliver)
{
    makeAside(path, start, "master_drugs_fts", true, std::move(stopped), std::move(deliver));
}

void makeStockIndexesAside(const QString& path, const AsideStart& start, std::function<bool()> stopped,
                           std::function<void(std::shared_ptr<DrugIndexes>)> deliver)
{
    makeAside(path, start, "inventory_fts", false, std::move(stopped), std::move(deliver));
}

} // namespace kelvora::localdb
