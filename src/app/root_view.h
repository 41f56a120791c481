#pragma once

#include <QWidget>

class QStackedWidget;

namespace kelvora {

class ProviderContainer;
class WebUpdateWrapper;

// The root view: the sign-in screen or the signed-in shell (through WebUpdateWrapper), and the pages
// opened by named routes above it.
class RootView : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kTitle = "Kelvora — Pharmacy Management";

    explicit RootView(ProviderContainer& container, QWidget* parent = nullptr);

    WebUpdateWrapper* home() const { return m_home; }

    // Opens the page of a named route. "/c/<store>" opens that store's public catalogue, without
    // signing in; any other name opens nothing and returns false.
    bool openRoute(const QString& name);
    // Closes the page on top, back to the one below.
    void closeRoute();

private:
    ProviderContainer& m_container;
    QStackedWidget* m_stack;
    WebUpdateWrapper* m_home;
};

// The store link name of a catalogue route ("/c/greenlife" gives greenlife), or empty when the name is
// no catalogue route.
QString catalogStoreOfRoute(const QString& name);

} // namespace kelvora
