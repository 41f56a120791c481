/*
 * Draws line icons at run time instead of loading images. posIcon prepares a transparent pixmap
 * for each of two pixel ratios, sets a pen without a brush and scales the painter from the grid to
 * the wanted size; draw then adds the strokes of one kind. Since draw sets neither colour nor line
 * width, the kinds share one look. Strokes are 2 grid units wide, so a shape needs at least 1 unit
 * of room to the edge of the grid.
 */
#include "widgets/pos_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelvora {

namespace {

// Draws on a 24 × 24 grid.
void draw(QPainter& p, PosIcon kind)
{
    // There is no default case: a kind without its own case leaves the pixmap fully transparent.
    switch (kind) {
    case PosIcon::Calendar:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15), 2, 2);
        p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        // A point drawn with the round pen is a dot as wide as the line, 2 units.
        for (double x : {8.0, 12.0, 16.0})
            p.drawPoint(QPointF(x, 14.5));
        break;
    case PosIcon::Person:
    case PosIcon::PersonSearch:
        // With the magnifier the figure moves 2 units left, to make room for the lens at the lower
        // right.
        p.drawEllipse(QPointF(kind == PosIcon::Person ? 12 : 10, 8), 4, 4);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so 0 to 180
        // * 16 is the upper half of the ellipse. For Person it runs from (20, 21) over (12, 14) to
        // (4, 21): the shoulders.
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
        // A polyline is not closed, which leaves the tray open at the top.
        p.drawPolyline(QPolygonF{QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)});
        break;
    case PosIcon::Receipt: {
        QPainterPath paper;
        paper.moveTo(6, 3);
        paper.lineTo(18, 3);
        paper.lineTo(18, 21);
        // Cuts the torn lower edge from right to left, four teeth of 3 units each. The first goes
        // from x 18 up to (16.5, 19.5) and down to (15, 21); the last ends at (6, 21), from where
        // closing the path draws the left edge.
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
        // The last point ends on the slanted side, which passes x = 6 at y = 8, so the basket
        // looks closed although the line is open.
        p.drawPolyline(QPolygonF{QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 8),
                                 QPointF(6.2, 8)});
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        break;
    case PosIcon::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        // The lens's rim lies at 10.5 + 6 × 0.707, about 14.7, on the diagonal, so the handle
        // starting at 15 touches it.
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        break;
    case PosIcon::Sync:
        // The arcs cover 30 to 180 and 210 to 360 degrees, leaving two gaps of 30. The second
        // arrowhead is the first turned by half a circle about (12, 12): (19, 6.5) becomes (5,
        // 17.5). Move one and the other has to follow.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF{QPointF(16, 3), QPointF(19, 6.5), QPointF(15, 8)});
        p.drawPolyline(QPolygonF{QPointF(8, 21), QPointF(5, 17.5), QPointF(9, 16)});
        break;
    case PosIcon::PointOfSale:
        p.drawRoundedRect(QRectF(3, 10, 18, 11), 2, 2);
        p.drawPolyline(QPolygonF{QPointF(7, 10), QPointF(7, 3), QPointF(17, 3), QPointF(17, 10)});
        p.drawLine(QPointF(10, 6.5), QPointF(14, 6.5));
        for (double x : {7.5, 12.0, 16.5})
            p.drawPoint(QPointF(x, 14));
        p.drawLine(QPointF(7, 17.5), QPointF(17, 17.5));
        break;
    case PosIcon::Edit:
        p.drawPolygon(QPolygonF{QPointF(4, 20), QPointF(4.8, 16), QPointF(15.5, 5.3), QPointF(18.7, 8.5), QPointF(8, 19.2)});
        // Runs parallel to the pencil's upper end, 2.2 units further down and to the left.
        p.drawLine(QPointF(13.3, 7.5), QPointF(16.5, 10.7));
        break;
    case PosIcon::Back:
        p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        p.drawPolyline(QPolygonF{QPointF(11, 5.5), QPointF(4.5, 12), QPointF(11, 18.5)});
        break;
    case PosIcon::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case PosIcon::Close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case PosIcon::Shelf:
        p.drawRect(QRectF(4, 3, 16, 18));
        p.drawLine(QPointF(4, 9), QPointF(20, 9));
        p.drawLine(QPointF(4, 15), QPointF(20, 15));
        break;
    case PosIcon::Warning:
        p.drawPolygon(QPolygonF{QPointF(12, 3.5), QPointF(21.5, 20), QPointF(2.5, 20)});
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
        break;
    case PosIcon::TrendUp:
        p.drawPolyline(QPolygonF{QPointF(3, 17), QPointF(9, 11), QPointF(13, 15), QPointF(21, 7)});
        p.drawPolyline(QPolygonF{QPointF(15, 7), QPointF(21, 7), QPointF(21, 13)});
        break;
    case PosIcon::Check:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF{QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)});
        break;
    case PosIcon::Blocked:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // Both ends lie on the circle: 12 ± 9 × 0.707 is about 5.6 and 18.4.
        p.drawLine(QPointF(5.6, 5.6), QPointF(18.4, 18.4));
        break;
    case PosIcon::CreditCard:
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        p.drawLine(QPointF(2.5, 10), QPointF(21.5, 10));
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
        break;
    case PosIcon::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF{QPointF(5, 6), QPointF(16, 3), QPointF(17, 6)});
        p.drawRoundedRect(QRectF(14, 11, 7, 4), 1, 1);
        break;
    case PosIcon::Medicine: // a capsule, turned
        // The origin moves to the centre first, so that the capsule turns about its own middle; a
        // negative angle turns it anticlockwise. Both add to the scale set by posIcon, and restore
        // brings the plain grid back.
        p.save();
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-9, -4, 18, 8), 4, 4);
        p.drawLine(QPointF(0, -4), QPointF(0, 4));
        p.restore();
        break;
    case PosIcon::Cloud: {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        // arcTo takes whole degrees, unlike drawArc, and a negative sweep runs clockwise. Each arc
        // is joined to the one before by a straight line: the left bulge ends at (6, 11), the top
        // follows, the right one ends at (18, 19), and closing the path draws the flat base.
        cloud.arcTo(QRectF(2, 11, 8, 8), 270, -180);
        cloud.arcTo(QRectF(6, 5, 11, 11), 160, -150);
        cloud.arcTo(QRectF(14, 10, 8, 9), 90, -180);
        cloud.closeSubpath();
        p.drawPath(cloud);
        break;
    }
    case PosIcon::ChevronDown:
        p.drawPolyline(QPolygonF{QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)});
        break;
    case PosIcon::ChevronUp:
        p.drawPolyline(QPolygonF{QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)});
        break;
    case PosIcon::Touch: // a pointing hand: finger and palm
        p.drawLine(QPointF(10, 12), QPointF(10, 4.5));
        p.drawArc(QRectF(8, 2.5, 4, 4), 0, 180 * 16);
        p.drawPolyline(QPolygonF{QPointF(12, 4.5), QPointF(12, 12)});
        p.drawPolyline(QPolygonF{QPointF(12, 10), QPointF(18, 11), QPointF(19, 15), QPointF(17, 21), QPointF(10, 21),
                                 QPointF(5, 15), QPointF(7, 13.5), QPointF(10, 15)});
        break;
    case PosIcon::Info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7.5));
        break;
    }
}

} // namespace

QIcon posIcon(PosIcon kind, const QColor& color, int size)
{
    QIcon icon;
    // One pixmap for normal and one for high-density screens: size 16 gives 16 and 32 pixels, and
    // QIcon picks the one that fits.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(int(size * ratio), int(size * ratio));
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, so it is cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The pixel ratio already doubles the painter's output, so only size counts here. Size 16
        // gives a factor of 0.667 and lines about 1.3 logical pixels wide. Dividing by 24.0 avoids
        // integer division, which would give 0.
        p.scale(size / 24.0, size / 24.0);
        QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        draw(p, kind);
        // Painting has to end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kelvora
