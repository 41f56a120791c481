#pragma once

// The GST compliance screen: a header, and three tabs ("GSTR-1", "E-Invoice", "API Usage") whose views
// are made anew each time they are shown, so each starts from its first state.

#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace kelvora {

class ProviderContainer;

class GstComplianceScreen : public QWidget {
    Q_OBJECT
public:
    explicit GstComplianceScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QTabBar* tabs() const { return m_tabs; }
    // The view of the chosen tab.
    QWidget* currentView() const { return m_view; }

private:
    void showTab(int index);

    ProviderContainer& m_container;
    QTabBar* m_tabs = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_view = nullptr;
};

} // namespace kelvora
