#pragma once

// Numbers typed by the user, read one way by every field that takes a quantity, an amount or a rate.

#include <QString>

#include <optional>

namespace kelvora {

// The text with the blanks at both ends removed, read as a decimal number (digits with one point, an
// optional sign and exponent: "12", "-2.5", ".5", "1e3"); nullopt for anything else: an empty text, a
// word, and "nan", "inf", "infinity" or a number beyond a double's range, which a plain toDouble takes
// as numbers and which would carry NaN into a refund, a stock or a total.
std::optional<double> typedNumber(const QString& text);

} // namespace kelvora
