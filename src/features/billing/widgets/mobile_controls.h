#pragma once

// The controls that the compact counter's parts share: its search fields, and square buttons.

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kelvora::mobile_ui {

QLineEdit* searchBox(const QString& name, const QString& hint, QWidget* parent);
QPushButton* squareButton(const QString& text, const QString& name, const QString& tip, QWidget* parent);

} // namespace kelvora::mobile_ui
