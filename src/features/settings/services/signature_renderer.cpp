/*
 * Paints drawn or typed signatures into pictures and converts pictures to and from PNG and base64
 * text. The stroke functions work on a painter and width given by the caller;
 * renderDrawnSignature() applies them to a transparent image. Nothing is kept between calls, and
 * input that cannot be read as a picture gives an empty result, not an exception.
 */
#include "features/settings/services/signature_renderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace kelvora {

// For the points (0,0), (10,0), (20,0) and an empty entry the path moves to (0,0), curves to the
// midpoints (5,0) and (15,0), then runs straight to (20,0). Each inner point is a control point,
// which rounds the corners.
QPainterPath signatureStrokePath(const SignaturePoints& points)
{
    QPainterPath path;
    bool strokeStarts = true;
    // Looks one entry ahead, so a stroke reaches its last point only when an empty entry follows
    // it. Writing i + 1 < size() instead of subtracting keeps an empty list from wrapping the
    // unsigned size.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto& current = points[i];
        const auto& next = points[i + 1];
        if (!current) {
            strokeStarts = true;
            continue;
        }
        if (strokeStarts)
            path.moveTo(*current);
        if (!next)
            path.lineTo(*current);
        else
            path.quadTo(*current, (*current + *next) / 2.0);
        strokeStarts = false;
    }
    return path;
}

// Leaves its pen, brush and antialiasing hint set on the painter; a caller that paints on must
// save and restore its own.
void paintSignatureStrokes(QPainter& painter, const SignaturePoints& points, qreal width)
{
    QPen pen{QColor(QString::fromLatin1(kSignatureInk)), width};
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPainterPath path = signatureStrokePath(points);
    painter.drawPath(path);
    // A stroke of a single point has no length, and a zero-length path draws nothing: give it its
    // round end as a dot.
    const QBrush ink(pen.color());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // A lone point has the list's start or an empty entry before it and an empty entry after
        // it. At width 2.0 its dot has a radius of 1.0, matching the line's thickness.
        const bool starts = i == 0 || !points[i - 1];
        if (points[i] && starts && !points[i + 1]) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(*points[i], width / 2, width / 2);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
        }
    }
}

QImage renderDrawnSignature(const SignaturePoints& points)
{
    QImage image(kSignatureWidth, kSignatureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSignatureStrokes(painter, points, 2.0);
    painter.end();
    return image;
}

QFont signatureFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("cursive")});
    // Lets Qt choose a similar face where no family of the requested name is installed.
    font.setStyleHint(QFont::Cursive);
    font.setItalic(true);
    font.setPixelSize(pixelSize);
    return font;
}

QImage renderTypedSignature(const QString& name)
{
    QImage image(kSignatureWidth, kSignatureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString text = name.trimmed();

    // Lay the text out in lines of at most 280 px; the block is as wide as its widest line.
    QTextLayout layout(text, signatureFont(28));
    QTextOption option;
    // Breaks between words where possible, and inside a word that alone is wider than a line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    qreal width = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // 280 of the 300 px leaves at least 10 px free on each side once the block is centred.
        line.setLineWidth(280);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(QString::fromLatin1(kSignatureInk)));
    // A block 100 px wide and 34 px high starts at x = (300 - 100) / 2 = 100 and y = (150 - 34) /
    // 2 = 58. Lines within the block stay left-aligned.
    layout.draw(&painter, QPointF((kSignatureWidth - width) / 2, (kSignatureHeight - height) / 2));
    painter.end();
    return image;
}

std::optional<QByteArray> resizeSignatureImage(const QByteArray& fileBytes)
{
    QImage picture;
    if (!picture.loadFromData(fileBytes) || picture.isNull())
        return std::nullopt;
    const QImage squeezed = picture.scaled(kSignatureWidth, kSignatureHeight, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!squeezed.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

QString pngBase64(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

QImage decodeBase64Image(const QString& base64)
{
    // Strict decoding: by default Qt skips characters outside the base64 alphabet and would return
    // bytes for almost any text.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QImage image;
    // On bytes that are no picture the image stays null, which is the same answer as for bad
    // base64.
    image.loadFromData(*decoded);
    return image;
}

} // namespace kelvora
