#pragma once

// The one renderer of the client's line icons: 24 x 24 SVG shapes drawn with a 1.8 stroke, round caps
// and joins, in one colour (its alpha as the opacity), at `size` logical pixels for the screen's pixel
// ratio. Each icon set keeps its own table of shapes and draws them here.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace kelvora {

// Transparent when `shapes` is empty.
QPixmap lineIconPixmap(const QString& shapes, const QColor& color, int size);

} // namespace kelvora
