#include "widgets/drawn_once.h"

#include <QPainter>
#include <QPixmapCache>

namespace kelvora {

QPixmap drawnOnce(QPainter* p, const QString& key, const QSize& size, const std::function<void(QPainter&)>& draw,
                  bool opaque)
{
    const qreal ratio = p->device()->devicePixelRatioF();
    // The size and the ratio (in hundredths) as characters of their own: the key is only compared.
    const QString fullKey = key + QChar(0x1F) + QChar(char16_t(size.width())) + QChar(char16_t(size.height()))
                            + QChar(char16_t(qRound(ratio * 100)));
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
