#pragma once

// The icons of the command palette and the hints overlay: the window's own line icons plus the few
// drawings only the keyboard layer uses.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace kelvora {

QPixmap keyboardIconPixmap(const QString& name, const QColor& color, int size);

} // namespace kelvora
