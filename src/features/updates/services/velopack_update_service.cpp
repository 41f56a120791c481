/*
 * Carries a self-update from finding the installation to handing a package to the installer tool.
 * initialize() must run first, since the other steps do nothing until it has found the tool.
 * checkForUpdate() then records the release in m_latest and m_knownAssets, from which the download
 * takes its file name and the integrity check its size and checksum. Applying checks the file once
 * more, starts the tool and ends this process. The coroutines may outlive the service, so those
 * that use members after a wait hold a guard and test it first.
 */
#include "features/updates/services/velopack_update_service.h"
#include "core/guarded.h"

#include "core/clock.h"
#include "features/updates/services/package_transfer.h"
#include "features/updates/services/release_versions.h"
#include "features/updates/services/update_feed.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace kelvora {

using updates::ReleaseAsset;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

void logLine(const QString& line)
{
    qDebug().noquote() << line;
}

QString megabytes(qint64 bytes)
{
    // Counts 1024 * 1024 bytes as one megabyte, so 1572864 bytes read "1.5".
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1);
}

QString joinPath(const QString& dir, const QString& name)
{
    return QDir::toNativeSeparators(QDir(dir).filePath(name));
}

// Gives the tool a moment to start waiting for this process, then ends it (also when the service has gone
// in the meantime).
QCoro::Task<void> exitAfter(std::chrono::milliseconds delay, std::function<void()> exitProcess, QString line)
{
    // The delay, callback and text are all the coroutine's own copies, which is why it can finish
    // without the service.
    co_await Clock::sleep(delay);
    logLine(line);
    exitProcess();
}

} // namespace

// The feed takes its settings from m_options, so m_options has to be initialised before m_feed.
VelopackUpdateService::VelopackUpdateService(SessionService& session, Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_feed(std::make_unique<updates::UpdateFeed>(
          session, updates::UpdateFeed::Options{m_options.defaultServer, m_options.fallbackFeed, m_options.requestTimeout,
                                                m_options.releaseKey, m_options.trustedFeedHosts}))
{
    // Only what the caller left empty is filled in, so a given tool or exit action stays in force.
    if (!m_options.installerTool)
        m_options.installerTool = makeSystemInstallerTool();
    if (!m_options.exitProcess)
        m_options.exitProcess = [] { QCoreApplication::exit(0); };
}

VelopackUpdateService::VelopackUpdateService(SessionService& session) : VelopackUpdateService(session, Options())
{
}

VelopackUpdateService::~VelopackUpdateService()
{
    // Comes before the aborts, so that whatever they wake finds its guard ended.
    endGuards(this);
    stopPeriodicCheck();
    // Waiting calls resume now and, seeing the service gone, touch nothing.
    for (const auto& transfer : std::as_const(m_transfers)) {
        if (transfer)
            transfer->abort();
    }
}

void VelopackUpdateService::initialize()
{
    try {
        const QString appDir = m_options.appDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.appDir;
        // The root is the parent of the program's folder: "/opt/app/current" gives "/opt/app". The
        // path is cleaned first, because with a trailing slash the folder itself would be taken
        // for the parent.
        const QString root = QFileInfo(QDir::cleanPath(QDir(appDir).absolutePath())).absolutePath();
        const std::optional<QString> tool = m_options.installerTool->locate(root);
        if (!tool) {
            m_isInstalled = false;
            logLine(QStringLiteral("[Velopack] Update.exe not found — dev mode, updates disabled."));
            return;
        }
        m_updateExePath = *tool;
        m_packagesDir = joinPath(root, QStringLiteral("packages"));
        m_isInstalled = true;
        // Update hosts configured on this machine, beside the installer tool.
        QFile hosts(QDir(root).filePath(QString::fromLatin1(updates::kUpdateHostsFile)));
        // The file is optional; without it the trusted hosts stay as they were. At most 65536
        // bytes are read, so an oversized file cannot fill the memory.
        if (hosts.open(QIODevice::ReadOnly))
            m_feed->addTrustedHosts(updates::updateHostsFromText(hosts.read(64 * 1024)));
        // Lies in the program's folder, not in the root. Without a readable version the
        // installation still counts as installed, but checkForUpdate() answers false because it
        // has nothing to compare with.
        QFile versionFile(QDir(appDir).filePath(QStringLiteral("sq.version")));
        if (versionFile.exists() && versionFile.open(QIODevice::ReadOnly))
            m_currentVersion = updates::parseVersionFromXml(QString::fromUtf8(versionFile.readAll()));
        logLine(QStringLiteral("[Velopack] Installed version: ") + m_currentVersion.value_or(QStringLiteral("(unknown)")));
        logLine(QStringLiteral("[Velopack] Found Update.exe at: ") + *m_updateExePath);
        logLine(QStringLiteral("[Velopack] Packages dir: ") + *m_packagesDir);
    } catch (const std::exception& e) {
        m_isInstalled = false;
        logLine(QStringLiteral("[Velopack] Initialize error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<QString> VelopackUpdateService::updateUrl()
{
    return m_feed->location();
}

QString VelopackUpdateService::refusal() const
{
    return m_feed->refusal();
}

QCoro::Task<bool> VelopackUpdateService::checkForUpdate()
{
    // False stands both for "nothing newer" and for "could not check"; refusal() tells whether the
    // feed was turned down.
    if (!m_isInstalled || !m_currentVersion)
        co_return false;
    const Guarded<VelopackUpdateService> alive(this);
    try {
        const std::optional<ReleaseAsset> full = co_await m_feed->latestFullPackage();
        if (!alive || !full)
            co_return false;
        // Recorded even when the release is not newer. m_knownAssets also keeps the packages of
        // earlier checks, so one downloaded before the list moved on can still be verified by its
        // file name.
        m_latest = *full;
        m_knownAssets.insert(full->fileName, *full);
        const bool newer = updates::isNewerVersion(full->version, *m_currentVersion);
        logLine(QStringLiteral("[Velopack] Check: installed=%1 latest=%2 newer=%3")
                    .arg(*m_currentVersion, full->version, newer ? QStringLiteral("true") : QStringLiteral("false")));
        co_return newer;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Velopack] checkForUpdate error: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> VelopackUpdateService::passesIntegrityCheck(QString path)
{
    // Copied before the wait, and no member is used after it, so this coroutine needs no guard. A
    // file name that no check of this run has seen gives an empty asset, which has no checksum and
    // fails.
    const ReleaseAsset known = m_knownAssets.value(QFileInfo(path).fileName());
    if (!known.checksum)
        co_return false;
    // The cheap comparison comes first and spares hashing a file that is plainly incomplete.
    if (known.size && QFileInfo(path).size() != *known.size)
        co_return false;
    const QByteArray digest = co_await updates::hashFile(path, known.checksum->algorithm);
    // An empty digest means that the file could not be read, which counts as a failed check.
    co_return !digest.isEmpty() && known.checksum->matches(digest);
}

QCoro::Task<bool> VelopackUpdateService::isPackageAlreadyDownloaded()
{
    if (!m_latest || !m_packagesDir)
        co_return false;
    const Guarded<VelopackUpdateService> alive(this);
    try {
        const QString path = joinPath(*m_packagesDir, m_latest->fileName);
        if (!QFileInfo(path).isFile())
            co_return false;
        // Taken before the wait, during which another check may replace m_latest.
        const std::optional<qint64> expected = m_latest->size;
        const bool intact = co_await passesIntegrityCheck(path);
        if (!alive)
            co_return false;
        // Read after hashing, so the log and the comparison below use the file's present size.
        const qint64 size = QFileInfo(path).size();
        if (!intact) {
            logLine(QStringLiteral("[Velopack] Package exists but fails the integrity check: %1 (%2 MB)")
                        .arg(path, megabytes(size)));
            co_return false;
        }
        if (expected) {
            const bool complete = size == *expected;
            logLine(QStringLiteral("[Velopack] Package exists: %1 size=%2 MB expected=%3 MB -> %4")
                        .arg(path, megabytes(size), megabytes(*expected),
                             complete ? QStringLiteral("true") : QStringLiteral("false")));
            co_return complete;
        }
        // Reached when the list gives no size, although the checksum matched. Only a file above 1
        // MiB then counts as complete; one of exactly 1048576 bytes does not.
        const bool complete = size > kMiB;
        logLine(QStringLiteral("[Velopack] Package exists (no size check): %1 size=%2 MB -> %3")
                    .arg(path, megabytes(size), complete ? QStringLiteral("true") : QStringLiteral("false")));
        co_return complete;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Velopack] isPackageAlreadyDownloaded error: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

std::unique_ptr<UpdateDownload> VelopackUpdateService::downloadUpdate()
{
    auto stream = std::make_unique<UpdateDownload>();
    Guarded<UpdateDownload> guard(stream.get());
    if (!m_isInstalled || !m_latest || !m_packagesDir) {
        // Ended from the event loop and not at once, so the caller can connect to the stream it is
        // about to receive. With nothing to download it gets the end alone, without an error.
        QTimer::singleShot(0, stream.get(), [guard] {
            if (guard)
                guard->end();
        });
        return stream;
    }
    // Copied, so a check that finishes meanwhile cannot change which file this download fetches.
    const ReleaseAsset asset = *m_latest;
    const QString target = joinPath(*m_packagesDir, asset.fileName);
    // The stream is the timer's context, so deleting it before the event loop gets here cancels
    // the start.
    QTimer::singleShot(0, stream.get(), [this, alive = Guarded<VelopackUpdateService>(this), guard, asset, target] {
        if (alive && guard)
            runDownload(guard, asset, target);
    });
    return stream;
}

QCoro::Task<void> VelopackUpdateService::runDownload(Guarded<UpdateDownload> stream, ReleaseAsset asset, QString target)
{
    const Guarded<VelopackUpdateService> alive(this);
    const bool already = co_await isPackageAlreadyDownloaded();
    // Both may have gone during the wait: the service by shutting down, the stream because its
    // listener cancelled.
    if (!alive || !stream)
        co_return;
    if (already) {
        logLine(QStringLiteral("[Velopack] Package already downloaded, skipping: ") + target);
        stream->emitProgress(100);
        stream->end();
        co_return;
    }
    stream->emitProgress(0);
    const QString feed = co_await updateUrl();
    if (!alive || !stream)
        co_return;
    // The stream owns the transfer. When the listener deletes the stream, the transfer goes with
    // it, aborts its request and removes the unfinished file.
    auto* transfer = new updates::PackageTransfer(m_network, updates::UpdateFeed::fileUrl(feed, asset.fileName),
                                                  target, asset, stream.get());
    // Finished transfers were deleted with their streams and left null pointers; they are dropped
    // here so the list does not grow with each download.
    m_transfers.removeAll(QPointer<updates::PackageTransfer>());
    m_transfers.append(transfer);
    connect(transfer, &updates::PackageTransfer::progress, stream.get(), &UpdateDownload::emitProgress);
    // Both outcomes are connected before start(), because start() can report a failure before it
    // returns.
    connect(transfer, &updates::PackageTransfer::succeeded, stream.get(), [stream, transfer, target] {
        logLine(QStringLiteral("[Velopack] Download complete: %1 (%2 MB)").arg(target, megabytes(transfer->bytesReceived())));
        // The transfer itself stops at 99, so the full value is sent here, once the file has been
        // verified.
        stream->emitProgress(100);
        stream->end();
    });
    connect(transfer, &updates::PackageTransfer::failed, stream.get(), [stream](const QString& message) {
        logLine(QStringLiteral("[Velopack] downloadUpdate error: ") + message);
        stream->emitError(message);
        stream->end();
    });
    transfer->start();
}

std::optional<QString> VelopackUpdateService::findLatestPackage() const
{
    if (!m_packagesDir || !QFileInfo(*m_packagesDir).isDir())
        return std::nullopt;
    try {
        // Sorted by modification time with the newest first, so the first name that fits is the
        // latest package on disk.
        const QFileInfoList files = QDir(*m_packagesDir).entryInfoList(QDir::Files, QDir::Time);
        for (const QFileInfo& file : files) {
            if (file.isFile() && file.fileName().endsWith(QLatin1String("-full.nupkg"))) {
                const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
                logLine(QStringLiteral("[Velopack] Found latest package: ") + path);
                return path;
            }
        }
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Velopack] _findLatestPackage error: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

std::optional<QString> VelopackUpdateService::resolvePackagePath() const
{
    // The release found by the last check goes first, even if another package in the folder has a
    // later date. The search of the folder is only for when that file is absent.
    if (m_latest && m_packagesDir) {
        const QString path = joinPath(*m_packagesDir, m_latest->fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return findLatestPackage();
}

// The package to hand to the tool, checked against the release list right before; nothing when there is
// none or it fails the check (a file that fails is deleted, so it is never offered again).
QCoro::Task<std::optional<QString>> VelopackUpdateService::packageToApply(const char* missingLog)
{
    const std::optional<QString> path = resolvePackagePath();
    if (!path) {
        logLine(QString::fromLatin1(missingLog));
        std::optional<QString> none;
        co_return none;
    }
    const QString found = *path;
    // Looked up before the wait, since the service may be gone afterwards; what follows uses local
    // values only.
    const bool known = m_knownAssets.contains(QFileInfo(found).fileName());
    const bool intact = co_await passesIntegrityCheck(found);
    if (intact) {
        std::optional<QString> result = found;
        co_return result;
    }
    // Only a file whose name a release list of this run gave is deleted, because only for that one
    // is the failure proven. An unknown file is left in place and simply not applied.
    if (known) {
        logLine(QStringLiteral("[Velopack] Package fails the integrity check, deleted: ") + found);
        QFile::remove(found);
    } else {
        logLine(QStringLiteral("[Velopack] Package not in any release list of this run, not applied: ") + found);
    }
    std::optional<QString> none;
    co_return none;
}

bool VelopackUpdateService::startTool(const QString& package, bool restart)
{
    // Gives, for example, apply --package P --waitPid 4120 --norestart --silent. The process
    // number lets the tool wait until this program has ended and its files can be replaced. Each
    // argument is its own list element, so a path with spaces needs no quotes.
    QStringList arguments{QStringLiteral("apply"), QStringLiteral("--package"), package, QStringLiteral("--waitPid"),
                          QString::number(QCoreApplication::applicationPid())};
    if (!restart)
        arguments << QStringLiteral("--norestart");
    arguments << QStringLiteral("--silent");
    // Callers must have made sure that m_updateExePath is set, as both apply methods do on entry.
    return m_options.installerTool->startDetached(*m_updateExePath, arguments);
}

// Reports failure by exception, unlike applyOnExit(), which only logs it. A service that
// disappears during the check ends the call quietly, without an exception.
QCoro::Task<void> VelopackUpdateService::applyAndRestart()
{
    if (!m_isInstalled || !m_updateExePath)
        co_return;
    const Guarded<VelopackUpdateService> alive(this);
    const std::optional<QString> package = co_await packageToApply("[Velopack] No package found to apply");
    if (!alive)
        co_return;
    if (!package)
        throw UpdateApplyError("Exception: No downloaded package found");
    logLine(QStringLiteral("[Velopack] Applying update: %1 (pid %2)").arg(*package).arg(QCoreApplication::applicationPid()));
    // The process is ended only once the tool runs; otherwise the program would close with nothing
    // left to update or restart it.
    if (!startTool(*package, true)) {
        logLine(QStringLiteral("[Velopack] applyAndRestart error: the installer tool could not be started"));
        throw UpdateApplyError("Exception: The installer tool could not be started");
    }
    auto exit = exitAfter(m_options.exitDelay, m_options.exitProcess, QStringLiteral("[Velopack] Exiting app for update apply..."));
    co_await exit;
}

QCoro::Task<void> VelopackUpdateService::applyOnExit()
{
    if (!m_isInstalled || !m_updateExePath)
        co_return;
    const Guarded<VelopackUpdateService> alive(this);
    const std::optional<QString> package = co_await packageToApply("[Velopack] No package found for applyOnExit");
    // A missing or rejected package is no error here: packageToApply() has logged it and the
    // program simply keeps running.
    if (!alive || !package)
        co_return;
    logLine(QStringLiteral("[Velopack] Staging update for next launch: %1 (pid %2)")
                .arg(*package)
                .arg(QCoreApplication::applicationPid()));
    // Started without a restart, so the tool installs the package after the exit and the user
    // opens the new version later.
    if (!startTool(*package, false)) {
        logLine(QStringLiteral("[Velopack] applyOnExit error: the installer tool could not be started"));
        co_return;
    }
    auto exit = exitAfter(m_options.exitDelay, m_options.exitProcess, QStringLiteral("[Velopack] Exiting app for update staging..."));
    co_await exit;
}

void VelopackUpdateService::startPeriodicCheck(std::function<void(bool)> onResult)
{
    // Stops an earlier check first, so there is at most one timer. It also clears m_onResult, so
    // the new callback has to be stored after it.
    stopPeriodicCheck();
    if (!m_isInstalled) {
        logLine(QStringLiteral("[Velopack] Skipping periodic check — not installed."));
        return;
    }
    m_onResult = std::move(onResult);
    m_periodicTimer = new Timer(this);
    m_periodicTimer->setInterval(m_options.checkInterval);
    connect(m_periodicTimer, &Timer::timeout, this, [this] { periodicTick(); });
    // The first check comes after one full interval, not at once.
    m_periodicTimer->start();
    logLine(QStringLiteral("[Velopack] Periodic check started (every 15m)."));
}

QCoro::Task<void> VelopackUpdateService::periodicTick()
{
    const Guarded<VelopackUpdateService> alive(this);
    const bool available = co_await checkForUpdate();
    // The periodic check may have been stopped during the wait; its late result is then dropped.
    if (!alive || !m_periodicTimer || !m_onResult)
        co_return;
    // Called through a copy, because the callback may itself call stopPeriodicCheck(), which
    // clears m_onResult while it would still be running.
    auto onResult = m_onResult;
    onResult(available);
}

// May be called at any time, also when nothing runs. It does not cancel a check already under way;
// periodicTick() discards that result when it finds the timer gone.
void VelopackUpdateService::stopPeriodicCheck()
{
    if (m_periodicTimer) {
        m_periodicTimer->stop();
        delete m_periodicTimer;
        m_periodicTimer = nullptr;
    }
    m_onResult = nullptr;
}

} // namespace kelvora
