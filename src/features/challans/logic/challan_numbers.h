#pragma once

// How a challan's amount field writes and reads its number.

#include <QString>

namespace kelvora {

namespace challan_form {

// The shortest text that reads back as the same number, always with a decimal point: 10.0, 12.5, 0.0.
QString decimalText(double value);
// The text trimmed and read as a decimal number; empty or unreadable text is 0.
double amountOfText(const QString& text);

} // namespace challan_form

} // namespace kelvora
