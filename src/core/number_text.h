#pragma once

#include "core/calc_engine/helpers.h"

#include <QString>

namespace kelvora {

// A real written into a text without a format: its shortest round-trip form with at least one
// decimal (18 -> "18.0", 12.5 -> "12.5", -0.0 -> "-0.0"). Magnitudes of 1e21 or more and below 1e-6
// use exponent form ("1e+21"); NaN and the infinities read "NaN", "Infinity", "-Infinity".
QString formatReal(double x);

// Money with exactly two decimals, rounded by the rule of roundTo2 (2.675 -> "2.67", 0.125 -> "0.13").
QString formatMoney2(double x);

// The quantity text of item rows: a whole number without decimals (2 -> "2"), anything else with
// exactly two decimals as formatMoney2 writes it (1.5 -> "1.50").
QString formatQuantity(double q);

// Rupees as the Indian locale writes them: "₹" straight before the number, the last three whole digits
// in one group and the ones before them in twos, a minus sign before the rupee sign
// (123456.5 -> "₹1,23,456.50", -500 -> "-₹500.00"). Two decimals rounded as roundTo2; an amount that
// rounds to zero carries no sign. Not a number or an infinity reads "₹0.00".
QString formatRupees(double x);

// Rupees grouped in thousands, as the purchase screens write them: "₹" straight before the number, commas
// every three whole digits, two decimals (1234567.5 -> "₹1,234,567.50", -500 -> "-₹500.00"); rounding,
// signs and non-finite amounts as formatRupees.
QString formatRupeesThousands(double x);

// The same in whole rupees, rounded half away from zero (123456.7 -> "₹1,23,457", -500 -> "-₹500").
QString formatRupeesWhole(double x);

// Groups the digits of a non-negative whole number in the Indian way ("1234567" -> "12,34,567").
QString groupIndian(const QString& digits);

} // namespace kelvora
