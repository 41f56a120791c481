#pragma once

// The screen that a workspace tab shows for each navigation index. A screen is plugged in with one line
// of the table in main_screens.cpp; until then its index shows a plain page with the screen's title.

#include <QString>
#include <QWidget>

#include <functional>

namespace kelvora {

class ProviderContainer;

// Builds a screen inside a tab: `scope` is the tab's own scope (per-tab forms resolve there, everything
// else in the application-wide container). When the tab closes or its scope is renewed, the screen is
// deleted one turn of the event loop after the scope's holders: a screen never touches a state holder
// from its destructor.
using ScreenFactory = std::function<QWidget*(ProviderContainer& scope, QWidget* parent)>;

struct MainScreen {
    QString name;   // shown on the placeholder page
    ScreenFactory create;
};

// The screen of an index; an index without one shows the dashboard.
const MainScreen& mainScreenFor(int navIndex);

} // namespace kelvora
