#pragma once

// The challans screen of the workspace: "Outgoing" and "Incoming" under a tab bar that changes only on
// a click; each list is made when its tab is shown. It always opens on "Outgoing".

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace kelvora {

class ProviderContainer;

class ChallanShellScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChallanShellScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return m_tabs; }
    QWidget* currentList() const;

private:
    void showTab(int index);

    ProviderContainer& m_scope;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
};

} // namespace kelvora
