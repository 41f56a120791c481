/*
 * Lays out and paints the inside of a customer's card. The geometry comes first: the card and its
 * controls are derived from the item's rectangle, and painting then works within them. The right
 * column has a fixed width and is placed from the menu button leftwards, and its left edge limits
 * how far the name, the contact line and the business may run. Nothing is stored between calls;
 * the painter's pen, brush and font carry over from one step to the next, so their order matters.
 */
#include "features/customers/widgets/customer_cards.h"

#include "core/date_text.h"
#include "core/name_initials.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/card_painting.h"
#include "widgets/icons/party_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvora {

namespace {

// Shared by the avatar and the "B2B" badge, so both mark a wholesale customer in one colour.
const QColor kWholesale = AppColors::violet600;
const QColor kTeal = AppColors::primary;

} // namespace

PartyCardGeometry CustomerCardDelegate::cardGeometry(const QRect& item, bool selectionMode) const
{
    // Uses the same rowHeight the constructor hands to the base, so the card drawn and the row
    // reserved for it agree.
    const QRect card = partyCardRect(item, rowHeight);
    return partyCardControls(card, card.center().y(), selectionMode);
}

void CustomerCardDelegate::paintContent(QPainter* p, const PartyCardGeometry& g, int row) const
{
    const Customer& c = party(row);
    // No pen while the disc is filled, or it would get an outline; the initials need the pen set
    // again.
    p->setPen(Qt::NoPen);
    p->setBrush(c.isWholesale ? kWholesale : kTeal);
    p->drawEllipse(g.avatar);
    p->setPen(AppColors::white);
    p->setFont(interFont(15, QFont::Bold));
    p->drawText(g.avatar, Qt::AlignCenter, nameInitials(c.name.value_or(QString()), QStringLiteral("?")));

    // The right column: what the customer has bought.
    const int rightWidth = 150;
    // With the menu button's left edge at 900 the column starts at 900 - 8 - 150 = 742.
    const QRect right(g.menu.left() - 8 - rightWidth, g.card.top() + 14, rightWidth, g.card.height() - 28);
    p->setPen(AppColors::text);
    p->setFont(interFont(15, QFont::Bold));
    p->drawText(QRect(right.left(), right.top(), right.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
                formatRupees(c.totalPurchasesAmount));
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    // Only exactly one is singular; zero reads "0 invoices".
    const QString invoices = c.totalInvoices == 1 ? QStringLiteral("1 invoice")
                                                  : QStringLiteral("%1 invoices").arg(c.totalInvoices);
    p->drawText(QRect(right.left(), right.top() + 22, right.width(), 16), Qt::AlignRight | Qt::AlignVCenter, invoices);
    p->drawText(QRect(right.left(), right.top() + 40, right.width(), 16), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Since ") + localText(c.createdAt, QStringLiteral("dd MMM yyyy")));

    // The left column: who the customer is.
    const int left = g.avatar.right() + 14;
    const int maxRight = right.left() - 12;
    p->setFont(interFont(15, QFont::DemiBold));
    p->setPen(AppColors::text);
    const QFontMetrics nameMetrics(p->font());
    // Room is kept for the badges before the name is shortened: 44 for "B2B", 64 for "Inactive",
    // 108 for both. With left 77 and maxRight 730 the name then gets 653 - 108 = 545 pixels; on a
    // very narrow card the width stops at zero instead of going negative.
    const int badges = (c.isWholesale ? 44 : 0) + (!c.isActive ? 64 : 0);
    const QRect nameLine(left, g.card.top() + 12, std::max(0, maxRight - left - badges), 22);
    const QString name = nameMetrics.elidedText(c.name.value_or(QString()), Qt::ElideRight, nameLine.width());
    p->drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured on the shortened name, so the badges follow the visible text and not the end of its
    // line.
    int x = left + nameMetrics.horizontalAdvance(name) + 8;
    if (c.isWholesale)
        x = paintCardBadge(p, x, nameLine, QStringLiteral("B2B"), kWholesale) + 6;
    if (!c.isActive)
        paintCardBadge(p, x, nameLine, QStringLiteral("Inactive"), AppColors::error);

    // The phone and the email share a line, each only when the customer has one; a customer with
    // neither has the business right under the name.
    int y = nameLine.bottom() + 6;
    const QString phone = c.phoneNumber.value_or(QString());
    int along = left;
    if (!phone.isEmpty())
        along = paintCardIconText(p, along, y, maxRight, "phone", phone) + 16;
    // The email needs more than 40 pixels of room: with maxRight at 730 it is drawn from 689 but
    // left out from 690.
    if (!c.email.isEmpty() && along + 40 < maxRight)
        along = paintCardIconText(p, along, y, maxRight, "email", c.email) + 16;
    if (along > left)
        y += 20;
    // The test for text also ensures that the optional holds a value before it is dereferenced.
    if (!c.businessName.value_or(QString()).isEmpty())
        paintCardIconText(p, left, y, maxRight, "business", *c.businessName);

    // Half of the 18 pixel icon is taken off the centre to get its top left corner.
    const QPoint dots = g.menu.center() - QPoint(9, 9);
    p->drawPixmap(dots, partyIcon(QStringLiteral("more"), AppColors::textGrey, 18));
}

} // namespace kelvora
