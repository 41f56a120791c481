#include "features/updates/services/package_transfer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cmath>

namespace kelvora::updates {

namespace {

// A stalled connection ends the download after this long without a byte, so the next check can retry.
constexpr int kInactivityTimeoutMs = 60000;

} // namespace

PackageTransfer::PackageTransfer(QNetworkAccessManager& network, QUrl url, QString target, ReleaseAsset asset,
                                 QObject* parent)
    : QObject(parent), m_network(network), m_url(std::move(url)), m_target(std::move(target)),
      m_asset(std::move(asset)), m_file(m_target)
{
}

PackageTransfer::~PackageTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
    if (!m_done)
        discardFile();
}

void PackageTransfer::start()
{
    QNetworkRequest request(m_url);
    request.setTransferTimeout(kInactivityTimeoutMs);
    m_reply = m_network.get(request);
    m_reply->setParent(this);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &PackageTransfer::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &PackageTransfer::onData);
    connect(m_reply, &QNetworkReply::finished, this, &PackageTransfer::onFinished);
}

void PackageTransfer::abort()
{
    if (m_reply && !m_done)
        m_reply->abort();
}

void PackageTransfer::onMetaData()
{
    if (m_done || m_file.isOpen() || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // A redirect is followed; its own headers say nothing about the package.
    if (m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    if (status.toInt() != 200) {
        fail(QStringLiteral("Download failed: HTTP %1").arg(status.toInt()));
        return;
    }
    m_contentLength = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Cannot write %1: %2").arg(m_target, m_file.errorString()));
        return;
    }
    if (m_asset.checksum)
        m_hash.emplace(m_asset.checksum->algorithm);
}

void PackageTransfer::onData()
{
    if (m_done || !m_reply)
        return;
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
    onData();
    if (m_done)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError && status == 0) {
        fail(m_reply->errorString());
        return;
    }
    if (status != 200) {
        fail(QStringLiteral("Download failed: HTTP %1").arg(status));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    if (!m_file.isOpen()) {
        onMetaData();
        if (m_done)
            return;
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        fail(QStringLiteral("Cannot write %1: %2").arg(m_target, m_file.errorString()));
        return;
    }
    if (!m_asset.checksum) {
        fail(QStringLiteral("Download failed: the release list gives no checksum for %1").arg(m_asset.fileName));
        return;
    }
    const bool sizeMatches = !m_asset.size || *m_asset.size == m_received;
    const bool onDisk = QFileInfo(m_target).size() == m_received;
    if (!sizeMatches || !onDisk || !m_asset.checksum->matches(m_hash->result())) {
        fail(QStringLiteral("Download failed: %1 does not match the release list's checksum").arg(m_asset.fileName));
        return;
    }
    m_done = true;
    m_reply->deleteLater();
    m_reply = nullptr;
    Q_EMIT succeeded();
}

void PackageTransfer::fail(const QString& message)
{
    if (m_done)
        return;
    m_done = true;
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    discardFile();
    Q_EMIT failed(message);
}

void PackageTransfer::discardFile()
{
    if (m_file.isOpen())
        m_file.close();
    if (QFileInfo::exists(m_target))
        QFile::remove(m_target);
}

} // namespace kelvora::updates
