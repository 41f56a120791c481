/*
 * Puts the version of this installation into the window title without making the caller wait.
 * setTitleWithVersion starts the coroutine updateTitle, which awaits readInstalledVersion and
 * passes the result to windowTitleFor. An exception on the way is only logged, so the title then
 * stays as it was.
 */
#include "app/installed_version.h"
#include "core/guarded.h"

#include "core/app_info.h"
#include "features/updates/services/velopack_update_service.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace kelvora {

QCoro::Task<InstalledVersion> readInstalledVersion(SessionService& session)
{
    // A short-lived service of its own, only for the version; it runs no periodic check.
    VelopackUpdateService service(session);
    service.initialize();
    InstalledVersion installed;
    installed.installerToolFound = service.isInstalled();
    installed.version = service.getCurrentVersion();
    service.stopPeriodicCheck();
    co_return installed;
}

QString windowTitleFor(const InstalledVersion& installed)
{
    // With the tool found and version 1.4.0 read, this gives "Kelvora  v1.4.0"; without a version,
    // appVersion() fills the gap.
    QString title = QStringLiteral("Kelvora  v") + installed.version.value_or(appVersion());
    if (!installed.installerToolFound)
        title += QStringLiteral(" (Dev)");
    return title;
}

namespace {

QCoro::Task<> updateTitle(Guarded<QWidget> window, SessionService* session)
{
    try {
        const InstalledVersion installed = co_await readInstalledVersion(*session);
        // The window may have gone while the read was awaited; `session` has no such check and
        // must outlive the read.
        if (window)
            window->setWindowTitle(windowTitleFor(installed));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[App] Could not read the installed version:" << e.what();
    }
}

} // namespace

void setTitleWithVersion(QWidget* window, SessionService& session)
{
    updateTitle(Guarded<QWidget>(window), &session);
}

} // namespace kelvora
