#pragma once

#include <QRectF>

#include <memory>

class QPainter;

namespace kelvora {

// The small layout layer of printed documents. A block knows the size it wants within a width and
// paints itself into a rectangle; units are points (the page writer paints at 72 units per inch).
// Blocks are immutable once built and belong to the thread that lays out the document.
class Block {
public:
    virtual ~Block() = default;
    // The size the block takes when it may be at most `maxWidth` wide.
    virtual QSizeF measure(double maxWidth) const = 0;
    // Paints into `rect`; a rectangle larger than the measured size is filled as each block says.
    virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
};
using BlockPtr = std::shared_ptr<const Block>;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Offset of a child of size `inner` aligned inside `outer`.
QPointF alignedIn(const QRectF& outer, const QSizeF& inner, HAlign h, VAlign v);

} // namespace kelvora
