#pragma once

// A scroll bar painted in strips of the height below which Qt's raster painter fills on its own thread.
// A fill over many lines (the style's groove and handle gradients over a tall table) is split by it among
// the threads of Qt's painting pool, each woken and waited for; a long list repainting its bar at every
// keystroke of a search spent most of the bar's time in those hand-offs. Painted a strip at a time, the
// same fills give the same pixels on the painting thread alone.

#include <QScrollBar>

namespace kelvora {

class StripPaintedScrollBar : public QScrollBar {
public:
    explicit StripPaintedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The tallest strip painted at once: fewer lines than the raster painter hands to other threads.
    static constexpr int kStripHeight = 88;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelvora
