#pragma once

// Pieces every screen of the books lays out the same way: the title, a field with its caption above
// it, a white card, a caption's check message under a field, and the "Success"/"Error" snack bars.

#include <QString>


class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace kelvora {

// The screen's title in the top row ("screenTitle").
QLabel* screenTitle(const QString& text, QWidget* parent);

// `field` under its grey caption, in a box of their own.
QWidget* labelledField(const QString& caption, QWidget* field, QWidget* parent);

// A white card with a border and rounded corners, named `name`.
QFrame* whiteCard(const QString& name, QWidget* parent);

// The teal save button of a form: a save icon and `text` ("Save (Ctrl+A)"), named `name`.
QPushButton* makeSaveButton(const QString& text, const QString& name, QWidget* parent);

// The red line under a field that tells what is wrong with it; hidden while empty.
QLabel* fieldProblem(const QString& name, QWidget* parent);
void showProblem(QLabel* problem, const QString& text);

// An amount typed into a voucher form, as it is sent: a decimal number (blanks around it ignored, a sign
// and an exponent allowed), its digits also grouped by commas in thousands or the Indian way ("1,000",
// "1,00,000", "1,234,567.50"); 0 for anything else ("abc", "1,0"). Nothing is refused here: a negative
// amount is sent as typed, and the server decides.
double typedAmount(const QString& text);

// "Success: <message>" on green, or "Error: <message>" on red.
void reportOutcome(QWidget* context, bool success, const QString& message);

} // namespace kelvora
