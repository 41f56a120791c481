#include "widgets/drawn_once.h"

#include <QPainter>
#include <QPixmapCache>

namespace kelvora {

QPixmap drawnOnce(QPainter* p, const QString& key, const QSize& size, const std::function<void(QPainter&)>& draw,
                  bool opaque)
{
    const qreal ratio = p->device()->devicePixelRatioF();
    const QString fullKey = key + QStringLiteral("/%1x%2@%3").arg(size.width()).arg(size.height()).arg(ratio);
    QPixmap drawn;
    if (QPixmapCache::find(fullKey, &drawn))
        return drawn;
    drawn = QPixmap(size * ratio);
    drawn.setDevicePixelRatio(ratio);
    if (!opaque)
        drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    draw(painter);
    painter.end();
    QPixmapCache::insert(fullKey, drawn);
    return drawn;
}

} // namespace kelvora
