#pragma once

// The window's snack bar: one short message in a coloured bar at the foot of a window, gone after a
// few seconds (on the clock, core/clock.h); a new message replaces the one on show and starts its time
// again. Shown through AppNotification::snackBar.

#include "core/theme/app_colors.h"

#include <QColor>
#include <QLabel>

#include <chrono>

namespace kelvora {

class Timer;

// The backgrounds the screens use.
struct SnackColors {
    static inline const QColor dark = AppColors::snackBackground;
    static inline const QColor green = AppColors::success;
    static inline const QColor brightGreen = AppColors::green500;
    static inline const QColor darkGreen = AppColors::green600;
    static inline const QColor red = AppColors::error;
    static inline const QColor darkRed = AppColors::red600;
    static inline const QColor orange = AppColors::orange500;
    static inline const QColor teal = AppColors::primary;
};

struct SnackBarOptions {
    QColor background = SnackColors::dark;
    std::chrono::milliseconds duration{4000};
    bool infoIcon = false; // an information mark before the text
    int bottom = 24;       // the bar's distance from the foot of the window
};

// The bar itself: a label named "snackBar", a direct child of the window it is shown in.
class SnackBar : public QLabel {
    Q_OBJECT
public:
    explicit SnackBar(QWidget* window);

    void present(const QString& text, const SnackBarOptions& options);
    const QColor& background() const { return m_background; }
    bool hasInfoIcon() const { return m_infoIcon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Timer* m_timer = nullptr;
    QColor m_background;
    bool m_infoIcon = false;
    int m_bottom = 24;
};

} // namespace kelvora
