#pragma once

// The update-channel card of the settings screen's Devices tab: which updates this machine receives,
// "Stable" or "Beta". A self-contained view: place it with `new UpdateChannelCard(container, parent)`.

#include <QFrame>

class QPushButton;

namespace kelvora {

class ProviderContainer;

class UpdateChannelCard : public QFrame {
    Q_OBJECT
public:
    explicit UpdateChannelCard(ProviderContainer& container, QWidget* parent = nullptr);

    // Stores the channel, renews every holder made from the session service (the update state among
    // them, which then asks the new channel's feed) and checks again.
    void chooseChannel(const QString& channel);

private:
    void showChannel(const QString& channel);

    ProviderContainer& m_container;
    QPushButton* m_stable = nullptr;
    QPushButton* m_beta = nullptr;
};

} // namespace kelvora
