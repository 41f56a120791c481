#pragma once

#include <QRectF>

namespace kelvora {

// Page formats of printed documents, in points.
struct PageFormat {
    double width;
    double height;
    double margin;
    bool landscape;

    static PageFormat a5Landscape(double margin) { return {595.28, 419.53, margin, true}; }
    static PageFormat a4Portrait(double margin) { return {595.28, 841.89, margin, false}; }
    QRectF contentRect() const { return {margin, margin, width - 2 * margin, height - 2 * margin}; }
};

} // namespace kelvora
