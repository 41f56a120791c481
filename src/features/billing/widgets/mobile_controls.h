#pragma once

// The controls that the compact counter's parts share: its search fields, square buttons, the mark of a
// running search, and the colours of its snack bars.

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kelvora::mobile_ui {

inline const QString kRed = QStringLiteral("#DC2626");
inline const QString kGreen = QStringLiteral("#16A34A");
inline const QString kDark = QStringLiteral("#323232");

QLineEdit* searchBox(const QString& name, const QString& hint, QWidget* parent);
QPushButton* squareButton(const QString& text, const QString& name, const QString& tip, QWidget* parent);
// Shown at the right end of field while its search runs (keep it placed with placeBusyMark).
QLabel* busyMark(QLineEdit* field);
void placeBusyMark(QLabel* mark, QLineEdit* field);

} // namespace kelvora::mobile_ui
