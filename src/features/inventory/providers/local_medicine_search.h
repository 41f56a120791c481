#pragma once

// The search over the two local sources that fills a new medicine: the tenant's stock first, then the
// master catalogue without the names already found (letter case aside), at most 20 hits of each. A
// failing source is logged and gives only what it read; the other still runs.

#include "features/inventory/models/master_drug_search_result.h"
#include "services/local_db/sqlite_connection.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace kelvora {

struct LocalMedicineSources {
    // Each throws when it fails.
    std::function<QCoro::Task<localdb::Rows>(QString)> searchInventory;
    std::function<QCoro::Task<localdb::Rows>(QString)> searchDrugs;
};

// How the debug line of a failing source starts; the error's text follows.
struct LocalSearchLogTexts {
    QString inventory;
    QString master;
};

// The medicine form's lines: "Inventory Search Error: ", "Master DB Search Error: ".
LocalSearchLogTexts medicineFormSearchLogTexts();
// The bulk add grid's lines: "Bulk Search Inventory Error: ", "Bulk Search Master DB Error: ".
LocalSearchLogTexts bulkSearchLogTexts();

QCoro::Task<std::vector<MasterDrugSearchResult>> searchLocalMedicines(LocalMedicineSources sources, QString text,
                                                                      LocalSearchLogTexts logTexts);

} // namespace kelvora
