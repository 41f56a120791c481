#pragma once

// The hospital checkout's bill and its money: lines, a discount percent and an insurance coverage.
// Nothing is stored but what the cashier typed; every figure is worked out from it when asked for.

#include "features/hms/providers/hms_provider.h"

#include <QString>

#include <vector>

namespace kelvora {

struct HmsBill {
    std::vector<HmsBillingLineItem> lines;
    double discountPercent = 0; // 0 to 100 (setDiscountPercent clamps what is typed)
    double coverage = 0;        // the insurance policy's coverage in rupees

    // Sets the percent, held between 0 and 100; returns what it holds.
    double setDiscountPercent(double typed);

    double subtotal() const;
    double discountAmount() const;
    // The subtotal less the discount, never below 0.
    double netTotal() const;
    // The patient pays the co-pay share (100 %) of the covered part and all of the rest: the whole net
    // total.
    double patientPayable() const;
    double insuranceClaimAmount() const;

    friend bool operator==(const HmsBill& a, const HmsBill& b);
};

bool operator==(const HmsBillingLineItem& a, const HmsBillingLineItem& b);

// The checkout's money text: Indian grouping, whole rupees unless the amount has paise, then two
// decimals ("₹1,25,000", "₹999.50").
QString billMoney(double amount);
// The discount percent as it was applied: without decimals when whole ("12" for 12), else with the
// decimals it has ("12.5", "33.333"), never rounded to a rate that was not applied.
QString appliedPercent(double percent);

} // namespace kelvora
