#include "screens/auth/card_shadow.h"

#include <QPainter>

#include <utility>

namespace kelvora {

namespace {

constexpr int kShadowLayers = 12;
// How far the shadow reaches past the card (12 pixels, 8 more below).
constexpr int kReach = kShadowLayers + 8;

// How far in the shadow's corners reach.
int cornerReach(int radius)
{
    return radius + kShadowLayers + 8;
}

// The small picture's size (in pixels at ratio 1): a card of the same corners with the reach round it.
QSize piecesSize(int radius)
{
    const int side = 2 * cornerReach(radius) + 1 + 2 * kReach;
    return {side, side};
}

} // namespace

void drawShadowLayers(QPainter& p, const QRectF& card, int radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(15, 23, 42, 3));
    for (int i = 1; i <= kShadowLayers; ++i)
        p.drawRoundedRect(card.adjusted(-i, -i + 8, i, i + 8), radius + i, radius + i);
}

void drawCardShadow(QPainter& p, const QRect& card, int radius, qreal ratio, QImage& pieces)
{
    const int corner = cornerReach(radius);
    const int scale = int(ratio);
    if (scale != ratio || card.width() <= 2 * corner || card.height() <= 2 * corner) {
        drawShadowLayers(p, card, radius);
        return;
    }
    const QSize size = piecesSize(radius);
    if (pieces.isNull() || pieces.devicePixelRatio() != ratio || pieces.size() != size * scale)
        pieces = cardShadowPieces(radius, ratio);
    // Columns and rows of the small picture: before the line, the line, after it; and where they go. A
    // side shows only outside the card, which covers everything inside its edge but the round corners:
    // across a side only the reach past the card is laid, not the part the card paints over.
    const int line = kReach + corner;
    struct Span {
        int from;   // in the small picture
        int length; // in the small picture
        int to;     // on the page
        int extent; // on the page
    };
    const auto span = [&](int start, int extent, int piece, bool acrossSide) -> Span {
        if (piece == 1)
            return {line, 1, start + corner, extent - 2 * corner};
        if (acrossSide)
            return piece == 0 ? Span{0, kReach, start - kReach, kReach}
                              : Span{size.width() - kReach, kReach, start + extent, kReach};
        return piece == 0 ? Span{0, line, start - kReach, line}
                          : Span{line + 1, size.width() - line - 1, start + extent - corner, size.width() - line - 1};
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue; // under the card
            const Span across = span(card.x(), card.width(), column, row == 1);
            const Span down = span(card.y(), card.height(), row, column == 1);
            const QRect source(across.from * scale, down.from * scale, across.length * scale, down.length * scale);
            p.drawImage(QRect(across.to, down.to, across.extent, down.extent), pieces, source);
        }
    }
}

QImage cardShadowPieces(int radius, qreal ratio)
{
    const int corner = cornerReach(radius);
    const QRect small(kReach, kReach, 2 * corner + 1, 2 * corner + 1);
    QImage pieces(piecesSize(radius) * int(ratio), QImage::Format_ARGB32_Premultiplied);
    pieces.setDevicePixelRatio(ratio);
    pieces.fill(Qt::transparent);
    {
        QPainter painter(&pieces);
        painter.setRenderHint(QPainter::Antialiasing);
        drawShadowLayers(painter, small, radius);
    }
    return pieces;
}

} // namespace kelvora
