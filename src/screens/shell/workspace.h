#pragma once

// The workspace: one page per tab, each built inside that tab's own state scope; only the active tab's
// page is shown, the others stay built and keep their state while hidden.

#include <QPointer>
#include <QStackedWidget>

#include <map>

namespace kelvora {

class ProviderContainer;
class TabScopes;
class TabsNotifier;

class ShellWorkspace : public QStackedWidget {
    Q_OBJECT
public:
    // Finds the tabs' scopes in `container`; when they are renewed (restart, sign-out), every page is
    // built again in the new ones.
    ShellWorkspace(ProviderContainer& container, TabsNotifier& tabs, QWidget* parent = nullptr);

    // The page of the tab with this id (it holds the screen for the tab's index), or null.
    QWidget* pageOf(const QString& tabId) const;
    // The screen inside that page, or null.
    QWidget* screenOf(const QString& tabId) const;

private:
    // Both held by pointers that clear when the widget goes: a screen (or its page) may be destroyed
    // from under the workspace (its own close, a sheet taking it with it), and is then made anew at the
    // next sync instead of being hidden or deleted a second time.
    struct Page {
        QPointer<QWidget> frame;
        QPointer<QWidget> screen;
        int navIndex = -1;
    };

    void sync();
    void dropAllPages();
    void buildScreen(const QString& tabId, Page& page, int navIndex);

    ProviderContainer& m_container;
    QPointer<TabsNotifier> m_tabs;
    QPointer<TabScopes> m_scopes;
    std::map<QString, Page> m_pages;
};

} // namespace kelvora
