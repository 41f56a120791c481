#pragma once

// The small line icons of the window frame and the sidebar, drawn from SVG paths in one colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kelvora {

// `name` is one of the names in shell_icons.cpp ("dashboard", "billing", "bell", "close", ...); `filled`
// draws the solid variant where there is one (the selected sidebar item).
QPixmap shellIconPixmap(const QString& name, const QColor& color, int size, bool filled = false);
QIcon shellIcon(const QString& name, const QColor& color, int size = 18, bool filled = false);

} // namespace kelvora
