#pragma once

// The main screens a workspace tab can show, one row each: its navigation index, titles, sidebar item,
// Alt key, command palette words and the factory that builds it. The navigation titles, the sidebar, the
// command palette, the Alt+letter shortcuts, their hints and the tab's screen all read this one table.
//
// The rows name screen classes of every feature, so the table itself is the application's
// (src/screens/shell/main_screens.cpp); it is handed down once at start-up with `useDestinations`,
// before any window is made.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <span>

namespace kelvora {

class ProviderContainer;

// Builds a screen inside a tab: `scope` is the tab's own scope (per-tab forms resolve there, everything
// else in the application-wide container). When the tab closes or its scope is renewed, the screen is
// deleted one turn of the event loop after the scope's holders: a screen never touches a state holder
// from its destructor.
using ScreenFactory = std::function<QWidget*(ProviderContainer& scope, QWidget* parent)>;

struct Destination {
    int index = -1;            // a NavigationIndex
    QString title;             // the screen's name; also the tab's title unless `titlesItsTab` is false
    bool titlesItsTab = true;  // false: the tab reads "New Tab"
    QString screenName;        // "billing": the name the shortcut hints are given; empty for none

    // The sidebar's item, in table order; `dividerBefore` draws a line above it.
    QString sidebarLabel;
    QString icon;              // of the sidebar item and the palette's entry
    bool dividerBefore = false;
    bool administratorsOnly = false;

    // Alt + this letter (a Qt::Key) opens the screen; 0 for none.
    int altKey = 0;
    QString shortcutName;      // the shortcut's identifier after "nav."
    QString hintLabel;         // the shortcut's line in the hints overlay

    // The palette's "Go to" entry; none when the label is empty.
    QString paletteLabel;
    QStringList paletteWords;

    ScreenFactory create;
};

// Hands the table down; its indexes are unique and it lives for the whole run.
void useDestinations(std::span<const Destination> table);

// The table in its order (empty before `useDestinations`).
std::span<const Destination> destinations();

// The row of this index, or null.
const Destination* destinationAt(int index);

// "Alt+D" for a row's key; empty for a row without one.
QString altKeyText(const Destination& destination);

} // namespace kelvora
