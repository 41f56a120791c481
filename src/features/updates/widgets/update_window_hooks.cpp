/*
 * Turns the update state into what windows need: a followed holder, a title, and a close that
 * installs first. Closing takes the coroutine path only when a release is ready; otherwise the
 * window closes at once.
 */
#include "features/updates/widgets/update_window_hooks.h"
#include "core/guarded.h"

#include "core/container/holder_follower.h"
#include "features/updates/providers/velopack_update_provider.h"

#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace kelvora {

UpdateStateFollower::UpdateStateFollower(ProviderContainer& container,
                                         std::function<void(const VelopackUpdateState&)> onChange, QObject* parent)
    : QObject(parent), m_follower(HolderFollower::follow(container, velopackUpdateProvider, std::move(onChange), this))
{
}

VelopackUpdateNotifier* UpdateStateFollower::holder() const
{
    return m_follower ? static_cast<VelopackUpdateNotifier*>(m_follower->holder()) : nullptr;
}

// The order of the cases decides: a running download hides a ready release. A status with "✓" and
// version 1.4.2 gives "Kelvora  v1.4.2", and without a version just "Kelvora".
std::optional<QString> windowTitleForUpdate(const VelopackUpdateState& state)
{
    if (state.isDownloading)
        return QStringLiteral("Kelvora — ") + state.statusMessage;
    if (state.isReadyToInstall)
        return QStringLiteral("Kelvora — ⬆ Update ready, restart to apply");
    if (state.statusMessage.contains(QStringLiteral("✓"))) {
        const QString version = state.currentVersion.value_or(QString());
        return version.isEmpty() ? QStringLiteral("Kelvora") : QStringLiteral("Kelvora  v") + version;
    }
    return std::nullopt;
}

namespace {

QCoro::Task<void> installThenClose(Guarded<VelopackUpdateNotifier> holder, Guarded<QWidget> window)
{
    if (holder)
        co_await holder->applyOnExit();
    // The window may have been destroyed during the wait, so the guard is tested again here.
    if (window)
        window->close();
}

} // namespace

void closeWindowInstallingUpdate(VelopackUpdateNotifier* holder, QWidget* window)
{
    if (!holder || !holder->state().isReadyToInstall) {
        window->close();
        return;
    }
    // The task is not awaited; a QCoro task starts at once and runs on by itself.
    installThenClose(Guarded<VelopackUpdateNotifier>(holder), Guarded<QWidget>(window));
}

} // namespace kelvora
