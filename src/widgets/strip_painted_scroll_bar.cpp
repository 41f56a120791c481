#include "widgets/strip_painted_scroll_bar.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

namespace kelvora {

StripPaintedScrollBar::StripPaintedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void StripPaintedScrollBar::paintEvent(QPaintEvent* event)
{
    // The region being painted is the paint engine's system clip (in the device's pixels); each strip
    // narrows it, and the bar paints itself as Qt paints it, through the style, once per strip.
    QPaintEngine* engine = nullptr;
    {
        QPainter probe(this);
        engine = probe.paintEngine();
    }
    const QRegion whole = engine ? engine->systemClip() : QRegion();
    const QRect bounds = whole.boundingRect();
    if (!engine || engine->type() != QPaintEngine::Raster || whole.isEmpty() || bounds.height() <= kStripHeight) {
        QScrollBar::paintEvent(event);
        return;
    }
    for (int top = bounds.top(); top <= bounds.bottom(); top += kStripHeight) {
        engine->setSystemClip(whole & QRect(bounds.left(), top, bounds.width(), kStripHeight));
        QScrollBar::paintEvent(event);
    }
    engine->setSystemClip(whole);
}

} // namespace kelvora
