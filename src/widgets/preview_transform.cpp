/*
 * Keeps the pan and zoom of the column as one matrix that takes column points to area points.
 * layout() stores the area's size, without which fitToScreen() and zoomBy() do nothing. A fit
 * replaces the matrix and records its scale, while zooms and pans multiply onto the matrix already
 * there.
 */
#include "widgets/preview_transform.h"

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
    if (!m_viewport || m_fit.box.width() <= 0)
        return;
    const double w = m_viewport->width();
    const double h = m_viewport->height();
    const QSizeF box = m_fit.box;
    const bool widthOnly = box.height() <= 0;
    const double s = widthOnly ? w * m_fit.margin / box.width()
                               : std::min(w * m_fit.margin / box.width(), h * m_fit.margin / box.height());
    // With the default fit, an area of 1000 x 600 gives s = min(950 / 793, 570 / 560), about
    // 1.018: the page is drawn 570 high, so ty is 15 and tx about 96.
    const double tx = (w - box.width() * s) / 2;
    const double ty = widthOnly ? m_fit.minTop : std::max((h - box.height() * s) / 2, m_fit.minTop);
    m_matrix = QTransform(s, 0, 0, s, tx, ty);
    m_fitScale = s;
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
    const double base = m_limits.relativeToFit ? m_fitScale : 1.0;
    // The limits hold for the resulting scale, not for the step: between 0.1 and 5, a scale of 4.5
    // zoomed by 1.2 stops at 5, so f is about 1.11.
    const double target = std::clamp(current * factor, m_limits.min * base, m_limits.max * base);
    const double f = target / current;
    // The point under the anchor stays there.
    m_matrix = m_matrix * QTransform::fromTranslate(-anchor.x(), -anchor.y()) * QTransform::fromScale(f, f)
               * QTransform::fromTranslate(anchor.x(), anchor.y());
}

void PreviewTransform::panBy(QPointF delta)
{
    // Multiplied on the right, so delta counts in area pixels whatever the scale.
    m_matrix = m_matrix * QTransform::fromTranslate(delta.x(), delta.y());
}

} // namespace kelvora
