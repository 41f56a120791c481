#pragma once

// The client's side of the installer and update tool: whether this program runs from an installation,
// which version is installed, whether the release feed of the chosen channel (UpdateFeed) offers a newer
// full package, the download of that package into the installation's packages folder, its integrity
// check, and handing it to the tool to install (with or without a restart). Shows nothing itself: every failure is logged with the
// tag "[Velopack]" and answered with false, an error on the download stream or, for applyAndRestart, an
// UpdateApplyError. The update state holder drives it.
//
// Installation layout: the application folder holds the running program and "sq.version"; its parent,
// the installation root, holds the tool and the "packages" folder.

#include "core/clock.h"
#include "core/guarded.h"
#include "core/network_on_demand.h"
#include "features/updates/services/feed_trust.h"
#include "features/updates/services/installer_tool.h"
#include "features/updates/services/package_checksum.h"
#include "features/updates/services/update_download.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvora {

class SessionService;

namespace updates {
class PackageTransfer;
class UpdateFeed;
}

// A failed restart into the new version; what() is the text the title bar shows after "Update failed: ".
class UpdateApplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VelopackUpdateService : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The folder of the running program when empty.
        QString appDir;
        // The built-in server that names the feed of the stable channel.
        QUrl defaultServer = QUrl(QStringLiteral(KELVORA_DEFAULT_SERVER));
        // Used when that server does not answer ("/beta" is added for the beta channel).
        QUrl fallbackFeed = QUrl(QStringLiteral("https://downloads.kelvora.in/releases/windows"));
        // The platform's tool when null.
        std::shared_ptr<InstallerTool> installerTool;
        // Ends this process with exit code 0 once the tool has been started; the application's event
        // loop is left when null.
        std::function<void()> exitProcess;
        std::chrono::milliseconds exitDelay{500};
        std::chrono::milliseconds checkInterval{std::chrono::minutes(15)};
        std::chrono::milliseconds requestTimeout{10000};
        // The public key the release list's signature is checked with; the one built into the client
        // by default (none: no update passes).
        QByteArray releaseKey = updates::builtInReleaseKey();
        // Hosts the feed may lie on besides the fallback feed's (and those of "update-hosts.txt" in
        // the installation root).
        QStringList trustedFeedHosts;
    };

    VelopackUpdateService(SessionService& session, Options options, QObject* parent = nullptr);
    explicit VelopackUpdateService(SessionService& session);
    ~VelopackUpdateService() override;

    // Finds the installation and the installed version. Never fails.
    void initialize();

    bool isInstalled() const { return m_isInstalled; }
    std::optional<QString> getCurrentVersion() const { return m_currentVersion; }
    std::optional<QString> latestVersion() const { return m_latest ? std::optional(m_latest->version) : std::nullopt; }
    std::optional<QString> updateExePath() const { return m_updateExePath; }
    std::optional<QString> packagesDir() const { return m_packagesDir; }

    // The feed location of the current channel, without a trailing "/".
    QCoro::Task<QString> updateUrl();

    // True when the feed offers a full package newer than the installed version. Never throws.
    QCoro::Task<bool> checkForUpdate();

    // Why the last check took nothing from the feed (an untrusted feed, a missing or wrong signature);
    // empty when it was not refused.
    QString refusal() const;

    // Downloads the package found by the last check. The caller owns the stream; nothing happens before
    // control returns to the event loop, so connecting to it right away misses nothing.
    std::unique_ptr<UpdateDownload> downloadUpdate();

    QCoro::Task<bool> isPackageAlreadyDownloaded();

    // Hands the package to the tool to install and restart, then ends the process. Throws
    // UpdateApplyError when there is no package, when it fails the integrity check or when the tool
    // cannot be started.
    QCoro::Task<void> applyAndRestart();

    // The same without the restart; returns without ending the process when there is nothing to install
    // or the tool cannot be started.
    QCoro::Task<void> applyOnExit();

    // Every checkInterval, checks the feed and calls onResult with the answer (only when installed).
    void startPeriodicCheck(std::function<void(bool)> onResult);
    void stopPeriodicCheck();
    bool isPeriodicCheckRunning() const { return m_periodicTimer != nullptr; }

private:
    QCoro::Task<void> runDownload(Guarded<UpdateDownload> stream, updates::ReleaseAsset asset, QString target);
    // The file's size and checksum against the release list entry of its name (none known: fails).
    QCoro::Task<bool> passesIntegrityCheck(QString path);
    QCoro::Task<std::optional<QString>> packageToApply(const char* missingLog);
    QCoro::Task<void> periodicTick();
    std::optional<QString> resolvePackagePath() const;
    std::optional<QString> findLatestPackage() const;
    bool startTool(const QString& package, bool restart);

    Options m_options;
    std::unique_ptr<updates::UpdateFeed> m_feed;
    NetworkOnDemand m_network;
    QList<QPointer<updates::PackageTransfer>> m_transfers;

    Timer* m_periodicTimer = nullptr;
    std::function<void(bool)> m_onResult;
    bool m_isInstalled = false;
    std::optional<QString> m_updateExePath;
    std::optional<QString> m_packagesDir;
    std::optional<QString> m_currentVersion;
    std::optional<updates::ReleaseAsset> m_latest;
    // Every full package seen in a release list during this run, by file name: what a package file in
    // the packages folder must match before it is installed.
    QHash<QString, updates::ReleaseAsset> m_knownAssets;
};

} // namespace kelvora
