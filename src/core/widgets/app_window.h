#pragma once

#include <QWidget>

namespace kelvora {

// The one desktop window: no system title bar (the views draw their own), 1280 x 800 centred on the
// screen (or the screen's free area, where that is smaller), never smaller than 960 x 600 (but for a
// screen smaller still), on the opaque page background.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1280, 800};
    static constexpr QSize kMinimumSize{960, 600};

    explicit AppWindow(QWidget* parent = nullptr);

    // Puts the root view in place, filling the window.
    void setRootView(QWidget* view);
    QWidget* rootView() const { return m_root; }

    // Shows the window centred on its screen (restored first if minimised), no larger than the screen's
    // free area (fitToArea), and gives it the focus.
    void showAndFocus();
    // Keeps the window, and its least size, within a screen's free area of this size: on a 960 x 600
    // screen the window is 960 x 600, on a larger one 1280 x 800 stays.
    void fitToArea(const QSize& area);

    // With KELVORA_EXIT_AFTER_FIRST_PAINT set, the process prints the line "KELVORA_FIRST_PAINT" once
    // the window has painted for the first time (then KELVORA_PRIVATE_DIRTY_KB and KELVORA_PROGRAM_CODE_KB,
    // its private memory and its own resident code at that moment) and quits; with KELVORA_GRAB_DIR set
    // too, it saves what it showed as first-paint.png there before quitting. The start-up benchmark and
    // tests use it.
    void exitAfterFirstPaintIfAsked();

Q_SIGNALS:
    // Once, after the first paint of the window has been flushed: the moment for work the first screen
    // does not need. Not emitted when the process leaves after its first paint.
    void firstPainted();

protected:
    bool event(QEvent* event) override;

private:
    QWidget* m_root = nullptr;
    bool m_reportFirstPaint = false;
    bool m_painted = false;
};

} // namespace kelvora
