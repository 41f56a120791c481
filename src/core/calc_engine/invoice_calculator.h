#pragma once

#include "core/calc_engine/calc_results.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace kelvora {

// One retail line of the point-of-sale cart.
struct RetailItemInput {
    double unitPrice = 0.0;
    double quantity = 0.0;
    double discountPercent = 0.0; // 0 when none
    double gstPercent = 0.0;
    double costPrice = 0.0; // cost of one unit, for the profit
};

// One wholesale line: the trade discount applies first, the scheme discount to what it left.
struct WholesaleItemInput {
    double unitPrice = 0.0;
    double quantity = 0.0;
    double tradeDiscountPercent = 0.0;
    double schemeDiscountPercent = 0.0;
    double gstPercent = 0.0;
    double costPrice = 0.0;
};

// One line of a stored invoice, its numbers as read from the invoice's item (0 when absent or unreadable).
struct StoredItemInput {
    double unitPrice = 0.0;
    double quantity = 0.0;
    double gstPercent = 0.0;
    double tradeDiscountPercent = 0.0;
    double schemeDiscountPercent = 0.0;
    double itemDiscountPercent = 0.0;
    double discountAmount = 0.0; // rupees
};

// The totals of one bill from its lines.
class InvoiceCalculator {
public:
    // The summing step the entry points share. rates[i] is the GST rate of results[i] (0 when the
    // list is shorter); itemCosts are the lines' costs for the profit.
    static InvoiceTotalsResult fromItemResults(const std::vector<double>& rates,
                                               std::vector<ItemCalcResult> results,
                                               const std::vector<double>& itemCosts = {});

    static InvoiceTotalsResult computeRetail(bool isZeroGst, const std::vector<RetailItemInput>& items,
                                             double billDiscount = 0.0);

    static InvoiceTotalsResult computeWholesale(bool isZeroGst, const std::vector<WholesaleItemInput>& items,
                                                double billDiscount = 0.0);

    // A stored invoice: a line's discounts in the order trade (a rupee discount without a trade percent
    // counts as that percent of the gross) then scheme; else the item percent; else the scheme percent;
    // else the rupee discount. Zero GST takes every line's rate as 0.
    static InvoiceTotalsResult computeStored(bool isZeroGst, const std::vector<StoredItemInput>& items);

    // A stored invoice in the server's shape; numbers may arrive as text.
    static InvoiceTotalsResult computeFromMap(const nlohmann::ordered_json& invoice,
                                              const std::vector<nlohmann::ordered_json>& items);
};

} // namespace kelvora
