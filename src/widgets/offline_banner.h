#pragma once

// The amber strip below the title bar while the server cannot be reached. Takes no space while online;
// grows and shrinks over 300 ms.

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace kelvora {

class ConnectivityNotifier;

class OfflineBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int bannerHeight = 36;
    // The message's size, in logical pixels.
    static constexpr double bannerTextPixels = 12.5;

    explicit OfflineBanner(ConnectivityNotifier& connectivity, QWidget* parent = nullptr);

    // Where the strip is heading (the animation may still be running).
    bool showsOffline() const { return m_offline; }

private:
    void follow();

    QPointer<ConnectivityNotifier> m_connectivity;
    QPropertyAnimation* m_animation = nullptr;
    bool m_offline = false;
};

} // namespace kelvora
