#pragma once

// Everything the signed-in user sees: the title bar, the offline banner, the sidebar, and the tab strip
// over the workspace. Holds no state of its own beyond its access to the container: a new shell (after
// the restart or a sign-in) finds the tabs and every tab's forms where the old one left them.

#include "widgets/page_window.h"

#include <QPointer>
#include <QWidget>

namespace kelvora {

namespace accounting {
class CommandPalette;
}

class AppSidebar;

class ProviderContainer;
class ShellTabStrip;
class ShellTitleBar;
class ShellWorkspace;
class UpdateStateFollower;

class MainShellScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainShellScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AppSidebar* sidebar() const { return m_sidebar; }
    ShellTitleBar* titleBar() const { return m_titleBar; }
    ShellTabStrip* tabStrip() const { return m_tabStrip; }
    ShellWorkspace* workspace() const { return m_workspace; }

    // The sidebar's choice of a main screen.
    void onDestinationSelected(int navIndex);
    // Ctrl+K: "Create Journal Voucher", "View P&L" and "Bank Reconciliation", each opening the accounting
    // workspace on its screen. With `commandKeyLabels` the hints read "Cmd+" instead of "Ctrl+".
    accounting::CommandPalette* openAccountingPalette(bool commandKeyLabels = false);
    // Discards the application-wide holders the restart renews, then rebuilds the signed-in view.
    void performRestart();
    // The notification centre over the window, or null when it is closed.
    PageWindow* notificationsPage() const { return m_notifications; }

Q_SIGNALS:
    // After the first frame: the heartbeat and the background start-up work have been started.
    void started();
    // The server is reachable again after an outage: the dashboard and the customer list reload.
    void onlineRestored();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Page 1 of the customer list again, when the list exists.
    void reloadCustomers();
    // The dashboard's figures again, when its holder exists.
    void refreshDashboard();
    void startBackgroundWork();
    void confirmSignOut();
    void openNotifications();
    void closeWindow();

    ProviderContainer& m_container;
    AppSidebar* m_sidebar = nullptr;
    ShellTitleBar* m_titleBar = nullptr;
    ShellTabStrip* m_tabStrip = nullptr;
    ShellWorkspace* m_workspace = nullptr;
    UpdateStateFollower* m_updates = nullptr;
    QPointer<PageWindow> m_notifications; // the notification centre while it is open
    bool m_started = false;
    bool m_wasOnline = true;
};

} // namespace kelvora
