#pragma once

// The one renderer of the client's line icons: 24 x 24 SVG shapes drawn with a 1.8 stroke, round caps
// and joins, in one colour (its alpha as the opacity), at `size` logical pixels for the screen's pixel
// ratio. Each icon set keeps its own table of shapes and draws them here.
//
// The shapes are read here, without Qt Svg: <path d>, <circle cx cy r> and <rect x y width height rx ry>,
// each with an optional fill="none" or fill="#rrggbb" (drawn under the line) and an optional
// comp-op="dst-out" (Qt Svg's compositing: the shape is cut out of what is drawn before it, so a filled
// drawing keeps its inner lines as gaps in the fill). Any other element, attribute or value is not drawn,
// with a warning the first time it is met.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace kelvora {

// Transparent when `shapes` is empty.
QPixmap lineIconPixmap(const QString& shapes, const QColor& color, int size);

// The same icon as an image at the given pixel ratio: safe to draw on any thread, so icons a screen
// paints can be drawn off the UI thread while it is built.
QImage lineIconImage(const QString& shapes, const QColor& color, int size, qreal ratio);

// The pixel ratio lineIconPixmap draws for.
qreal screenPixelRatio();

// A set of drawings by name, each drawn once per name, colour and size and kept. An unknown name draws
// nothing.
class LineIconSet {
public:
    explicit LineIconSet(QHash<QString, QString> drawings) : m_drawings(std::move(drawings)) {}
    QPixmap pixmap(const QString& name, const QColor& color, int size) const;

private:
    QHash<QString, QString> m_drawings;
    mutable QHash<QString, QPixmap> m_drawn;
};

} // namespace kelvora
