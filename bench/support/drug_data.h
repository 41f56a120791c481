#pragma once

// Generated medicine data for the local-store benchmarks: names built from common stems, strengths and
// forms, so prefixes of real-looking names hit many rows, as they do at a pharmacy counter.

#include "services/local_db/inventory_store.h"

#include <QStringList>

#include <vector>

namespace kelvora::bench {

std::vector<localdb::MasterDrug> generateMasterDrugs(int count, quint32 seed = 1);
std::vector<localdb::InventoryItem> generateInventory(int count, quint32 seed = 2);

// Names a user would type, for per-keystroke prefixes.
QStringList typedNames(int count, quint32 seed = 3);

} // namespace kelvora::bench
