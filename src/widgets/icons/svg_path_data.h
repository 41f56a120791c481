#pragma once

// The path data of an SVG `d` attribute ("M3 7l9 6 9-6", "a2 2 0 012 2") as a QPainterPath, by the SVG
// grammar: every command, absolute and relative (M L H V C S Q T A Z), repeated without its letter,
// numbers written against each other ("1.5.5", "-1-2", "1e-2") and arc flags without separators. Arcs
// become cubic Béziers of at most 90 degrees each.

#include <QPainterPath>
#include <QString>
#include <QStringView>

namespace kelvora {

struct SvgPathData {
    QPainterPath path;
    // Empty when the whole text was read; else what was wrong, and `path` holds what came before it (an
    // SVG reader draws a path up to its first error).
    QString error;
};

SvgPathData readSvgPathData(QStringView d);

} // namespace kelvora
