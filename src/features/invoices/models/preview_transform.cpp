/*
 * Keeps one matrix that places the page column in the preview area. layout() must supply a size
 * before fitting or button zoom has any effect; gestures and panning need none. Each zoom or pan
 * multiplies onto the current matrix, while a fit replaces it.
 */
#include "features/invoices/models/preview_transform.h"

#include <algorithm>

namespace kelvora {

bool PreviewTransform::layout(QSizeF size)
{
    const bool first = !m_viewport.has_value();
    if (first || *m_viewport != size)
        m_viewport = size;
    return first;
}

void PreviewTransform::fitToScreen()
{
    if (!m_viewport)
        return;
    const double w = m_viewport->width();
    const double h = m_viewport->height();
    // The tighter side decides: an area of 1000 by 600 allows 1.198 across but 1.018 down, so
    // 1.018 is used and ty becomes 15.
    const double s = std::min(w * kFitMargin / kPageWidth, h * kFitMargin / kPageHeight);
    const double tx = (w - kPageWidth * s) / 2;
    const double ty = std::max((h - kPageHeight * s) / 2, kMinTop);
    m_matrix = QTransform(s, 0, 0, s, tx, ty);
}

void PreviewTransform::zoomBy(double factor)
{
    if (!m_viewport)
        return;
    const double cx = m_viewport->width() / 2;
    const double cy = m_viewport->height() / 2;
    // Scaled about the centre point taken in the column's coordinates, then drawn as before.
    m_matrix = QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(factor, factor)
               * QTransform::fromTranslate(cx, cy) * m_matrix;
}

void PreviewTransform::gestureZoom(double factor, QPointF anchor)
{
    const double current = scale();
    if (current <= 0)
        return;
    // Buttons can leave the scale outside the limits: from 6, any enlarging gesture brings it back
    // to 5.
    const double target = std::clamp(current * factor, kGestureMinScale, kGestureMaxScale);
    const double f = target / current;
    // The point under the anchor stays there.
    m_matrix = m_matrix * QTransform::fromTranslate(-anchor.x(), -anchor.y()) * QTransform::fromScale(f, f)
               * QTransform::fromTranslate(anchor.x(), anchor.y());
}

void PreviewTransform::panBy(QPointF delta)
{
    m_matrix = m_matrix * QTransform::fromTranslate(delta.x(), delta.y());
}

} // namespace kelvora
