#pragma once

// One product of the grouped medicine search: the batches of one medicine name from the local
// inventory, or one item of the master drug list.

#include "models/medicine_row.h"

#include <vector>

namespace kelvora {

struct ProductGroup {
    QString name;         // the first row's name, as stored
    QString manufacturer; // trimmed; "" when none
    bool isMasterData = false;
    double totalStock = 0; // available stock over the batches; 0 for a master item
    std::vector<MedicineRow> batches;       // batch rows in the store's order; empty for a master item
    std::optional<MedicineRow> masterItem;  // the master item of a master group
};

} // namespace kelvora
