#pragma once

// A short message in a coloured bar at the bottom of the window, gone after a few seconds. Each shown
// bar is a QLabel named "snackBar" on the top-level window.

#include <QColor>
#include <QString>

class QWidget;

namespace kelvora {

struct SnackColors {
    static inline const QColor green{0x10, 0xB9, 0x81};
    static inline const QColor brightGreen{0x22, 0xC5, 0x5E};
    static inline const QColor red{0xEF, 0x44, 0x44};
    static inline const QColor darkRed{0xDC, 0x26, 0x26};
    static inline const QColor dark{0x11, 0x18, 0x27};
    static inline const QColor teal{0x0D, 0x94, 0x88};
};

void showSnackBar(QWidget* from, const QString& text, const QColor& background, int milliseconds = 4000);

// The texts of the bars shown so far in this process, oldest first (for tests and diagnostics).
const QStringList& shownSnackBars();

} // namespace kelvora
