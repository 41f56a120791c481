#include "features/updates/widgets/update_window_hooks.h"

#include "features/updates/providers/velopack_update_provider.h"

#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace kelvora {

UpdateStateFollower::UpdateStateFollower(ProviderContainer& container,
                                         std::function<void(const VelopackUpdateState&)> onChange, QObject* parent)
    : QObject(parent), m_container(container), m_onChange(std::move(onChange))
{
    connect(&container, &ProviderContainer::disposed, this, [this](const QString& name) {
        if (name != velopackUpdateProvider.name())
            return;
        // Read the renewed holder once the disposal is over.
        QTimer::singleShot(0, this, &UpdateStateFollower::attach);
    });
    attach();
}

void UpdateStateFollower::attach()
{
    VelopackUpdateNotifier* holder = nullptr;
    try {
        holder = &m_container.read(velopackUpdateProvider);
    } catch (const std::logic_error&) {
        return;
    }
    if (holder == m_holder)
        return;
    disconnect(m_connection);
    m_holder = holder;
    m_connection = connect(holder, &StateNotifierBase::changed, this, [this] {
        if (m_holder)
            m_onChange(m_holder->state());
    });
    m_onChange(holder->state());
}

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

QCoro::Task<void> installThenClose(QPointer<VelopackUpdateNotifier> holder, QPointer<QWidget> window)
{
    if (holder)
        co_await holder->applyOnExit();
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
    installThenClose(QPointer<VelopackUpdateNotifier>(holder), QPointer<QWidget>(window));
}

} // namespace kelvora
