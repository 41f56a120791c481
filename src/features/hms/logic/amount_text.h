#pragma once

// Amounts typed into the hospital's forms (a bed's daily rent, a test's or a panel's price) and the text
// an edit form starts from.

#include <QString>

#include <optional>

namespace kelvora::hms {

// The amount of a typed text, blanks around it ignored: a finite number of 0 or more; none otherwise
// (empty, letters, a negative amount, "inf", "nan").
std::optional<double> readAmount(const QString& text);

// An amount as an edit form shows it, exactly as stored: 349.6 -> "349.6", 350 -> "350".
QString amountField(double amount);

} // namespace kelvora::hms
