#pragma once

#include "core/calc_engine/gst_halves.h"

#include <QHashFunctions>
#include <QString>

namespace kelvora {

// The tax input of one line.
struct TaxSpec {
    double gstPercent = 0.0; // 18 means 18 %
    bool zero = false;       // a zero-GST bill: no tax on any line
    bool inter = false;      // inter-state supply; carried along, no calculation reads it

    bool operator==(const TaxSpec&) const = default;
    QString toString() const;
};

size_t qHash(const TaxSpec& spec, size_t seed = 0) noexcept;

// GST charged on one taxable amount; every field already rounded to paise.
struct TaxResult {
    double taxable = 0.0;
    double gst = 0.0;
    double cgst = 0.0;
    double sgst = 0.0; // gst - cgst, so the halves always add up
    double igst = 0.0; // always 0: only CGST and SGST are charged
    double total = 0.0;

    // A result without tax: taxable and total hold the amount, every tax is 0.
    static TaxResult zero(double taxable);

    bool operator==(const TaxResult&) const = default;
    QString toString() const;
};


class TaxEngine {
public:
    static TaxResult computeGst(const TaxSpec& spec, double taxable);
    // A line of `quantity` at `rate` less `discountPct` percent of it, taxed as computeGst taxes it (a
    // challan's line, on the form and as the server stores it).
    static TaxResult computeLine(const TaxSpec& spec, double quantity, double rate, double discountPct);
};

} // namespace kelvora
