#pragma once

// A piece painted once and then copied: what many rows or cards paint alike (a card's frame, a status
// pill, a table's cell of the same contents and size) is painted into a pixmap kept in Qt's pixmap
// cache under `key` (with the size and the device's pixel ratio), and each later paint is one copy.

#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

namespace kelvora {

// The pixmap of `key` at `size` for the device p paints on, painted by `draw` when not kept. An
// `opaque` piece paints every one of its pixels itself (the pixmap is not cleared first, and text on
// it is drawn as on the window); another starts transparent. `draw` sets its own render hints.
QPixmap drawnOnce(QPainter* p, const QString& key, const QSize& size, const std::function<void(QPainter&)>& draw,
                  bool opaque = false);

} // namespace kelvora
