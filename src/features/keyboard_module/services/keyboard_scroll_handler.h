#pragma once

// Page Up, Page Down, Home, End and Ctrl+Up/Down for the window's scrolling areas, without first
// clicking into them. Stateless; the global keyboard handler calls it for keys nothing deeper consumed
// while no text field has the focus.

#include <QPointer>

class QAbstractScrollArea;
class QWidget;

namespace kelvora {

class KeyboardScrollHandler {
public:
    // The distance of Ctrl+Up and Ctrl+Down, in pixels.
    static constexpr int smallStep = 100;
    static constexpr int animationMs = 200;

    // Page Down, Page Up, Home and End whatever the modifiers; the up and down arrows only with Ctrl.
    static bool isScrollKey(int key, bool ctrlHeld);

    // The area to scroll below `start`: the first scrolling area, in tree order, that encloses another
    // scrolling element (a list, a text box, a text field); else the area that encloses the focused
    // widget; else none. Only visible widgets count, so the pages of hidden tabs are never scrolled.
    static QAbstractScrollArea* findNearestScrollController(QWidget* start);

    // Moves `area` to the key's target (clamped to its range), animated; true when the position was
    // going to change, false when there is no area, the key is no scroll key, or the area is already
    // where the key would take it. `pageHeight` is in pixels.
    static bool handleScrollKey(int key, QAbstractScrollArea* area, bool ctrlHeld, int pageHeight);
};

} // namespace kelvora
