#pragma once

#include <QImage>
#include <QRect>

class QPainter;
class QRectF;

namespace kelvora {

// The sign-in card's soft shadow: twelve faint rounded rectangles (corner radius `radius` plus one per
// step), each a pixel wider than the last and moved down 8 pixels.
void drawShadowLayers(QPainter& p, const QRectF& card, int radius);

// The same shadow, fast. It changes only round the corners: along each side every row (or column) of
// it is the same. So it is drawn once round a small card with the same corners and laid out in pieces:
// the corners as they are, the sides stretched from a line one pixel thick. Twelve antialiased
// rectangles the size of the card cost about 6 ms a paint; the pieces a small fraction of it. What the
// card covers is left out: its middle, and along its straight sides everything inside its edge (only
// its round corners let the shadow through). At a fractional pixel ratio a one-pixel line has no exact
// place, and the rectangles are drawn as they are. `pieces` keeps the small picture between paints.
void drawCardShadow(QPainter& p, const QRect& card, int radius, qreal ratio, QImage& pieces);

// The small picture drawCardShadow lays out in pieces, for corners of `radius` at a whole pixel ratio
// `ratio`. Drawn on any thread, so that a screen can have it made while it is being built.
QImage cardShadowPieces(int radius, qreal ratio);

} // namespace kelvora
