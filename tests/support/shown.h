#pragma once

// Windows on screen in a widget test, and the parts found in them by name.

#include <QApplication>
#include <QString>
#include <QWidget>

namespace kelvora::testing {

// Shows a top-level widget, waits until the window system has shown it and makes it the active window,
// as a person clicking into it would; false when it was never shown.
[[nodiscard]] bool showActive(QWidget& window);

// The visible top-level widget (a dialog, a popup) with this object name, as T; null when none shows.
template <class T = QWidget>
T* shownTopLevel(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            if (auto* found = qobject_cast<T*>(w))
                return found;
    return nullptr;
}

// The child of `root` with this object name, as T; null when there is none.
template <class T = QWidget>
T* named(QWidget* root, const QString& objectName)
{
    return root->findChild<T*>(objectName);
}

} // namespace kelvora::testing
