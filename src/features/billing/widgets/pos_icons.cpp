/*
 * Draws the counter's icons as line art in code, so one shape serves any colour and size. posIcon
 * prepares a transparent pixmap and a scaled painter for each of two pixel densities, and draw
 * then works in grid units without knowing the final size.
 */
#include "features/billing/widgets/pos_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelvora {

namespace {

// Draws on a 24 × 24 grid.
void draw(QPainter& p, PosIcon kind)
{
    switch (kind) {
    case PosIcon::Calendar:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15), 2, 2);
        p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        for (double x : {8.0, 12.0, 16.0})
            p.drawPoint(QPointF(x, 14.5));
        break;
    case PosIcon::Person:
    case PosIcon::PersonSearch:
        p.drawEllipse(QPointF(kind == PosIcon::Person ? 12 : 10, 8), 4, 4);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. This is
        // the upper half of the ellipse, the shoulders, from y 14 down to 21.
        p.drawArc(QRectF(kind == PosIcon::Person ? 4 : 2, 14, 16, 14), 0, 180 * 16);
        if (kind == PosIcon::PersonSearch) {
            p.drawEllipse(QPointF(18, 16), 3, 3);
            p.drawLine(QPointF(20.2, 18.2), QPointF(22.5, 20.5));
        }
        break;
    case PosIcon::Upload:
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        p.drawLine(QPointF(7, 9), QPointF(12, 4));
        p.drawLine(QPointF(17, 9), QPointF(12, 4));
        p.drawPolyline(QPolygonF{QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)});
        break;
    case PosIcon::Receipt: {
        QPainterPath paper;
        paper.moveTo(6, 3);
        paper.lineTo(18, 3);
        paper.lineTo(18, 21);
        // Walks the torn edge from right to left in four teeth 3 wide: i = 0 goes to (16.5, 19.5)
        // and (15, 21), i = 3 ends at (6, 21).
        for (int i = 0; i < 4; ++i) {
            paper.lineTo(16.5 - 3 * i, 19.5);
            paper.lineTo(15 - 3 * i, 21);
        }
        paper.lineTo(6, 21);
        paper.closeSubpath();
        p.drawPath(paper);
        for (double y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(9, y), QPointF(15, y));
        break;
    }
    case PosIcon::Cart:
        p.drawPolyline(QPolygonF{QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 8),
                                 QPointF(6.2, 8)});
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        break;
    case PosIcon::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        break;
    case PosIcon::Sync:
        // Two arcs of 150 degrees, from 30 to 180 and from 210 to 360, leave gaps of 30 degrees
        // between them.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF{QPointF(16, 3), QPointF(19, 6.5), QPointF(15, 8)});
        p.drawPolyline(QPolygonF{QPointF(8, 21), QPointF(5, 17.5), QPointF(9, 16)});
        break;
    }
}

} // namespace

QIcon posIcon(PosIcon kind, const QColor& color, int size)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        // For size 18 the second pass makes 36 × 36 pixels at ratio 2, which still measures 18 ×
        // 18 for the painter. The scale is then 18 / 24 = 0.75, and the pen of 2 becomes 1.5.
        QPixmap pixmap(int(size * ratio), int(size * ratio));
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap holds undefined pixels, so it has to be cleared before drawing.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        draw(p, kind);
        // Ends painting before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kelvora
