#pragma once

// Small helpers shared by the point-of-sale widgets: number fields, texts of numbers and money.

#include <QSize>
#include <QString>

#include <optional>

class QLayout;
class QLineEdit;
class QWidget;

namespace kelvora {

// A numeric field of the counter: only a leading run of digits, an optional point and two decimals.
QLineEdit* posNumberField(const QString& objectName, QWidget* parent);
// A percent of the counter (a discount, a GST rate): as a number field, and no more than 100 (a
// keystroke that would make it more is refused).
QLineEdit* posPercentField(const QString& objectName, QWidget* parent);
// Keeps a field at least minimumWidth wide and wide enough to show its whole text in its own font and
// look: a price of 13485.00 is never shown as "485.00". Follows text, font and style changes.
void fitWidthToText(QLineEdit* field, int minimumWidth);
// Fits the width again after a change of text made with the field's signals blocked.
void refitWidthToText(QLineEdit* field);
// Width left for the text inside a line field of the given width, after its frame, padding and margins.
int lineFieldTextRoom(const QLineEdit* field, int width);
// The bill's number field with its label "Invoice # (Auto)" above it, whole (a placeholder would vanish
// once a number is loaded): the label and the field in a column, to place in the header.
QLayout* invoiceNumberBlock(QLineEdit*& field, QWidget* parent);
// Text of a field read as a number; nullopt when it is empty or not a number.
std::optional<double> readNumber(const QString& text);
// The real-number text with a trailing ".0" removed (2 -> "2", 2.5 -> "2.5").
QString trimmedReal(double x);
// "₹" and two decimals.
QString rupees(double x);

} // namespace kelvora
