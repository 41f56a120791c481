#pragma once

// What the windows take from the update state: the status line and update-ready button of the title
// bar, the window title, and the close buttons that install a downloaded release at exit.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kelvora {

class HolderFollower;
class ProviderContainer;
class VelopackUpdateNotifier;
struct VelopackUpdateState;

// Calls onChange with the update state now and after every change, for as long as it lives; follows the
// holder also when it is made anew (a change of the update channel). Creating it creates the holder,
// which starts the first check. Without a preferences store in the container (bare test containers) it
// follows nothing.
class UpdateStateFollower : public QObject {
    Q_OBJECT
public:
    UpdateStateFollower(ProviderContainer& container, std::function<void(const VelopackUpdateState&)> onChange,
                        QObject* parent);

    // The current holder; null when there is none.
    VelopackUpdateNotifier* holder() const;

private:
    QPointer<HolderFollower> m_follower;
};

// The main window's title for an update state; nothing when the title stays as it is.
std::optional<QString> windowTitleForUpdate(const VelopackUpdateState& state);

// The close buttons: with a downloaded release ready, hands it to the installer tool (which ends the
// process); when that does not end the process, or nothing is ready, closes the window.
void closeWindowInstallingUpdate(VelopackUpdateNotifier* holder, QWidget* window);

} // namespace kelvora
