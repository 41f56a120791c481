#pragma once

// The settings screen (navigation index 14): a teal header with the tab bar, and six tabs: the user's
// profile, the store's settings, the staff accounts, master data, this machine's cards, bulk import.
// It opens on the tab last shown in this run.

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace kelvora {

class ProviderContainer;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    SettingsScreen(ProviderContainer& scope, QWidget* parent);

    QTabBar* tabBar() const { return m_tabs; }
    // The content of a tab (created the first time it is shown).
    QWidget* tabContent(int index);

    static constexpr int kProfile = 0, kStore = 1, kStaff = 2, kMasterData = 3, kDevices = 4, kBulkImport = 5;

private:
    QWidget* buildHeader();
    void showTab(int index);

    ProviderContainer& m_scope;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_contents[6] = {};
};

} // namespace kelvora
