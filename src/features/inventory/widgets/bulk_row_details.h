#pragma once

// The details panel under a bulk grid's row (generic name, barcode, schedule, category, manufacturer,
// alert levels, rack place, units of sale): the purchase lines' panel over the row's own fields, its
// category and manufacturer lists the active entries of the master lists, following them as they change.

#include "features/purchase/widgets/purchase_line_details.h"

#include <functional>

namespace kelvora {

class ProviderContainer;

PurchaseLineDetails* bulkRowDetails(ProviderContainer& root, PurchaseLineDetails::Fields fields, std::function<void()> changed);

} // namespace kelvora
