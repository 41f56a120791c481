#pragma once

// Pieces that the cards of the party lists paint alike: a rounded badge, an icon before a line of text,
// the selection checkbox and the spinner row.

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace kelvora {

// A small rounded label ("B2B", "Inactive") at x, centred on the text line `line`; returns its right edge.
int paintCardBadge(QPainter* p, int x, const QRect& line, const QString& text, const QColor& colour);

// A party icon (partyIcon's name) and a text on one line from (x, y), elided before maxRight; returns
// where the text ended.
int paintCardIconText(QPainter* p, int x, int y, int maxRight, const char* icon, const QString& text);

// The selection checkbox of a card, ticked in `colour` when selected.
void paintCardCheckbox(QPainter* p, const QRect& box, bool selected, const QColor& colour);

// The turning spinner of the row after the last card.
void paintCardSpinner(QPainter* p, const QRect& row, int angle, const QColor& colour);

} // namespace kelvora
