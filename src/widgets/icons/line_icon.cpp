#include "widgets/icons/line_icon.h"

#include "widgets/icons/svg_path_data.h"

#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

namespace {

// One element of an icon's drawing, in the 24 x 24 units of its view box.
struct Shape {
    enum class Kind { Path, Circle, Rect };
    Kind kind = Kind::Path;
    QPainterPath path; // Kind::Path
    QRectF bounds;     // a circle's square, a rectangle
    int rx = 0;        // a rectangle's corners, in percent of half its width and height
    int ry = 0;
    std::optional<QRgb> fill; // drawn under the line when set
    bool cut = false;         // comp-op="dst-out": taken out of what is drawn before it instead of drawn
};
using Drawing = std::vector<Shape>;

// What the drawings do not use is reported once per kind, the first time it is met, and not drawn.
void warnOnce(const QString& what)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        QMutexLocker lock(&mutex);
        if (told.contains(what))
            return;
        told.insert(what);
    }
    qWarning("line icon: %s is not drawn", qPrintable(what));
}

// A plain number (no unit); nullopt when it is something else.
std::optional<qreal> length(QStringView text)
{
    bool ok = false;
    const qreal value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The attributes each element may have.
bool knownAttribute(QStringView element, QStringView name)
{
    if (name == u"fill" || name == u"comp-op")
        return true;
    if (element == u"path")
        return name == u"d";
    if (element == u"circle")
        return name == u"cx" || name == u"cy" || name == u"r";
    return name == u"x" || name == u"y" || name == u"width" || name == u"height" || name == u"rx" || name == u"ry";
}

// Reads one element into `shape`; false (with a warning) for what this reader does not know.
bool readShape(QStringView element, const QXmlStreamAttributes& attributes, Shape& shape)
{
    if (element != u"path" && element != u"circle" && element != u"rect") {
        warnOnce(QStringLiteral("the element <%1>").arg(element));
        return false;
    }
    QHash<QString, qreal> numbers;
    QStringView pathData;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringView name = attribute.qualifiedName();
        if (!knownAttribute(element, name)) {
            warnOnce(QStringLiteral("the attribute %1 of <%2>").arg(name, element));
            return false;
        }
        if (name == u"d") {
            pathData = attribute.value();
            continue;
        }
        if (name == u"comp-op") {
            // The one compositing the sets use: a filled drawing's inner lines cut out of its fill.
            if (attribute.value() != u"dst-out") {
                warnOnce(QStringLiteral("the comp-op \"%1\"").arg(attribute.value()));
                return false;
            }
            shape.cut = true;
            continue;
        }
        if (name == u"fill") {
            if (attribute.value() == u"none")
                continue;
            const QColor colour = attribute.value().startsWith(u'#') ? QColor::fromString(attribute.value()) : QColor();
            if (!colour.isValid()) {
                warnOnce(QStringLiteral("the fill \"%1\"").arg(attribute.value()));
                return false;
            }
            shape.fill = colour.rgb();
            continue;
        }
        const auto value = length(attribute.value());
        if (!value) {
            warnOnce(QStringLiteral("the %1 \"%2\" of <%3>").arg(name, attribute.value(), element));
            return false;
        }
        numbers.insert(name.toString(), *value);
    }

    if (element == u"path") {
        SvgPathData data = readSvgPathData(pathData);
        if (!data.error.isEmpty())
            warnOnce(QStringLiteral("the rest of the path data (%1)").arg(data.error));
        shape.kind = Shape::Kind::Path;
        // Filled as SVG fills by default: by the winding of the outline.
        data.path.setFillRule(Qt::WindingFill);
        shape.path = std::move(data.path);
        return !shape.path.isEmpty();
    }
    if (element == u"circle") {
        const qreal r = numbers.value(QStringLiteral("r"));
        const QPointF centre(numbers.value(QStringLiteral("cx")), numbers.value(QStringLiteral("cy")));
        shape.kind = Shape::Kind::Circle;
        shape.bounds = QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        return r > 0;
    }
    shape.kind = Shape::Kind::Rect;
    shape.bounds = QRectF(numbers.value(QStringLiteral("x")), numbers.value(QStringLiteral("y")),
                          numbers.value(QStringLiteral("width")), numbers.value(QStringLiteral("height")));
    // One corner radius given stands for both; neither is more than half the side. They are kept in whole
    // percents of half the side, rounded down (2 on a side of 18 draws as 1.98), as Qt Svg drew them when
    // it drew these icons: the same pixels as then.
    const auto rx = numbers.constFind(QStringLiteral("rx"));
    const auto ry = numbers.constFind(QStringLiteral("ry"));
    qreal cornerX = rx != numbers.constEnd() ? *rx : ry != numbers.constEnd() ? *ry : 0;
    qreal cornerY = ry != numbers.constEnd() ? *ry : cornerX;
    if (cornerX < 0 || cornerY < 0) {
        warnOnce(QStringLiteral("a negative corner radius of <rect>"));
        return false;
    }
    const qreal halfWidth = shape.bounds.width() / 2;
    const qreal halfHeight = shape.bounds.height() / 2;
    if (halfWidth > 0 && halfHeight > 0) {
        shape.rx = int(std::min(cornerX, halfWidth) * (100 / halfWidth));
        shape.ry = int(std::min(cornerY, halfHeight) * (100 / halfHeight));
    }
    return shape.bounds.width() > 0 && shape.bounds.height() > 0;
}

Drawing readDrawing(const QString& shapes)
{
    Drawing drawing;
    QXmlStreamReader xml(QStringLiteral("<g>%1</g>").arg(shapes));
    xml.readNextStartElement(); // the <g> around them
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        Shape shape;
        if (readShape(xml.name(), xml.attributes(), shape))
            drawing.push_back(std::move(shape));
    }
    if (xml.hasError())
        warnOnce(QStringLiteral("what follows the error in the shapes (%1) \"%2\"").arg(xml.errorString(), shapes));
    return drawing;
}

// Each fragment is read once: the sets draw the same shapes in several colours and sizes. The cache is
// asked from any thread (the sign-in screen draws its icons on the background pool).
std::shared_ptr<const Drawing> drawingOf(const QString& shapes)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Drawing>> read;
    QMutexLocker lock(&mutex);
    auto& drawing = read[shapes];
    if (!drawing)
        drawing = std::make_shared<const Drawing>(readDrawing(shapes));
    return drawing;
}

void drawShape(QPainter& painter, const Shape& shape)
{
    switch (shape.kind) {
    case Shape::Kind::Path: {
        // A copy of its own: a path keeps what the paint engine makes of it inside, so one path must not
        // be drawn on two threads at once.
        QPainterPath path;
        path.addPath(shape.path);
        path.setFillRule(Qt::WindingFill);
        painter.drawPath(path);
        break;
    }
    case Shape::Kind::Circle:
        painter.drawEllipse(shape.bounds);
        break;
    case Shape::Kind::Rect:
        if (shape.rx > 0 && shape.ry > 0)
            painter.drawRoundedRect(shape.bounds, shape.rx, shape.ry, Qt::RelativeSize);
        else
            painter.drawRect(shape.bounds);
        break;
    }
}

} // namespace

QImage lineIconImage(const QString& shapes, const QColor& color, int size, qreal ratio)
{
    // The format a pixmap with an alpha channel has on the raster platform: the same pixels either way.
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (shapes.isEmpty())
        return image;
    const std::shared_ptr<const Drawing> drawing = drawingOf(shapes);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(color.alphaF());
    painter.scale(size / 24.0, size / 24.0);
    const QPen line(QColor::fromRgb(color.rgb()), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const Shape& shape : *drawing) {
        // A cut takes its fill and line out of what is there, as Qt Svg composes "dst-out".
        painter.setCompositionMode(shape.cut ? QPainter::CompositionMode_DestinationOut
                                             : QPainter::CompositionMode_SourceOver);
        // The fill first, then the line over it, each blended on its own.
        if (shape.fill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgb(*shape.fill));
            drawShape(painter, shape);
        }
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        drawShape(painter, shape);
    }
    return image;
}

QPixmap lineIconPixmap(const QString& shapes, const QColor& color, int size)
{
    return QPixmap::fromImage(lineIconImage(shapes, color, size, screenPixelRatio()));
}

qreal screenPixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QPixmap LineIconSet::pixmap(const QString& name, const QColor& color, int size) const
{
    const QString key = name + QLatin1Char('/') + color.name(QColor::HexArgb) + QLatin1Char('/') + QString::number(size);
    auto it = m_drawn.constFind(key);
    if (it != m_drawn.constEnd())
        return *it;
    const QPixmap drawn = lineIconPixmap(m_drawings.value(name), color, size);
    m_drawn.insert(key, drawn);
    return drawn;
}

} // namespace kelvora
