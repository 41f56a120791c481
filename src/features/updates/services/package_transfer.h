#pragma once

// Streams one package from the feed into its file in the packages folder, chunk by chunk, hashing what
// it writes. Keeps the file only when the whole body arrived with status 200 and matches the release
// list's size and checksum; otherwise the file is deleted.

#include "core/network_on_demand.h"
#include "features/updates/services/package_checksum.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace kelvora::updates {

class PackageTransfer : public QObject {
    Q_OBJECT
public:
    PackageTransfer(NetworkOnDemand& network, QUrl url, QString target, ReleaseAsset asset,
                    QObject* parent = nullptr);
    ~PackageTransfer() override;

    void start();
    // Stops the transfer; it then fails.
    void abort();

    qint64 bytesReceived() const { return m_received; }

Q_SIGNALS:
    void progress(int percent);
    // Exactly one of these, once.
    void succeeded();
    void failed(const QString& message);

private:
    void onMetaData();
    void onData();
    void onFinished();
    void fail(const QString& message);
    void discardFile();

    NetworkOnDemand& m_network;
    QUrl m_url;
    QString m_target;
    ReleaseAsset m_asset;
    QPointer<QIODevice> m_reply;
    QFile m_file;
    std::optional<QCryptographicHash> m_hash;
    qint64 m_contentLength = -1;
    qint64 m_received = 0;
    int m_lastEmitted = 0;
    bool m_done = false;
};

} // namespace kelvora::updates
