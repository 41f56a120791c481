#pragma once

#include "core/calc_engine/calc_results.h"
#include "core/calc_engine/discount.h"
#include "core/calc_engine/tax_engine.h"

#include <vector>

namespace kelvora {

// One bill line: gross, discounts in order, taxable value, GST and total, with the explanation trail.
class ItemCalculator {
public:
    static ItemCalcResult compute(const std::vector<Discount>& discounts, const TaxSpec& spec,
                                  double quantity, double rate);
};

} // namespace kelvora
