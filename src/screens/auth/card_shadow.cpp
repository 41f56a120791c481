#include "screens/auth/card_shadow.h"

#include <QPainter>

#include <utility>

namespace kelvora {

namespace {

constexpr int kShadowLayers = 12;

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
    // How far the shadow reaches past the card (12 pixels, 8 more below), and how far in its corners reach.
    constexpr int kReach = kShadowLayers + 8;
    const int corner = radius + kShadowLayers + 8;
    const int scale = int(ratio);
    if (scale != ratio || card.width() <= 2 * corner || card.height() <= 2 * corner) {
        drawShadowLayers(p, card, radius);
        return;
    }
    const QRect small(kReach, kReach, 2 * corner + 1, 2 * corner + 1);
    const QSize size(small.width() + 2 * kReach, small.height() + 2 * kReach);
    if (pieces.isNull() || pieces.devicePixelRatio() != ratio || pieces.size() != size * scale) {
        pieces = QImage(size * scale, QImage::Format_ARGB32_Premultiplied);
        pieces.setDevicePixelRatio(ratio);
        pieces.fill(Qt::transparent);
        QPainter painter(&pieces);
        painter.setRenderHint(QPainter::Antialiasing);
        drawShadowLayers(painter, small, radius);
    }
    // Columns and rows of the small picture: before the line, the line, after it; and where they go.
    const int line = kReach + corner;
    const int from[3] = {0, line, line + 1};
    const int length[3] = {line, 1, size.width() - line - 1};
    const auto place = [&](int start, int extent, int piece) {
        const int lengths[3] = {length[0], extent - 2 * corner, length[2]};
        const int starts[3] = {start - kReach, start + corner, start + extent - corner};
        return std::pair{starts[piece], lengths[piece]};
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue; // under the card
            const auto [x, width] = place(card.x(), card.width(), column);
            const auto [y, height] = place(card.y(), card.height(), row);
            const QRect source(from[column] * scale, from[row] * scale, length[column] * scale, length[row] * scale);
            p.drawImage(QRect(x, y, width, height), pieces, source);
        }
    }
}

} // namespace kelvora
