/*
 * Carries an update from check to install through a chain of coroutines and publishes the progress
 * as state. initialize() awaits checkAndDownload(), which awaits checkForUpdate() and then leaves
 * the download's signals to move the state on to isReadyToInstall; applyAndRestart() and
 * applyOnExit() do nothing before that flag is set. The holder can be disposed while a coroutine
 * is suspended, so resumed code tests its Guarded token before it touches a member.
 */
#include "features/updates/providers/velopack_update_provider.h"
#include "core/guarded.h"

#include "core/app_info.h"

#include <QDebug>

namespace kelvora {

namespace {

void logLine(const QString& line)
{
    // Without noquote(), QDebug would wrap the QString in quotation marks and escape it.
    qDebug().noquote() << line;
}

} // namespace

const Provider<VelopackUpdateNotifier> velopackUpdateProvider{QStringLiteral("velopackUpdate"), [](Ref& ref) {
    SessionService& session = ref.watch(sessionServiceProvider);
    const VelopackUpdateService::Options options = *ref.read(velopackUpdateOptionsProvider);
    auto notifier = std::make_unique<VelopackUpdateNotifier>(std::make_unique<VelopackUpdateService>(session, options));
    // Taken before ownership moves out with the return value, because the dispose callback still
    // needs the pointer.
    VelopackUpdateNotifier* holder = notifier.get();
    ref.onDispose([holder] { holder->dispose(); });
    // The coroutine runs at once up to its first suspension, so the version and installed flag are
    // in the state before the provider returns; dropping the Task does not cancel it.
    holder->initialize();
    return notifier;
}};

VelopackUpdateNotifier::VelopackUpdateNotifier(std::unique_ptr<VelopackUpdateService> service)
    : m_service(std::move(service))
{
}

VelopackUpdateNotifier::~VelopackUpdateNotifier()
{
    // Does nothing if the provider's callback has already disposed the holder; otherwise the
    // guards end here, while the members still exist.
    dispose();
}

QCoro::Task<void> VelopackUpdateNotifier::initialize()
{
    const Guarded<VelopackUpdateNotifier> alive(this);
    m_service->initialize();
    const std::optional<QString> version = m_service->getCurrentVersion();
    const bool installed = m_service->isInstalled();
    if (!alive)
        co_return;
    update([&](VelopackUpdateState& s) {
        s.statusMessage = installed ? QString() : QStringLiteral("Dev mode (no auto-update)");
        s.currentVersion = version.value_or(appVersion());
        s.isInstalled = installed;
    });
    if (!installed)
        co_return;
    // The timer starts only after this first check. The download itself may still be running then,
    // since checkAndDownload() returns once the signals are connected.
    co_await checkAndDownload();
    if (!alive)
        co_return;
    m_service->startPeriodicCheck([this, alive](bool available) {
        // The timer's own check changes no state; a found update is checked once more, with the status line.
        if (alive && available && state().isIdle())
            checkAndDownload();
    });
}

// A false result can also mean not installed, a failed check or a holder disposed during the wait,
// so callers that need the reason must look at the state.
QCoro::Task<bool> VelopackUpdateNotifier::checkForUpdate()
{
    if (!m_service->isInstalled())
        co_return false;
    const Guarded<VelopackUpdateNotifier> alive(this);
    update([](VelopackUpdateState& s) { s.statusMessage = QStringLiteral("Checking for updates…"); });
    try {
        const bool available = co_await m_service->checkForUpdate();
        if (!alive)
            co_return false;
        const std::optional<QString> latest = m_service->latestVersion();
        const QString refused = m_service->refusal();
        update([&](VelopackUpdateState& s) {
            s.isUpdateAvailable = available;
            s.latestVersion = latest;
            s.refusal = refused;
            // A refusal takes precedence over the availability text.
            if (!refused.isEmpty())
                s.statusMessage = QStringLiteral("Update refused: ") + refused;
            else
                s.statusMessage = available ? QStringLiteral("Update available") : QStringLiteral("Up to date ✓");
        });
        co_return available;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[VelopackProvider] checkForUpdate error: ") + QString::fromUtf8(e.what()));
        // Only the text is cleared; availability, latest version and refusal keep the values of
        // the previous check.
        if (alive)
            update([](VelopackUpdateState& s) { s.statusMessage.clear(); });
        co_return false;
    }
}

QCoro::Task<void> VelopackUpdateNotifier::checkAndDownload()
{
    // One check at a time: the first check, the 15-minute check, the heartbeat and a channel switch can
    // arrive together, and two downloads must never write the same file.
    if (!isAlive() || !m_service->isInstalled() || !state().isIdle() || m_checking)
        co_return;
    const Guarded<VelopackUpdateNotifier> alive(this);
    // No suspension lies between the test above and this line, so a second caller on the same
    // thread finds the flag set.
    m_checking = true;
    const bool available = co_await checkForUpdate();
    // The flag is left alone here, because writing to it could touch a destroyed object.
    if (!alive)
        co_return;
    // From here isDownloading takes over as the lock; it is set below without a suspension in
    // between.
    m_checking = false;
    if (!available || !state().isIdle())
        co_return;
    try {
        update([](VelopackUpdateState& s) {
            s.statusMessage = QStringLiteral("Downloading update…");
            s.isDownloading = true;
            s.downloadProgress = 0;
        });
        // Assigning destroys any earlier download object and, with it, its signal connections.
        m_download = m_service->downloadUpdate();
        UpdateDownload* stream = m_download.get();
        // Shared by the two handlers below, which outlive this coroutine. If finished follows
        // error, it keeps a failed download from being marked ready.
        auto failed = std::make_shared<bool>(false);
        connect(stream, &UpdateDownload::progress, this, [this, alive](int percent) {
            if (!alive)
                return;
            update([percent](VelopackUpdateState& s) {
                s.statusMessage = QStringLiteral("Downloading update… %1%").arg(percent);
                s.downloadProgress = percent;
            });
        });
        connect(stream, &UpdateDownload::error, this, [this, alive, failed](const QString& message) {
            logLine(QStringLiteral("[VelopackProvider] Download error: ") + message);
            *failed = true;
            if (!alive)
                return;
            update([](VelopackUpdateState& s) {
                s.statusMessage.clear();
                // Makes the state idle again, so a later check can retry the download.
                s.isDownloading = false;
                s.downloadProgress = 0;
            });
        });
        connect(stream, &UpdateDownload::finished, this, [this, alive, failed] {
            if (!alive || *failed)
                return;
            update([](VelopackUpdateState& s) {
                s.statusMessage = QStringLiteral("Update ready — Click to restart");
                s.isDownloading = false;
                // Keeps isIdle() false after the download ends, so periodic checks do not fetch
                // the release again.
                s.isReadyToInstall = true;
                s.downloadProgress = 100;
            });
            logLine(QStringLiteral("[VelopackProvider] Download complete. Ready to install."));
        });
    } catch (const std::exception& e) {
        // Reached when starting the download throws; failures during the transfer arrive through
        // the error signal instead.
        logLine(QStringLiteral("[VelopackProvider] checkAndDownload error: ") + QString::fromUtf8(e.what()));
        if (alive) {
            update([](VelopackUpdateState& s) {
                s.statusMessage.clear();
                s.isDownloading = false;
                s.downloadProgress = 0;
            });
        }
    }
}

QCoro::Task<void> VelopackUpdateNotifier::applyAndRestart()
{
    if (!state().isReadyToInstall)
        co_return;
    const Guarded<VelopackUpdateNotifier> alive(this);
    update([](VelopackUpdateState& s) { s.statusMessage = QStringLiteral("Applying update…"); });
    QString failure;
    try {
        co_await m_service->applyAndRestart();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty())
        co_return;
    logLine(QStringLiteral("[VelopackProvider] applyAndRestart error: ") + failure);
    // isReadyToInstall stays set, so the user can try again.
    if (alive)
        update([&](VelopackUpdateState& s) { s.statusMessage = QStringLiteral("Update failed: ") + failure; });
}

QCoro::Task<void> VelopackUpdateNotifier::applyOnExit()
{
    if (!state().isReadyToInstall)
        co_return;
    try {
        co_await m_service->applyOnExit();
    } catch (const std::exception& e) {
        // The exception ends here and does not reach the code that is closing the window.
        logLine(QStringLiteral("[VelopackProvider] applyOnExit error: ") + QString::fromUtf8(e.what()));
    }
}

void VelopackUpdateNotifier::switchChannel()
{
    if (!isAlive() || !m_service->isInstalled())
        return;
    update([](VelopackUpdateState& s) {
        s.statusMessage = QStringLiteral("Switched channel. Checking for updates…");
        s.isUpdateAvailable = false;
        s.isDownloading = false;
        // With this and isDownloading cleared, isIdle() is true; otherwise checkAndDownload()
        // would return at once.
        s.isReadyToInstall = false;
    });
    checkAndDownload();
}

void VelopackUpdateNotifier::dispose()
{
    if (!isAlive())
        return;
    // Guards end first, so a callback set off by the two teardown steps below finds the holder
    // gone and changes nothing.
    endGuards(this);
    m_download.reset();
    m_service->stopPeriodicCheck();
}

} // namespace kelvora
