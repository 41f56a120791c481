#pragma once

#include <string>

namespace kelvora {

// The one rounding function for money: the value written with exactly two decimals and read back.
// The text is the correctly rounded two-decimal form of the stored double; a value lying exactly
// halfway between two hundredths rounds away from zero. The sign is kept (-0.004 gives -0.0).
// NaN, the infinities and magnitudes of 1e21 or more come back unchanged.
double roundTo2(double x);

// The two-decimal text that roundTo2 reads back ("2.67", "0.13", "-0.00"). Locale-independent.
// For NaN, the infinities and magnitudes of 1e21 or more it gives the shortest real text instead.
std::string toFixed2(double x);

} // namespace kelvora
