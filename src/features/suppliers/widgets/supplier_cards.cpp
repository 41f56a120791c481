/*
 * Paints one supplier card and fixes where its controls stand. The geometry comes first: the
 * avatar and menu rectangles it yields are what the painting measures from, downwards from the
 * avatar and leftwards from the menu. The text is laid out by measured widths, so each part starts
 * where the one before it ended. Nothing is kept between calls; the font, pen and brush stay on
 * the painter from one step to the next, so each step sets what it needs before it measures or
 * draws.
 */
#include "features/suppliers/widgets/supplier_cards.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/card_painting.h"
#include "widgets/icons/party_icons.h"

#include <QPainter>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;
const QColor kActive = AppColors::green600;

// A small label over a value: one figure of the card's foot; returns its right edge.
int paintFigure(QPainter* p, int x, int top, const QString& label, const QString& value, const QColor& colour)
{
    // The font goes on the painter before the width is taken, since the metrics are made from
    // p->font().
    p->setFont(interFont(10, QFont::Normal));
    p->setPen(AppColors::textGrey);
    const int labelWidth = QFontMetrics(p->font()).horizontalAdvance(label);
    p->drawText(QRect(x, top, labelWidth + 2, 14), Qt::AlignLeft | Qt::AlignVCenter, label);
    p->setFont(interFont(13, QFont::DemiBold));
    p->setPen(colour);
    const int valueWidth = QFontMetrics(p->font()).horizontalAdvance(value);
    p->drawText(QRect(x, top + 15, valueWidth + 2, 18), Qt::AlignLeft | Qt::AlignVCenter, value);
    // The wider of the two lines decides: at x 14 a label of 50 and a value of 70 give 84, and a
    // caller adding 28 starts the next figure at 112.
    return x + std::max(labelWidth, valueWidth);
}

} // namespace

PartyCardGeometry SupplierCardDelegate::cardGeometry(const QRect& item, bool selectionMode) const
{
    // The controls stand on the line of the name, above the card's divider.
    const QRect card = partyCardRect(item, rowHeight);
    // The line lies 36 pixels under the card's top.
    return partyCardControls(card, card.top() + 14 + 22, selectionMode);
}

void SupplierCardDelegate::paintContent(QPainter* p, const PartyCardGeometry& g, int row) const
{
    const SupplierResponse& s = party(row);
    p->setPen(Qt::NoPen);
    p->setBrush(s.isActive ? kTeal : AppColors::hint);
    p->drawEllipse(g.avatar);
    p->setPen(AppColors::white);
    p->setFont(interFont(17, QFont::Bold));
    // A supplier without a name still gets a letter in its circle.
    p->drawText(g.avatar, Qt::AlignCenter, s.name.isEmpty() ? QStringLiteral("S") : s.name.left(1).toUpper());

    // The name, the contact person under it, the badge before the menu.
    const int left = g.avatar.right() + 14;
    const QString badge = s.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive");
    p->setFont(interFont(10, QFont::Bold));
    const int badgeWidth = QFontMetrics(p->font()).horizontalAdvance(badge) + 12;
    // Laid out from the right: the badge ends 8 pixels before the menu and the name gets what is
    // left, so the badge is measured first, in its own font.
    const int badgeLeft = g.menu.left() - 8 - badgeWidth;
    p->setFont(interFont(15, QFont::Bold));
    p->setPen(AppColors::text);
    const bool contact = !s.contactPerson.isEmpty();
    // Without a contact person the 22-pixel line is centred on the avatar by starting 11 above its
    // centre. On a very narrow card the width stops at 0 instead of going negative.
    const QRect nameLine(left, contact ? g.avatar.top() : g.avatar.center().y() - 11, std::max(0, badgeLeft - 8 - left), 22);
    p->drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(s.name, Qt::ElideRight, nameLine.width()));
    if (contact) {
        p->setFont(interFont(12, QFont::Normal));
        p->setPen(AppColors::textGrey);
        // QRect::bottom() is the last row inside the rectangle: a name line from 100, 22 high,
        // ends at 121, so this text starts at 123 with one row free between them.
        p->drawText(QRect(left, nameLine.bottom() + 2, nameLine.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(s.contactPerson, Qt::ElideRight, nameLine.width()));
    }
    paintCardBadge(p, badgeLeft, QRect(badgeLeft, g.avatar.center().y() - 11, badgeWidth, 22), badge,
                   s.isActive ? kActive : AppColors::textGrey);
    p->drawPixmap(g.menu.center() - QPoint(9, 9), partyIcon(QStringLiteral("more"), AppColors::textGrey, 18));

    // The divider, the contact line, the figures.
    const int inner = g.card.left() + 14;
    const int innerRight = g.card.right() - 14;
    const int divider = g.avatar.bottom() + 10;
    p->setPen(QPen(AppColors::border, 1));
    p->drawLine(inner, divider, innerRight, divider);
    int x = inner;
    const int contactTop = divider + 8;
    for (const auto& [icon, text] : {std::pair{"phone", s.phone}, {"email", s.email}, {"receipt", s.gstNumber}}) {
        // A skipped part leaves x alone, so the next one takes its place without a gap. With fewer
        // than 60 pixels left nothing more is begun: at x 345 and a right edge of 400, 405 is too
        // far.
        if (text.isEmpty() || x + 60 > innerRight)
            continue;
        x = paintCardIconText(p, x, contactTop, innerRight, icon, text) + 18;
    }
    const int figuresTop = contactTop + 24;
    x = paintFigure(p, inner, figuresTop, QStringLiteral("Purchased"), formatRupeesWhole(s.totalPurchased),
                    AppColors::text) + 28;
    x = paintFigure(p, x, figuresTop, QStringLiteral("Paid"), formatRupeesWhole(s.totalPaid), AppColors::text) + 28;
    // A balance of 0 or below is grey, not red.
    paintFigure(p, x, figuresTop, QStringLiteral("Outstanding"), formatRupeesWhole(s.outstandingAmount),
                s.outstandingAmount > 0 ? AppColors::error : AppColors::textGrey);
    if (s.medicineCount > 0) {
        p->setFont(interFont(12, QFont::DemiBold));
        p->setPen(kTeal);
        p->drawText(QRect(inner, figuresTop + 8, innerRight - inner, 20), Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("%1 medicines").arg(s.medicineCount));
    }
}

} // namespace kelvora
