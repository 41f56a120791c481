#pragma once

#include "core/http.h"

namespace kelvora::server {

struct ServerContext;

// The inventory's counters over the tenant's active medicines (totalMedicines, lowStockCount,
// zeroStockCount, expiringSoonCount, expiredCount and the schedule counts); with the query's
// hideZeroAndExpiredBefore, the expired and empty batches created before it are left out, as the list
// leaves them out.
json medicineCounters(ServerContext& ctx, const Request& request);

}  // namespace kelvora::server
