// The sign-in card's shadow laid out in pieces looks as the twelve rectangles drawn whole once the card
// is painted over it: on a page colour, round cards of several sizes and places, at pixel ratios 1 and 2
// (and 1.5, drawn whole).

#include "screens/auth/card_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace kelvora;

namespace {

constexpr int kRadius = 24;

QImage page(QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0xF0, 0xF4, 0xF8));
    return image;
}

// The card painted over its shadow, as the sign-in screen paints it.
void coverWithCard(QImage& image, const QRect& card)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), kRadius, kRadius);
    p.fillPath(shape, Qt::white);
}

// The largest difference in any colour channel.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

class CardShadowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void piecesLookAsTheLayers_data()
    {
        QTest::addColumn<QRect>("card");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("sign-in card") << QRect(190, 116, 900, 600) << 1.0;
        QTest::newRow("odd sizes and places") << QRect(37, 41, 301, 199) << 1.0;
        QTest::newRow("just past the corners") << QRect(30, 30, 2 * 44 + 2, 2 * 44 + 2) << 1.0;
        QTest::newRow("too small for pieces") << QRect(30, 30, 60, 60) << 1.0;
        QTest::newRow("ratio 2") << QRect(40, 50, 321, 203) << 2.0;
        QTest::newRow("ratio 1.5") << QRect(40, 50, 321, 203) << 1.5;
    }

    void piecesLookAsTheLayers()
    {
        QFETCH(QRect, card);
        QFETCH(qreal, ratio);
        const QSize size(card.right() + 60, card.bottom() + 60);
        QImage layers = page(size, ratio);
        {
            QPainter p(&layers);
            p.setRenderHint(QPainter::Antialiasing);
            drawShadowLayers(p, card, kRadius);
        }
        QImage pieces = page(size, ratio);
        QImage kept;
        {
            QPainter p(&pieces);
            p.setRenderHint(QPainter::Antialiasing);
            drawCardShadow(p, card, kRadius, ratio, kept);
        }
        // Twelve blends rounded one by one against one blend of their sum: a few levels at most. A piece
        // out of place by a pixel differs by far more along a whole edge.
        // Compared with the card over both: what it covers may be left out.
        coverWithCard(layers, card);
        coverWithCard(pieces, card);
        QVERIFY2(largestDifference(layers, pieces) <= 4, qPrintable(QString::number(largestDifference(layers, pieces))));
        // The shadow is there at all: below the card's bottom edge the page is darker.
        const QPoint below(card.center().x(), card.bottom() + 10);
        QVERIFY(QColor(pieces.pixel(below * ratio)).lightness() < QColor(0xF0, 0xF4, 0xF8).lightness());
    }
};

QTEST_MAIN(CardShadowTest)
#include "tst_card_shadow.moc"
