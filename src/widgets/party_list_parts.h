#pragma once

// Pieces of the party list screens (customers, suppliers): the header band's pill buttons, an icon as a
// label, the centred message of an empty or failed list, and the red style of a delete button.

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace kelvora {

// The style of a red delete button (the selection bar's, a delete confirmation's).
extern const QString kPartyDeleteButtonStyle;

// A pill of the header band: the primary one white with a teal label, the other translucent.
QPushButton* partyHeaderButton(const char* icon, const QString& label, bool primary, QWidget* parent);

// A party icon (partyIcon's name) shown as a label.
QLabel* partyIconLabel(const char* icon, const QColor& colour, int size, QWidget* parent);

// A centred message of the list area: an icon over `text`; the page's layout is a QVBoxLayout to which
// more can be added (then a stretch, to keep it centred).
QWidget* partyCentredState(const char* icon, const QColor& colour, QLabel* text, QWidget* parent);

} // namespace kelvora
