#pragma once

// The store's signature as a picture: every signature made here (typed, drawn or uploaded) becomes one
// PNG of 300 x 150 pixels, kept as base64 text.

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>
#include "core/theme/css_colors.h"

namespace kelvora {

// The pointer positions drawn on the pad, in pad pixels; an empty entry ends a stroke.
using SignaturePoints = std::vector<std::optional<QPointF>>;

inline constexpr int kSignatureWidth = 300;
inline constexpr int kSignatureHeight = 150;
inline constexpr auto kSignatureInk = CSS_GREY_800;

// The path of the strokes: quadratic curves through the midpoints, a straight line to a stroke's last
// point (so a press without a move leaves a dot).
QPainterPath signatureStrokePath(const SignaturePoints& points);

// Strokes the path onto a painter with round ends in the ink colour.
void paintSignatureStrokes(class QPainter& painter, const SignaturePoints& points, qreal width);

// A transparent 300 x 150 picture of the strokes, 2.0 wide.
QImage renderDrawnSignature(const SignaturePoints& points);

// A transparent 300 x 150 picture of the name in the cursive family, italic, 28 px, wrapped at 280 px,
// the block of lines centred.
QImage renderTypedSignature(const QString& name);

// The font of the typed signature at a pixel size.
class QFont signatureFont(int pixelSize);

// An image file squeezed to exactly 300 x 150 (proportions not kept), as PNG; none when the bytes are
// not an image.
std::optional<QByteArray> resizeSignatureImage(const QByteArray& fileBytes);

QString pngBase64(const QImage& image);

// The image held as base64 text; a null image when it is not base64 of a picture.
QImage decodeBase64Image(const QString& base64);

} // namespace kelvora
