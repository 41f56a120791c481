#include "widgets/icons/line_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace kelvora {

QImage lineIconImage(const QString& shapes, const QColor& color, int size, qreal ratio)
{
    // The format a pixmap with an alpha channel has on the raster platform: the same pixels either way.
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (shapes.isEmpty())
        return image;
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\""
                                       " stroke=\"%1\" stroke-width=\"1.8\" stroke-linecap=\"round\""
                                       " stroke-linejoin=\"round\">%2</svg>")
                            .arg(color.name(QColor::HexRgb), shapes);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter painter(&image);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(0, 0, size, size));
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
