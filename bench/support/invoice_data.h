#pragma once

// Generated invoices for the printing benchmarks: lines with long names, mixed GST rates, some line
// discounts, and a store header with every licence filled in.

#include "services/printing/store_header.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace kelvora::bench {

// `mrpKey` names the printed MRP field: the dot-matrix page reads "mrpPrice", the PDF pages "mrp".
std::vector<nlohmann::ordered_json> invoiceLines(int count, unsigned seed, const char* mrpKey = "mrp");

StoreHeader storeHeader();

} // namespace kelvora::bench
