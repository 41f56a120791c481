#pragma once

// Rebuilding what holds the widget being clicked. A button's `clicked` (or any widget's signal) may
// ask for the part around it to be drawn again; deleting that part at once deletes the sender while
// Qt is still inside its signal, and the program ends. The old part is hidden at once and deleted
// after the event being handled; the new one takes its place at once.

class QLayout;
class QScrollArea;
class QWidget;

namespace kelvora {

// Empties `layout`: its widgets are hidden and deleted after the event being handled; what is not a
// widget (a spacing, a stretch) goes at once.
void clearLater(QLayout* layout);

// Puts `content` into `area` in place of the widget it shows, which is hidden and deleted later.
void replaceLater(QScrollArea* area, QWidget* content);

} // namespace kelvora
