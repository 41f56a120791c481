#pragma once

// Checks for a window laid out at a given size, as a person would look at it: every fixed text whole
// (not narrower than it needs, not cut by the edge of what holds it), user data cut only with "…".

#include <QString>
#include <QStringList>

class QWidget;

namespace kelvora::testing {

// One line per text under root that is not shown whole: a label, button, check box or tab narrower or
// lower than its text needs, or cut off by the edge of a widget that holds it (the inside of a scroll
// area scrolls, and is not counted). Labels that cut their own text with "…" (user data) pass. A
// drop-down (not editable) shows each of its entries whole in its box once chosen, and in its open list
// (opened and closed again here, to be laid out as the user sees it); one of names from data, which
// the theme draws cut with "…" (kElidesChosenText), only in its list.
QStringList clippedTexts(QWidget* root);

// With KELVORA_GRAB_DIR set, saves what widget shows as <dir>/<name>.png; gives the path, or "".
QString saveGrab(QWidget* widget, const QString& name);

} // namespace kelvora::testing
