#pragma once

#include "core/calc_engine/discount.h"

#include <QString>

#include <vector>

namespace kelvora {

// One line of the explanation trail of a line calculation.
struct CalcStep {
    QString label;       // "Gross", a discount's label, or "GST 18.0%"
    QString text;        // "2 × ₹10.00", "- 10.0% (₹2.00)", "+ ₹3.24"
    double amount = 0.0; // the running amount after the step (the line total for the GST step)

    bool operator==(const CalcStep&) const = default;
    QString toString() const;
};

// The result of one line; every money field is rounded to paise.
struct ItemCalcResult {
    double gross = 0.0;
    double discount = 0.0;
    double taxable = 0.0; // never below 0
    double gst = 0.0;
    double cgst = 0.0;
    double sgst = 0.0;
    double igst = 0.0;
    double total = 0.0;
    std::vector<Discount> discounts; // as given, including those that took nothing off
    std::vector<CalcStep> steps;

    QString toString() const;
};

// The lines of one GST rate within a bill.
struct GstSlabTotals {
    double gstPercent = 0.0; // the rate, also the slab's key
    double taxable = 0.0;
    double discount = 0.0;
    double cgst = 0.0;
    double sgst = 0.0;
    double gst = 0.0;

    bool operator==(const GstSlabTotals&) const = default;
    QString toString() const;
};

// The totals of one bill.
struct InvoiceTotalsResult {
    double subTotal = 0.0;
    double discount = 0.0;
    double taxable = 0.0;
    double gst = 0.0;
    double cgst = 0.0;
    double sgst = 0.0;
    double grandTotal = 0.0; // taxable + gst, in rupees and paise
    double profit = 0.0;     // taxable minus the line costs
    std::vector<ItemCalcResult> items;
    std::vector<GstSlabTotals> slabs; // one per rate, in order of each rate's first line

    // The slab of a rate, or nullptr when no line has it.
    const GstSlabTotals* slabFor(double gstPercent) const;
    QString toString() const;
};

} // namespace kelvora
