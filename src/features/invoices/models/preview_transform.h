#pragma once

// Pan and zoom of the invoice preview: where the column of page images is drawn in the preview area.
// A point p of the column is drawn at matrix().map(p). Holds no widget: the view hands it the size of
// its area on every layout and asks it for the matrix when it paints.

#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <optional>

namespace kelvora {

class PreviewTransform {
public:
    // The page box the fit is made for: an A5 landscape page at 96 pixels per inch.
    static constexpr double kPageWidth = 793;
    static constexpr double kPageHeight = 560;
    static constexpr double kFitMargin = 0.95;
    static constexpr double kMinTop = 10;
    static constexpr double kZoomInStep = 1.2;
    static constexpr double kZoomOutStep = 1 / 1.2;
    // Wheel and pinch keep the scale within these; the buttons do not.
    static constexpr double kGestureMinScale = 0.1;
    static constexpr double kGestureMaxScale = 5.0;

    // The area's size at a layout. True the first time a size arrives: the view then fits the page
    // once, right after that layout. Later sizes are kept without refitting.
    bool layout(QSizeF size);
    std::optional<QSizeF> viewport() const { return m_viewport; }

    // The first page fitted to the area and centred, its top at least kMinTop down. Nothing before the
    // first layout.
    void fitToScreen();
    // Zoom by `factor` about the centre of the area (in the column's own coordinates). Nothing before
    // the first layout.
    void zoomBy(double factor);
    // A wheel step or a pinch: zoom by `factor` about `anchor` (a point of the area), the resulting scale
    // kept within the gesture limits.
    void gestureZoom(double factor, QPointF anchor);
    void panBy(QPointF delta);

    const QTransform& matrix() const { return m_matrix; }
    double scale() const { return m_matrix.m11(); }

private:
    QTransform m_matrix;
    std::optional<QSizeF> m_viewport;
};

} // namespace kelvora
