#pragma once

// The row of workspace tabs above the workspace, with the "+" that opens a new tab.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace kelvora {

class TabsNotifier;

class ShellTabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 32;

    explicit ShellTabStrip(TabsNotifier& tabs, QWidget* parent = nullptr);

    // The entry of the tab at this place (objectName "workspaceTab_<place>"), or null.
    QWidget* tabEntry(int place) const;

private:
    void rebuild();

    QPointer<TabsNotifier> m_tabs;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QList<QWidget*> m_entries;
};

} // namespace kelvora
