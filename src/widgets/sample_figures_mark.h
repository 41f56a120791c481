#pragma once

class QLabel;
class QWidget;

namespace kelvora {

// "Sample figures" in a small amber tag, named "sampleFigures": set beside the title of whatever shows
// fixed example figures rather than the tenant's own.
QLabel* sampleFiguresMark(QWidget* parent);

} // namespace kelvora
