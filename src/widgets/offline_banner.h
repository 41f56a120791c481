#pragma once

// The amber strip in the title bar while the server cannot be reached (the bar keeps its height, so the
// page under it never moves when the strip comes or goes). Takes no space while online; grows and
// shrinks over 300 ms. Its message is cut with "…" where the bar is too narrow, and whole in its tooltip.

#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

namespace kelvora {

class ConnectivityNotifier;

class OfflineBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int bannerHeight = 24;

    explicit OfflineBanner(ConnectivityNotifier& connectivity, QWidget* parent = nullptr);

    // Where the strip is heading (the animation may still be running).
    bool showsOffline() const { return m_offline; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    QPointer<ConnectivityNotifier> m_connectivity;
    QPropertyAnimation* m_animation = nullptr;
    QLabel* m_text = nullptr;
    bool m_offline = false;
};

} // namespace kelvora
