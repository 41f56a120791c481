#pragma once

// What the tests of both reconcile pages do alike: find the page open over the window, write a bill file
// to pick, and open the challans' incoming list.

#include "features/challans/screens/challan_shell_screen.h"
#include "features/challans/screens/incoming_challan_list_screen.h"
#include "support/settle.h"
#include "support/shown.h"
#include "widgets/page_window.h"

#include <QApplication>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>

namespace kelvora::testing {

// The visible page over the window whose screen is a Screen, or null.
template <class Screen>
Screen* openPageOf()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible())
            if (auto* screen = qobject_cast<Screen*>(page->screen()))
                return screen;
    return nullptr;
}

// A file `name` in `files` for the bill dialog to pick (the server's recognition is recorded, so any bytes do).
inline QString billFile(const QTemporaryDir& files, const QString& name)
{
    const QString path = files.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4 a supplier's bill");
    return path;
}

// Shows `shell` at 1100 x 900 on its incoming tab: the incoming list once loaded, null when it is not
// shown or did not load.
inline IncomingChallanListScreen* showIncomingList(ChallanShellScreen& shell)
{
    shell.resize(1100, 900);
    if (!showActive(shell))
        return nullptr;
    shell.tabBar()->setCurrentIndex(1);
    auto* list = qobject_cast<IncomingChallanListScreen*>(shell.currentList());
    return list && settleNetwork() ? list : nullptr;
}

} // namespace kelvora::testing
