#pragma once

// Small pieces the simple screens build alike: a label that shows its text as plain text (never as
// markup, so server or user text is safe in it), and a page that centres a few parts one below another.

#include <QString>

#include <initializer_list>

class QLabel;
class QWidget;

namespace kelvora {

// `name` may be empty.
QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent);

// A page under `parent` with `parts` (reparented to it) centred in a column.
QWidget* centredColumn(QWidget* parent, std::initializer_list<QWidget*> parts, const QString& name = {});

} // namespace kelvora
