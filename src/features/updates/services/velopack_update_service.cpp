#include "features/updates/services/velopack_update_service.h"

#include "core/json_parse.h"
#include "features/updates/services/package_transfer.h"
#include "features/updates/services/release_versions.h"
#include "services/session_service.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QUrlQuery>

namespace kelvora {

using updates::ReleaseAsset;
using json = nlohmann::ordered_json;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

void logLine(const QString& line)
{
    qDebug().noquote() << line;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1);
}

QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The feed location followed by "/" and one file name, the name encoded as a single path segment.
QUrl feedFileUrl(const QString& feed, const QString& fileName)
{
    QUrl url(feed);
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QString::fromLatin1(QUrl::toPercentEncoding(fileName)), QUrl::TolerantMode);
    return url;
}

QString joinPath(const QString& dir, const QString& name)
{
    return QDir::toNativeSeparators(QDir(dir).filePath(name));
}

} // namespace

VelopackUpdateService::VelopackUpdateService(SessionService& session, Options options, QObject* parent)
    : QObject(parent), m_session(session), m_options(std::move(options))
{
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
    *m_alive = false;
    stopPeriodicCheck();
    // Waiting calls resume now and, seeing the service gone, touch nothing.
    for (const auto& reply : std::as_const(m_inflight)) {
        if (reply)
            reply->abort();
    }
    for (const auto& transfer : std::as_const(m_transfers)) {
        if (transfer)
            transfer->abort();
    }
}

void VelopackUpdateService::initialize()
{
    try {
        const QString appDir = m_options.appDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.appDir;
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

QCoro::Task<VelopackUpdateService::Fetched> VelopackUpdateService::fetch(QUrl url, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    QPointer<QNetworkReply> reply = m_network.get(request);
    m_inflight.append(reply);
    const auto alive = m_alive;
    co_await reply.data();
    Fetched result;
    if (!*alive) {
        result.error = QStringLiteral("cancelled");
        co_return result;
    }
    m_inflight.removeAll(reply);
    m_inflight.removeAll(QPointer<QNetworkReply>());
    if (!reply) {
        result.error = QStringLiteral("cancelled");
        co_return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    reply->deleteLater();
    co_return result;
}

QCoro::Task<QString> VelopackUpdateService::updateUrl()
{
    if (m_cachedFeedUrl) {
        QString cached = *m_cachedFeedUrl;
        co_return cached;
    }
    const auto alive = m_alive;
    const bool beta = m_session.updateChannel() == QLatin1String("beta");
    try {
        QUrl url = m_options.defaultServer;
        url.setPath(withoutTrailingSlash(url.path()) + QStringLiteral("/api/app/version"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("platform"), QStringLiteral("windows"));
        url.setQuery(query);
        const Fetched reply = co_await fetch(url, m_options.requestTimeout);
        if (!*alive) {
            QString none;
            co_return none;
        }
        if (reply.status == 200) {
            const json body = parseJson(reply.body).value;
            const auto it = body.is_object() ? body.find("downloadUrl") : body.end();
            if (body.is_object() && it != body.end() && it->is_string() && !it->get<std::string>().empty()) {
                QString feed = withoutTrailingSlash(QString::fromStdString(it->get<std::string>()));
                if (beta && !feed.endsWith(QLatin1String("/beta")))
                    feed += QStringLiteral("/beta");
                m_cachedFeedUrl = feed;
                co_return feed;
            }
        } else if (reply.status == 0) {
            logLine(QStringLiteral("[Velopack] Failed to fetch dynamic update URL: ") + reply.error);
        }
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Velopack] Failed to fetch dynamic update URL: ") + QString::fromUtf8(e.what()));
    }
    QString fallback = withoutTrailingSlash(m_options.fallbackFeed.toString());
    if (beta)
        fallback += QStringLiteral("/beta");
    co_return fallback;
}

QCoro::Task<bool> VelopackUpdateService::checkForUpdate()
{
    if (!m_isInstalled || !m_currentVersion)
        co_return false;
    const auto alive = m_alive;
    try {
        const QString feed = co_await updateUrl();
        if (!*alive)
            co_return false;
        const QUrl url = feedFileUrl(feed, QStringLiteral("releases.win.json"));
        const Fetched reply = co_await fetch(url, m_options.requestTimeout);
        if (!*alive)
            co_return false;
        if (reply.status != 200) {
            logLine(QStringLiteral("[Velopack] releases.win.json fetch failed: ")
                    + (reply.status != 0 ? QString::number(reply.status) : reply.error));
            co_return false;
        }
        const json releases = parseJson(reply.body).value;
        if (releases.is_discarded())
            throw std::runtime_error("releases.win.json is not valid JSON");
        std::optional<ReleaseAsset> full;
        if (releases.is_object() && releases.contains("Assets") && releases["Assets"].is_array()) {
            for (const json& asset : releases["Assets"]) {
                if (asset.is_object() && asset.contains("Type") && asset["Type"] == "Full") {
                    full = ReleaseAsset::fromJson(asset);
                    break;
                }
            }
        }
        if (!full || full->version.isEmpty() || full->fileName.isEmpty()) {
            logLine(QStringLiteral("[Velopack] No Full assets found in releases.win.json"));
            co_return false;
        }
        // The name becomes a path in the packages folder and a part of the download URL.
        if (!updates::isPlainFileName(full->fileName)) {
            logLine(QStringLiteral("[Velopack] Refusing a package file name that is not a plain file name: ")
                    + full->fileName);
            co_return false;
        }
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
    const ReleaseAsset known = m_knownAssets.value(QFileInfo(path).fileName());
    if (!known.checksum)
        co_return false;
    if (known.size && QFileInfo(path).size() != *known.size)
        co_return false;
    const QByteArray digest = co_await updates::hashFile(path, known.checksum->algorithm);
    co_return !digest.isEmpty() && known.checksum->matches(digest);
}

QCoro::Task<bool> VelopackUpdateService::isPackageAlreadyDownloaded()
{
    if (!m_latest || !m_packagesDir)
        co_return false;
    const auto alive = m_alive;
    try {
        const QString path = joinPath(*m_packagesDir, m_latest->fileName);
        if (!QFileInfo(path).isFile())
            co_return false;
        const std::optional<qint64> expected = m_latest->size;
        const bool intact = co_await passesIntegrityCheck(path);
        if (!*alive)
            co_return false;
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
    QPointer<UpdateDownload> guard(stream.get());
    if (!m_isInstalled || !m_latest || !m_packagesDir) {
        QTimer::singleShot(0, stream.get(), [guard] {
            if (guard)
                guard->end();
        });
        return stream;
    }
    const ReleaseAsset asset = *m_latest;
    const QString target = joinPath(*m_packagesDir, asset.fileName);
    QTimer::singleShot(0, stream.get(), [this, alive = m_alive, guard, asset, target] {
        if (*alive && guard)
            runDownload(guard, asset, target);
    });
    return stream;
}

QCoro::Task<void> VelopackUpdateService::runDownload(QPointer<UpdateDownload> stream, ReleaseAsset asset, QString target)
{
    const auto alive = m_alive;
    const bool already = co_await isPackageAlreadyDownloaded();
    if (!*alive || !stream)
        co_return;
    if (already) {
        logLine(QStringLiteral("[Velopack] Package already downloaded, skipping: ") + target);
        stream->emitProgress(100);
        stream->end();
        co_return;
    }
    stream->emitProgress(0);
    const QString feed = co_await updateUrl();
    if (!*alive || !stream)
        co_return;
    auto* transfer = new updates::PackageTransfer(m_network, feedFileUrl(feed, asset.fileName), target, asset,
                                                  stream.data());
    m_transfers.removeAll(QPointer<updates::PackageTransfer>());
    m_transfers.append(transfer);
    connect(transfer, &updates::PackageTransfer::progress, stream.data(), &UpdateDownload::emitProgress);
    connect(transfer, &updates::PackageTransfer::succeeded, stream.data(), [stream, transfer, target] {
        logLine(QStringLiteral("[Velopack] Download complete: %1 (%2 MB)").arg(target, megabytes(transfer->bytesReceived())));
        stream->emitProgress(100);
        stream->end();
    });
    connect(transfer, &updates::PackageTransfer::failed, stream.data(), [stream](const QString& message) {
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
    const bool known = m_knownAssets.contains(QFileInfo(found).fileName());
    const bool intact = co_await passesIntegrityCheck(found);
    if (intact) {
        std::optional<QString> result = found;
        co_return result;
    }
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
    QStringList arguments{QStringLiteral("apply"), QStringLiteral("--package"), package, QStringLiteral("--waitPid"),
                          QString::number(QCoreApplication::applicationPid())};
    if (!restart)
        arguments << QStringLiteral("--norestart");
    arguments << QStringLiteral("--silent");
    return m_options.installerTool->startDetached(*m_updateExePath, arguments);
}

QCoro::Task<void> VelopackUpdateService::applyAndRestart()
{
    if (!m_isInstalled || !m_updateExePath)
        co_return;
    const auto alive = m_alive;
    const std::optional<QString> package = co_await packageToApply("[Velopack] No package found to apply");
    if (!*alive)
        co_return;
    if (!package)
        throw UpdateApplyError("Exception: No downloaded package found");
    logLine(QStringLiteral("[Velopack] Applying update: %1 (pid %2)").arg(*package).arg(QCoreApplication::applicationPid()));
    if (!startTool(*package, true)) {
        logLine(QStringLiteral("[Velopack] applyAndRestart error: the installer tool could not be started"));
        throw UpdateApplyError("Exception: The installer tool could not be started");
    }
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(m_options.exitDelay);
    auto exitProcess = m_options.exitProcess;
    co_await wait;
    logLine(QStringLiteral("[Velopack] Exiting app for update apply..."));
    exitProcess();
}

QCoro::Task<void> VelopackUpdateService::applyOnExit()
{
    if (!m_isInstalled || !m_updateExePath)
        co_return;
    const auto alive = m_alive;
    const std::optional<QString> package = co_await packageToApply("[Velopack] No package found for applyOnExit");
    if (!*alive || !package)
        co_return;
    logLine(QStringLiteral("[Velopack] Staging update for next launch: %1 (pid %2)")
                .arg(*package)
                .arg(QCoreApplication::applicationPid()));
    if (!startTool(*package, false)) {
        logLine(QStringLiteral("[Velopack] applyOnExit error: the installer tool could not be started"));
        co_return;
    }
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(m_options.exitDelay);
    auto exitProcess = m_options.exitProcess;
    co_await wait;
    logLine(QStringLiteral("[Velopack] Exiting app for update staging..."));
    exitProcess();
}

void VelopackUpdateService::startPeriodicCheck(std::function<void(bool)> onResult)
{
    stopPeriodicCheck();
    if (!m_isInstalled) {
        logLine(QStringLiteral("[Velopack] Skipping periodic check — not installed."));
        return;
    }
    m_onResult = std::move(onResult);
    m_periodicTimer = new QTimer(this);
    m_periodicTimer->setInterval(m_options.checkInterval);
    connect(m_periodicTimer, &QTimer::timeout, this, [this] { periodicTick(); });
    m_periodicTimer->start();
    logLine(QStringLiteral("[Velopack] Periodic check started (every 15m)."));
}

QCoro::Task<void> VelopackUpdateService::periodicTick()
{
    const auto alive = m_alive;
    const bool available = co_await checkForUpdate();
    if (!*alive || !m_periodicTimer || !m_onResult)
        co_return;
    auto onResult = m_onResult;
    onResult(available);
}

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
