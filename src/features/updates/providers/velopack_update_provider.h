#pragma once

// The application-wide state of self-update: owns the update service, checks right after it is created,
// downloads a newer release by itself, re-checks every 15 minutes (and when the heartbeat says so), and
// installs the downloaded release when the user asks (restart now) or when the window closes.

#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "features/updates/services/velopack_update_service.h"
#include "providers/session_service_provider.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

namespace kelvora {

struct VelopackUpdateState {
    bool isUpdateAvailable = false;
    bool isDownloading = false;
    bool isReadyToInstall = false;
    int downloadProgress = 0;  // 0 to 100
    std::optional<QString> currentVersion;
    std::optional<QString> latestVersion;
    QString statusMessage;  // empty: nothing to say
    bool isInstalled = false;
    // Why the last check took nothing from the feed (not signed, not a trusted host); empty otherwise.
    QString refusal;

    // Neither downloading nor waiting to be installed.
    bool isIdle() const { return !isDownloading && !isReadyToInstall; }

    bool operator==(const VelopackUpdateState&) const = default;
};

class VelopackUpdateNotifier : public StateNotifier<VelopackUpdateState> {
    Q_OBJECT
public:
    explicit VelopackUpdateNotifier(std::unique_ptr<VelopackUpdateService> service);
    ~VelopackUpdateNotifier() override;

    // Finds the installation, then (when installed) checks, downloads and starts the 15-minute check.
    // The provider starts it once, without waiting.
    QCoro::Task<void> initialize();

    QCoro::Task<bool> checkForUpdate();
    // Checks and, when there is a newer release, downloads it; does nothing unless installed and idle
    // (and while another check of this holder is under way).
    QCoro::Task<void> checkAndDownload();
    // The title bar's update-ready button.
    QCoro::Task<void> applyAndRestart();
    // The close buttons: installs the downloaded release at exit.
    QCoro::Task<void> applyOnExit();
    // After the update channel changed: forgets the last result and checks again.
    void switchChannel();
    // Stops the download and the 15-minute check; the holder changes nothing afterwards.
    void dispose();

    bool isAlive() const { return bool(Guarded<const VelopackUpdateNotifier>(this)); }
    VelopackUpdateService& service() const { return *m_service; }

private:
    std::unique_ptr<VelopackUpdateService> m_service;
    std::unique_ptr<UpdateDownload> m_download;
    bool m_checking = false;
};

// How the update service is set up (installation folder, servers, installer tool); tests override it.
inline const Provider<VelopackUpdateService::Options> velopackUpdateOptionsProvider{
    QStringLiteral("velopackUpdateOptions"),
    [](Ref&) { return std::make_unique<VelopackUpdateService::Options>(); }};

// Created anew whenever the session service is (a change of the update channel discards it).
extern const Provider<VelopackUpdateNotifier> velopackUpdateProvider;

} // namespace kelvora
