#pragma once

// Pan and zoom of a column of page images (the invoice preview, a supplier's bill): where the column is
// drawn in its area. A point p of the column is drawn at matrix().map(p). Holds no widget: the view
// hands it the size of its area on every layout and asks it for the matrix when it paints.

#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <optional>

namespace kelvora {

class PreviewTransform {
public:
    // The invoice's page box: an A5 landscape page at 96 pixels per inch.
    static constexpr double kPageWidth = 793;
    static constexpr double kPageHeight = 560;
    static constexpr double kFitMargin = 0.95;
    static constexpr double kMinTop = 10;
    static constexpr double kZoomInStep = 1.2;
    static constexpr double kZoomOutStep = 1 / 1.2;
    // Wheel and pinch keep the invoice's scale within these; the buttons do not.
    static constexpr double kGestureMinScale = 0.1;
    static constexpr double kGestureMaxScale = 5.0;

    // What "fit" fits into the area: `box` (of the column's coordinates) scaled by `margin`, centred;
    // a box without height fits its width alone, top at `minTop`.
    struct Fit {
        QSizeF box{kPageWidth, kPageHeight};
        double margin = kFitMargin;
        double minTop = kMinTop;
    };
    // The scales wheel and pinch keep within: plain scales, or multiples of the fitted scale.
    struct Limits {
        double min = kGestureMinScale;
        double max = kGestureMaxScale;
        bool relativeToFit = false;
    };

    PreviewTransform() = default;
    PreviewTransform(Fit fit, Limits limits) : m_fit(fit), m_limits(limits) {}

    // The area's size at a layout. True the first time a size arrives: the view then fits the page
    // once, right after that layout. Later sizes are kept without refitting.
    bool layout(QSizeF size);
    std::optional<QSizeF> viewport() const { return m_viewport; }

    // A new box to fit (the column changed); takes effect at the next fitToScreen.
    void setFitBox(QSizeF box) { m_fit.box = box; }

    // The box fitted to the area and centred, its top at least minTop down. Nothing before the first
    // layout.
    void fitToScreen();
    // Zoom by `factor` about the centre of the area (in the column's own coordinates). Nothing before
    // the first layout.
    void zoomBy(double factor);
    // A wheel step or a pinch: zoom by `factor` about `anchor` (a point of the area), the resulting scale
    // kept within the limits.
    void gestureZoom(double factor, QPointF anchor);
    void panBy(QPointF delta);

    const QTransform& matrix() const { return m_matrix; }
    double scale() const { return m_matrix.m11(); }

private:
    Fit m_fit;
    Limits m_limits;
    double m_fitScale = 1; // the scale of the last fit
    QTransform m_matrix;
    std::optional<QSizeF> m_viewport;
};

} // namespace kelvora
