#pragma once

// The fixed Alt+letter navigation list of the window, and the screen names the hints overlay is given.

#include <QString>
#include <QVector>

#include <optional>

namespace kelvora {

struct ShortcutDefinition {
    QString identifier;            // "nav." + the screen's name
    int key = 0;                   // Qt::Key of the letter pressed with Alt
    std::optional<int> navIndex;   // absent: the notifications page
};

// The navigation shortcuts: the Alt keys of the table of destinations, in its order, then Alt+N for the
// notifications; no other Alt+letter chord is bound.
const QVector<ShortcutDefinition>& navigationShortcuts();

// The definition bound to Alt + this letter key, or null.
const ShortcutDefinition* navigationShortcutFor(int key);

// "dashboard", "billing", ... for the navigation index; empty for an index without a name.
QString screenNameForIndex(int navIndex);

} // namespace kelvora
