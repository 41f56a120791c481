#pragma once

// Small pieces the simple screens build alike: a label that shows its text as plain text (never as
// markup, so server or user text is safe in it), and a page that centres a few parts one below another.

#include <QString>

#include <initializer_list>

class QLabel;
class QMenu;
class QRect;
class QWidget;

namespace kelvora {

// `name` may be empty.
QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent);

// A page under `parent` with `parts` (reparented to it) centred in a column.
QWidget* centredColumn(QWidget* parent, std::initializer_list<QWidget*> parts, const QString& name = {});

// Opens `menu` under `anchor` (in `over`'s coordinates) from its left edge, or ending at its right edge
// where the menu would otherwise run past the window's right edge (a card's menu button at the end of a row).
void popupUnder(QMenu* menu, QWidget* over, const QRect& anchor);

// The grey grip at the top of a sheet that rises from the bottom of a window: 40 x 4, rounded, named
// "sheetGrip".
QWidget* sheetGrip(QWidget* parent);
// The grip centred in a band 20 px high named "sheetHandle", under a resize cursor: the band a sheet is
// dragged by (its owner watches the band's mouse events).
QWidget* sheetHandle(QWidget* parent);

} // namespace kelvora
