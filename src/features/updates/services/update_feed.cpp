/*
 * Works out where the feed lies, fetches its release list and signature, and picks the package to
 * offer. latestFullPackage() runs the whole chain: location, host check, list, signature, and only
 * then parsing. The object can be destroyed while a request is pending, so latestFullPackage()
 * looks at its guard after each wait before it touches a member. Replies under way are kept in
 * m_inflight for the destructor to abort.
 */
#include "features/updates/services/update_feed.h"
#include "core/guarded.h"

#include "core/json_parse.h"
#include "core/file_names.h"
#include "features/updates/services/feed_trust.h"
#include "features/updates/services/release_versions.h"
#include "services/api_client.h"
#include "services/session_service.h"

#include <QCoro/QCoroSignal>

#include <QDebug>
#include <QNetworkReply> // its error codes only: the replies are the network module's

namespace kelvora::updates {

using json = nlohmann::ordered_json;

namespace {

void logLine(const QString& line)
{
    qDebug().noquote() << line;
}

QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

ApiClient::Options serverOptions(const UpdateFeed::Options& options)
{
    ApiClient::Options server;
    server.baseUrl = options.defaultServer;
    // One setting serves as all three limits; with the default each is 10 seconds.
    server.connectTimeout = server.sendTimeout = server.receiveTimeout = options.requestTimeout;
    // Every answer is judged here: anything but a usable 200 means the fallback feed.
    server.acceptStatus = [](int) { return true; };
    return server;
}

} // namespace

// m_server is built from m_options, so m_options must stay declared before it.
UpdateFeed::UpdateFeed(SessionService& session, Options options, QObject* parent)
    : QObject(parent), m_session(session), m_options(std::move(options)),
      m_server(std::make_unique<ApiClient>(serverOptions(m_options), ApiClient::Session{}))
{
}

UpdateFeed::~UpdateFeed()
{
    // Must come before the aborts. A resumed fetch() that still saw a live guard would remove its
    // entry from m_inflight while the loop below walks over it.
    endGuards(this);
    // Waiting calls resume now and, seeing the feed gone, touch nothing.
    for (const auto& reply : std::as_const(m_inflight)) {
        if (reply)
            abortReply(reply);
    }
    m_server.reset();
}

QUrl UpdateFeed::fileUrl(const QString& feed, const QString& fileName)
{
    QUrl url(feed);
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // For a feed path "/win/beta" and the name "app 1.nupkg" this gives "/win/beta/app%201.nupkg".
    // A "/" inside the name would become "%2F" and so add no folder. Tolerant mode keeps these
    // escapes; the default mode would encode their "%" again.
    url.setPath(path + QString::fromLatin1(QUrl::toPercentEncoding(fileName)), QUrl::TolerantMode);
    return url;
}

// The URL is taken by value because the coroutine outlives the caller's expression. The outcome is
// always returned and never thrown for a failed request: status 0 with an error text means that no
// HTTP answer came.
QCoro::Task<UpdateFeed::Fetched> UpdateFeed::fetch(QUrl url)
{
    net::Request request;
    request.url = url;
    request.transferTimeoutMs = int(m_options.requestTimeout.count());
    QIODevice* const sent = m_network.send(request);
    Fetched result;
    if (!sent) {
        result.error = networkModuleMissingText();
        co_return result;
    }
    m_inflight.append(sent);
    // Two guards, because the reply and the feed can each disappear during the wait without the
    // other.
    const Guarded<QIODevice> reply(sent);
    const Guarded<UpdateFeed> alive(this);
    co_await qCoro(replyEvents(sent), &ReplyEvents::finished);
    if (!alive) {
        result.error = QStringLiteral("cancelled");
        co_return result;
    }
    // Takes out this reply and any entries whose reply is already deleted.
    m_inflight.removeIf([&](const QPointer<QIODevice>& r) { return !r || r == reply.get(); });
    if (!reply) {
        result.error = QStringLiteral("cancelled");
        co_return result;
    }
    const net::ReplyState state = replyState(reply);
    result.status = state.status.value_or(0);
    result.body = reply->readAll();
    if (state.error != QNetworkReply::NoError)
        result.error = reply->errorString();
    // Deleted later, as this code may still be running inside the reply's finished event.
    reply->deleteLater();
    co_return result;
}

QCoro::Task<QString> UpdateFeed::location()
{
    if (m_cachedLocation) {
        QString cached = *m_cachedLocation;
        co_return cached;
    }
    const Guarded<UpdateFeed> alive(this);
    // Read before the wait, so the whole call works with one channel.
    const bool beta = m_session.updateChannel() == QLatin1String("beta");
    try {
        const ApiPath path("/api/app/version");
        const ApiQuery query{{QStringLiteral("platform"), QStringLiteral("windows")}};
        const ApiResponse reply = co_await m_server->get(path, query);
        if (!alive) {
            QString none;
            co_return none;
        }
        // Read whatever its content type says.
        const json body = reply.isJson ? reply.data : parseJson(reply.body).value;
        // For a body that is not an object, end() only fills the variable; the condition below
        // tests is_object() before it relies on the iterator.
        const auto it = body.is_object() ? body.find("downloadUrl") : body.end();
        if (reply.statusCode == 200 && body.is_object() && it != body.end() && it->is_string()
            && !it->get<std::string>().empty()) {
            QString feed = withoutTrailingSlash(QString::fromStdString(it->get<std::string>()));
            // For the beta channel a feed ending in "/win" becomes "/win/beta", while one already
            // ending in "/beta" is left as it is.
            if (beta && !feed.endsWith(QLatin1String("/beta")))
                feed += QStringLiteral("/beta");
            m_cachedLocation = feed;
            co_return feed;
        }
    } catch (const ApiError& e) {
        if (!alive) {
            QString none;
            co_return none;
        }
        // A reply that is not JSON only means the fallback; no answer at all is worth a line.
        if (e.statusCode() == 0)
            logLine(QStringLiteral("[Velopack] Failed to fetch dynamic update URL: ") + e.message());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[Velopack] Failed to fetch dynamic update URL: ") + QString::fromUtf8(e.what()));
    }
    QString fallback = withoutTrailingSlash(m_options.fallbackFeed.toString());
    if (beta)
        fallback += QStringLiteral("/beta");
    co_return fallback;
}

QCoro::Task<std::optional<ReleaseAsset>> UpdateFeed::latestFullPackage()
{
    const Guarded<UpdateFeed> alive(this);
    std::optional<ReleaseAsset> none;
    // Cleared first, so the reason of an earlier check does not outlive it.
    m_refusal.clear();
    const QString feed = co_await location();
    if (!alive)
        co_return none;
    // Uses members, so it may be called only after a check that the feed is still alive.
    const auto refuse = [this](const QString& why) {
        m_refusal = why;
        logLine(QStringLiteral("[Velopack] Update refused: ") + why);
    };
    // A local copy: adding the fallback host to the options themselves would repeat it with every
    // check.
    QStringList trusted = m_options.trustedHosts;
    if (!m_options.fallbackFeed.host().isEmpty())
        trusted << m_options.fallbackFeed.host();
    // Comes before any request to the feed, so a host that is not on the list is not contacted
    // from here.
    if (const QString problem = feedLocationProblem(QUrl(feed), trusted); !problem.isEmpty()) {
        refuse(problem);
        co_return none;
    }
    const QUrl url = fileUrl(feed, QString::fromLatin1(kReleaseList));
    const Fetched reply = co_await fetch(url);
    if (!alive)
        co_return none;
    // A list that cannot be fetched is logged but is no refusal, so refusal() stays empty.
    if (reply.status != 200) {
        logLine(QStringLiteral("[Velopack] releases.win.json fetch failed: ")
                + (reply.status != 0 ? QString::number(reply.status) : reply.error));
        co_return none;
    }
    // The list is read only once its signature is known good: it names the package and its checksum.
    const Fetched signature = co_await fetch(fileUrl(feed, QString::fromLatin1(kReleaseListSignature)));
    if (!alive)
        co_return none;
    const QString unsigned_ = QStringLiteral("the release list is not signed");
    // The signature covers the exact bytes, so the body is passed as received and the same bytes
    // are parsed below. Any status but 200 for the signature file counts as unsigned.
    if (const QString problem = signature.status == 200
                                    ? signatureProblem(reply.body, signature.body, m_options.releaseKey)
                                    : unsigned_;
        !problem.isEmpty()) {
        refuse(problem);
        co_return none;
    }
    const json releases = parseJson(reply.body).value;
    // checkForUpdate() catches this, logs it and answers that there is no update.
    if (releases.is_discarded())
        throw std::runtime_error("releases.win.json is not valid JSON");
    std::optional<ReleaseAsset> full;
    // The member is tested first because reading a missing key of a constant JSON object is
    // undefined.
    if (releases.is_object() && releases.contains("Assets") && releases["Assets"].is_array()) {
        for (const json& asset : releases["Assets"]) {
            // The order of the list decides: the first entry of type "Full" wins, without
            // comparing versions.
            if (asset.is_object() && asset.contains("Type") && asset["Type"] == "Full") {
                full = ReleaseAsset::fromJson(asset);
                break;
            }
        }
    }
    if (!full || full->version.isEmpty() || full->fileName.isEmpty()) {
        logLine(QStringLiteral("[Velopack] No Full assets found in releases.win.json"));
        co_return none;
    }
    // The name becomes a path in the packages folder and a part of the download URL.
    if (!isPlainFileName(full->fileName)) {
        logLine(QStringLiteral("[Velopack] Refusing a package file name that is not a plain file name: ")
                + full->fileName);
        co_return none;
    }
    co_return full;
}

} // namespace kelvora::updates
