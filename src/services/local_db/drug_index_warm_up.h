#pragma once

// The search indexes of a large master drug list take most of a second to make. Made on the database
// worker at the first keystroke, they would hold that keystroke (and everything queued behind it) as
// long; so when a file with a large list opens, they are made aside: on a pool thread, through a
// connection of their own that only reads, inside one read transaction. They are handed back to the worker,
// which takes them only when nothing has been written to the list since the making began; until then
// the search asks FTS5.

#include "services/local_db/search_index.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kelvora::localdb {

struct DrugIndexes {
    TokenIndex words;
    NameIndex names;
};

// A master list of at least this many rows is indexed aside.
inline constexpr qint64 kDrugsIndexedAside = 5000;
// The same for the stock: a tenant's batches take tens of milliseconds to index, which the first
// keystroke after the file opens would wait for; until they are ready the stock is searched in SQL.
inline constexpr qint64 kStockIndexedAside = 5000;

// Holds the making aside back until the worker's job that opened the file has answered, so that the
// first keystroke's search does not share the machine with it: let go when the worker reaches the job
// posted by letGoAfterCurrentJob (or drops it unrun).
class AsideStart {
public:
    AsideStart();
    // Called on the worker, inside the job that opened the file.
    void letGoAfterCurrentJob();
    // Called on the pool thread, before the making begins.
    void wait() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable letGo;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};

// Makes the indexes of the master list in the file at path on a pool thread; `deliver` then runs on the
// database worker with them, or with nothing when they could not be made. Once `stopped` (asked from
// the pool thread) says true, the making ends at its next step and nothing is delivered.
// It begins once `start` lets it go.
void makeDrugIndexesAside(const QString& path, const AsideStart& start, std::function<bool()> stopped,
                          std::function<void(std::shared_ptr<DrugIndexes>)> deliver);

// The same for the stock's indexes (inventory_fts).
void makeStockIndexesAside(const QString& path, const AsideStart& start, std::function<bool()> stopped,
                           std::function<void(std::shared_ptr<DrugIndexes>)> deliver);

} // namespace kelvora::localdb
