#pragma once

// Small helpers shared by the point-of-sale widgets: number fields, texts of numbers and money.

#include <QString>

#include <optional>

class QLineEdit;
class QWidget;

namespace kelvora {

// A numeric field of the counter: only a leading run of digits, an optional point and two decimals.
QLineEdit* posNumberField(const QString& objectName, QWidget* parent);
// Text of a field read as a number; nullopt when it is empty or not a number.
std::optional<double> readNumber(const QString& text);
// The real-number text with a trailing ".0" removed (2 -> "2", 2.5 -> "2.5").
QString trimmedReal(double x);
// "₹" and two decimals.
QString rupees(double x);

} // namespace kelvora
