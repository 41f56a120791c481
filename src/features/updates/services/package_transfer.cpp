/*
 * Drives one download from request to verified file. The reply's events lead through onMetaData,
 * which opens the file, and onData, which writes and hashes, to onFinished, which judges the
 * result. Every failure goes through fail(), and m_done makes sure that only one final signal is
 * sent. The file being open marks that a 200 answer has been accepted, and body bytes are written
 * only in that state.
 */
#include "features/updates/services/package_transfer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply> // its error codes only: the replies are the network module's

#include <algorithm>
#include <cmath>

namespace kelvora::updates {

namespace {

// A stalled connection ends the download after this long without a byte, so the next check can retry.
constexpr int kInactivityTimeoutMs = 60000;

} // namespace

PackageTransfer::PackageTransfer(NetworkOnDemand& network, QUrl url, QString target, ReleaseAsset asset,
                                 QObject* parent)
    : QObject(parent), m_network(network), m_url(std::move(url)), m_target(std::move(target)),
      m_asset(std::move(asset)), m_file(m_target)
{
}

PackageTransfer::~PackageTransfer()
{
    // Disconnected before the abort, so that the reply cannot call back into an object that is
    // being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        replyEvents(m_reply)->disconnect(this);
        abortReply(m_reply);
        delete m_reply;
    }
    // A transfer destroyed before its end leaves no partial file, while a verified one stays.
    if (!m_done)
        discardFile();
}

void PackageTransfer::start()
{
    net::Request request;
    request.url = m_url;
    request.transferTimeoutMs = kInactivityTimeoutMs;
    QIODevice* const reply = m_network.send(request);
    if (!reply) {
        // This sends failed() from within start(), so listeners must be connected before they call
        // it.
        fail(networkModuleMissingText());
        return;
    }
    m_reply = reply;
    m_reply->setParent(this);
    const ReplyEvents* events = replyEvents(reply);
    connect(events, &ReplyEvents::metaDataChanged, this, &PackageTransfer::onMetaData);
    connect(m_reply, &QIODevice::readyRead, this, &PackageTransfer::onData);
    connect(events, &ReplyEvents::finished, this, &PackageTransfer::onFinished);
}

void PackageTransfer::abort()
{
    if (m_reply && !m_done)
        abortReply(m_reply);
}

void PackageTransfer::onMetaData()
{
    // Can be reached from the signal, from onData() and from onFinished(). Opening the file a
    // second time would truncate what has already been written.
    if (m_done || m_file.isOpen() || !m_reply)
        return;
    const net::ReplyState state = replyState(m_reply);
    if (!state.status)
        return;
    // A redirect is followed; its own headers say nothing about the package.
    if (state.redirected)
        return;
    if (*state.status != 200) {
        fail(QStringLiteral("Download failed: HTTP %1").arg(*state.status));
        return;
    }
    m_contentLength = state.contentLength;
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Cannot write %1: %2").arg(m_target, m_file.errorString()));
        return;
    }
    // Set up together with the open file, so once the file is open a published checksum implies
    // that m_hash exists.
    if (m_asset.checksum)
        m_hash.emplace(m_asset.checksum->algorithm);
}

void PackageTransfer::onData()
{
    if (m_done || !m_reply)
        return;
    // Data may be noticed before the headers were handled, so they are handled now. If the file
    // still does not open, as during a redirect, the bytes are not taken for the package.
    if (!m_file.isOpen()) {
        onMetaData();
        if (m_done || !m_file.isOpen())
            return;
    }
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    if (m_file.write(chunk) != chunk.size()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(m_target, m_file.errorString()));
        return;
    }
    if (m_hash)
        m_hash->addData(chunk);
    m_received += chunk.size();
    if (m_contentLength > 0) {
        const double share = double(m_received) / double(m_contentLength) * 100.0;
        // Held at 99 because the file is not yet verified; the listener to succeeded() reports
        // 100. Signals come in steps of at least 5: after 5 the next may be 12, and then nothing
        // before 17.
        const int percent = std::clamp(int(std::lround(share)), 0, 99);
        if (percent >= m_lastEmitted + 5) {
            m_lastEmitted = percent;
            Q_EMIT progress(percent);
        }
    }
}

void PackageTransfer::onFinished()
{
    if (m_done || !m_reply)
        return;
    // Picks up bytes that arrived with the end of the reply. Writing them can fail, hence the
    // second look at m_done.
    onData();
    if (m_done)
        return;
    const net::ReplyState state = replyState(m_reply);
    const int status = state.status.value_or(0);
    // The order picks the message: no HTTP answer gives the network's error, another status gives
    // its number, and an error despite status 200 means the body broke off.
    if (state.error != QNetworkReply::NoError && status == 0) {
        fail(m_reply->errorString());
        return;
    }
    if (status != 200) {
        fail(QStringLiteral("Download failed: HTTP %1").arg(status));
        return;
    }
    if (state.error != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    // An empty body never opened the file through onData(), so it is opened here and judged like
    // any other.
    if (!m_file.isOpen()) {
        onMetaData();
        if (m_done)
            return;
    }
    // Buffered bytes may reach the disk only on closing, so a full disk can show up as late as
    // this.
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        fail(QStringLiteral("Cannot write %1: %2").arg(m_target, m_file.errorString()));
        return;
    }
    if (!m_asset.checksum) {
        fail(QStringLiteral("Download failed: the release list gives no checksum for %1").arg(m_asset.fileName));
        return;
    }
    // The hash covers the bytes received, not those on disk, so the file's own size is compared as
    // well. A list without a size skips only the first comparison.
    const bool sizeMatches = !m_asset.size || *m_asset.size == m_received;
    const bool onDisk = QFileInfo(m_target).size() == m_received;
    if (!sizeMatches || !onDisk || !m_asset.checksum->matches(m_hash->result())) {
        fail(QStringLiteral("Download failed: %1 does not match the release list's checksum").arg(m_asset.fileName));
        return;
    }
    m_done = true;
    // Deleted later because this runs inside the reply's own finished event.
    m_reply->deleteLater();
    m_reply = nullptr;
    // Must stay last: a listener may delete the transfer while handling the signal.
    Q_EMIT succeeded();
}

void PackageTransfer::fail(const QString& message)
{
    if (m_done)
        return;
    // Set before anything else, so that a finish caused by the abort cannot report a second
    // result.
    m_done = true;
    if (m_reply) {
        QIODevice* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        replyEvents(reply)->disconnect(this);
        abortReply(reply);
        reply->deleteLater();
    }
    discardFile();
    Q_EMIT failed(message);
}

void PackageTransfer::discardFile()
{
    // Closed first, since Windows does not normally delete a file that is still open.
    if (m_file.isOpen())
        m_file.close();
    if (QFileInfo::exists(m_target))
        QFile::remove(m_target);
}

} // namespace kelvora::updates
