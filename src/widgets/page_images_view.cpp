/*
 * Paints a column of page images through one PreviewTransform matrix and turns drags, wheel turns
 * and pinches into changes of that transform. Pages are laid out in unscaled units, so zooming and
 * panning leave the layout alone. An input handler alters m_transform and then calls changed(),
 * which repaints and tells listeners. columnHeight and paintEvent add up the same heights and
 * gaps, and must stay in step for a fitted column to match what is drawn.
 */
#include "widgets/page_images_view.h"

#include "core/theme/app_colors.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace kelvora {

PageImagesView::PageImagesView(Look look, QWidget* parent)
    : QWidget(parent), m_look(look), m_transform(look.fit, look.limits)
{
    setObjectName(QStringLiteral("pageImagesView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

// With a Box look the current zoom and position survive a change of pages. The other looks get a
// new fit box, and if no viewport size is known yet, the fit is left to the first layout.
void PageImagesView::setPages(QList<QImage> pages)
{
    m_pages = std::move(pages);
    if (m_look.fitTo != Look::FitTo::Box) {
        m_transform.setFitBox(QSizeF(m_look.pageWidth, m_look.fitTo == Look::FitTo::Column ? columnHeight() : 0));
        if (m_transform.viewport()) {
            fitToScreen();
            return;
        }
    }
    update();
}

double PageImagesView::columnHeight() const
{
    // A 1600 by 2400 image at a page width of 800 and a gap of 10 adds 800 * 2400 / 1600 + 20 =
    // 1220. Images without a width are skipped, which also avoids dividing by zero.
    double height = 0;
    for (const QImage& page : m_pages) {
        if (page.width() > 0)
            height += m_look.pageWidth * page.height() / page.width() + 2 * m_look.gap;
    }
    return height;
}

void PageImagesView::zoomIn()
{
    m_transform.zoomBy(PreviewTransform::kZoomInStep);
    changed();
}

void PageImagesView::zoomOut()
{
    m_transform.zoomBy(PreviewTransform::kZoomOutStep);
    changed();
}

void PageImagesView::fitToScreen()
{
    m_transform.fitToScreen();
    changed();
}

void PageImagesView::changed()
{
    update();
    Q_EMIT transformChanged();
}

void PageImagesView::takeLayout()
{
    if (!isVisible() || width() <= 0 || height() <= 0)
        return;
    // The fit follows the layout that first gave a size, once that layout is done.
    if (m_transform.layout(QSizeF(size())))
        QTimer::singleShot(0, this, [this] { fitToScreen(); });
}

void PageImagesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    takeLayout();
}

void PageImagesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    takeLayout();
}

void PageImagesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent promises that the whole widget is painted here, so the ground is filled
    // first, before the transform is set and while rect() still means widget coordinates.
    painter.fillRect(rect(), AppColors::greyBar);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(m_transform.matrix());
    double y = 0;
    for (const QImage& page : m_pages) {
        if (page.width() <= 0)
            continue;
        const double height = m_look.pageWidth * page.height() / page.width();
        const QRectF card(0, y + m_look.gap, m_look.pageWidth, height);
        if (m_look.cards) {
            // A soft shadow: a few widening, fading outlines under the card.
            for (int i = 1; i <= 4; ++i) {
                QPainterPath shadow;
                shadow.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 2 + i, 2 + i);
                painter.fillPath(shadow, QColor(0, 0, 0, 10));
            }
            painter.fillRect(card, Qt::white);
        }
        painter.drawImage(card, page);
        y += height + 2 * m_look.gap;
    }
}

void PageImagesView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void PageImagesView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    // Pans by the step since the last move event, so m_dragFrom has to advance each time or the
    // distance would be added again.
    m_transform.panBy(event->position() - m_dragFrom);
    m_dragFrom = event->position();
    changed();
}

void PageImagesView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    QWidget::mouseReleaseEvent(event);
}

void PageImagesView::wheelEvent(QWheelEvent* event)
{
    // A purely sideways turn is passed on to the parent. Otherwise 120 gives a factor of 1.1, 240
    // gives 1.21 and -120 gives 1 / 1.1, so a notch back undoes a notch forward.
    const QPoint steps = event->angleDelta();
    if (steps.y() == 0)
        return event->ignore();
    // One notch of a wheel (120) zooms by a tenth.
    m_transform.gestureZoom(std::pow(1.1, steps.y() / 120.0), event->position());
    changed();
    event->accept();
}

bool PageImagesView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a relative change: 0.05 becomes a factor of 1.05.
            m_transform.gestureZoom(1 + gesture->value(), gesture->position());
            changed();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace kelvora
