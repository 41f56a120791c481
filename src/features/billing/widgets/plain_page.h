#pragma once

// A titled page with only a Close button, for a screen of another part of the program that the counter
// opens but that is not there yet.

#include <QString>

class QDialog;
class QWidget;

namespace kelvora {

// Opens the page over parent (it deletes itself when closed) and gives it back.
QDialog* openPlainPage(const QString& title, QWidget* parent);

} // namespace kelvora
