#pragma once

// Where the releases of the chosen channel are published, and which full package is the newest there.
//
// The built-in server names the feed ("/api/app/version", asked through an ApiClient of its own: no
// token, the update service's time-out); when it gives no usable answer the fallback feed is used (and
// the server is asked again next time). The release list ("releases.win.json") is read from the feed,
// which lies on a download host named at run time rather than on the server's API. Nothing of a feed is
// taken unless it passes feed_trust.h: a trusted host over https, and a release list signed with the
// release key; what failed is kept as refusal(). Every failure is logged with the tag "[Velopack]" and
// answered with the fallback or with nothing.

#include "core/network_on_demand.h"
#include "features/updates/services/package_checksum.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>


namespace kelvora {

class ApiClient;
class SessionService;

namespace updates {

class UpdateFeed : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The server that names the feed of the stable channel.
        QUrl defaultServer;
        // Used when that server does not answer ("/beta" is added for the beta channel).
        QUrl fallbackFeed;
        std::chrono::milliseconds requestTimeout{10000};
        // The public key the release list's signature is checked with (32 bytes; none: nothing passes).
        QByteArray releaseKey;
        // Hosts the feed may lie on besides the fallback feed's own (and this computer).
        QStringList trustedHosts;
    };

    UpdateFeed(SessionService& session, Options options, QObject* parent = nullptr);
    ~UpdateFeed() override;

    // The feed location of the current channel, without a trailing "/". The server's answer is kept for
    // the rest of the run; the fallback is not.
    QCoro::Task<QString> location();

    // The first full package of the feed's release list; nothing when the feed is not trusted, the list
    // cannot be read, is not signed with the release key, offers no full package, or names its file with
    // anything but a plain file name.
    QCoro::Task<std::optional<ReleaseAsset>> latestFullPackage();

    // Why the last latestFullPackage took nothing from the feed although it answered (an untrusted feed,
    // a missing or wrong signature), for the user; empty when it was not refused.
    QString refusal() const { return m_refusal; }

    // More hosts the feed may lie on (those configured on this machine).
    void addTrustedHosts(const QStringList& hosts) { m_options.trustedHosts << hosts; }

    // The feed location followed by "/" and one file name, the name encoded as a single path segment.
    static QUrl fileUrl(const QString& feed, const QString& fileName);

private:
    struct Fetched {
        int status = 0;  // 0: no HTTP answer
        QByteArray body;
        QString error;
    };

    QCoro::Task<Fetched> fetch(QUrl url);

    SessionService& m_session;
    Options m_options;
    std::unique_ptr<ApiClient> m_server;
    NetworkOnDemand m_network;
    QList<QPointer<QIODevice>> m_inflight;
    std::optional<QString> m_cachedLocation;
    QString m_refusal;
};

} // namespace updates
} // namespace kelvora
