/*
 * Draws the small parts of a card straight onto the painter it is given, each function working
 * from the coordinates it receives and keeping nothing between calls. The two functions that draw
 * text return an x position, so a caller can place the next piece to the right of it. Pen, brush
 * and font are changed without a save or restore, so whatever is painted next has to set its own.
 */
#include "widgets/card_painting.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/party_icons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace kelvora {

int paintCardBadge(QPainter* p, int x, const QRect& line, const QString& text, const QColor& colour)
{
    p->setFont(interFont(10, QFont::Bold));
    // The 12 extra pixels leave 6 on each side of the centred text: a text 30 wide gives a pill 42
    // wide.
    const int w = QFontMetrics(p->font()).horizontalAdvance(text) + 12;
    const QRect pill(x, line.center().y() - 9, w, 18);
    QColor fill = colour;
    fill.setAlpha(30);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(pill, 9, 9);
    p->setPen(colour);
    p->drawText(pill, Qt::AlignCenter, text);
    // QRect::right() is left + width - 1, so a pill at 100 that is 42 wide gives 141.
    return pill.right();
}

int paintCardIconText(QPainter* p, int x, int y, int maxRight, const char* icon, const QString& text)
{
    p->drawPixmap(x, y + 1, partyIcon(QString::fromLatin1(icon), AppColors::textGrey, 14));
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textSecondary);
    const QFontMetrics fm(p->font());
    const int left = x + 20;
    // Held at 0 or more, because the text's start at x + 20 may already lie past maxRight.
    const QString shown = fm.elidedText(text, Qt::ElideRight, std::max(0, maxRight - left));
    p->drawText(QRect(left, y, maxRight - left, 16), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return left + fm.horizontalAdvance(shown);
}

void paintCardCheckbox(QPainter* p, const QRect& box, bool selected, const QColor& colour)
{
    p->setPen(QPen(selected ? colour : AppColors::hint, 1.5));
    p->setBrush(selected ? colour : AppColors::white);
    p->drawRoundedRect(box, 4, 4);
    if (selected) {
        p->setPen(QPen(AppColors::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF o = box.topLeft();
        p->drawPolyline(QPolygonF{o + QPointF(5, 10.5), o + QPointF(8.5, 14), o + QPointF(15, 6.5)});
    }
}

void paintCardSpinner(QPainter* p, const QRect& row, int angle, const QColor& colour)
{
    const QRect ring(row.center().x() - 10, row.center().y() - 10, 20, 20);
    p->setPen(QPen(AppColors::border, 2.5));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(ring);
    p->setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so the
    // minus sign makes a growing angle turn clockwise: 90 starts the quarter arc at six o'clock.
    p->drawArc(ring, -angle * 16, 90 * 16);
}

} // namespace kelvora
