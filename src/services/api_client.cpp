#include "services/api_client.h"
#include "core/guarded.h"

#include "core/app_info.h"
#include "core/background_jobs.h"
#include "core/json_parse.h"
#include "core/private_files.h"

#include <QCoro/QCoroSignal>

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply> // its error codes only: the replies are the network module's
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QtDebug>

#include <stdexcept>

namespace kelvora {

namespace {

bool isJsonContentType(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    return type == "application/json" || type.endsWith("+json") || type == "text/json";
}

// A reply header's value as QNetworkReply::rawHeader finds it: the first of that name in any letter case
// (the manager has already joined the values of a repeated header).
QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString seconds(std::chrono::milliseconds duration)
{
    const double s = duration.count() / 1000.0;
    return QString::number(s, 'g', 4);
}

// The sentence a user reads when the server could not be reached: the cause in a few plain words, and
// what to check.
QString unreachable(const QString& cause, const QString& advice = QStringLiteral("Check the internet connection."))
{
    return QStringLiteral("Cannot reach the server (%1). %2").arg(cause, advice);
}

QString transportErrorText(QNetworkReply::NetworkError error, const QString& detail)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return unreachable(QStringLiteral("connection refused"));
    case QNetworkReply::HostNotFoundError:
        return unreachable(QStringLiteral("server name not found"),
                           QStringLiteral("Check the internet connection and the server address."));
    case QNetworkReply::TimeoutError:
        return unreachable(QStringLiteral("no answer in time"));
    case QNetworkReply::RemoteHostClosedError:
        return unreachable(QStringLiteral("the connection was closed"));
    case QNetworkReply::SslHandshakeFailedError:
        return unreachable(QStringLiteral("secure connection failed"),
                           QStringLiteral("Check the server address and this computer's date and time."));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return unreachable(QStringLiteral("no network"));
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return unreachable(QStringLiteral("the proxy failed"), QStringLiteral("Check the proxy settings."));
    default:
        break;
    }
    QString cause = detail.trimmed();
    if (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    if (cause.isEmpty())
        cause = QStringLiteral("network error");
    else if (cause.size() > 1 && cause.at(0).isUpper() && !cause.at(1).isUpper())
        cause[0] = cause.at(0).toLower();
    return unreachable(cause);
}

// The limits of one request: the client's, or the request's own send and receive limits.
struct ReplyLimits {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds send;
    std::chrono::milliseconds receive;
};

// Watches one reply: aborts it when connecting, sending or receiving stalls for longer than allowed.
class ReplyWatchdog : public QObject {
public:
    using Phase = ApiError::Phase;

    ReplyWatchdog(QIODevice* reply, const ReplyLimits& limits) : QObject(reply), m_limits(limits)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this, reply] {
            m_fired = true;
            abortReply(reply);
        });
        const ReplyEvents* events = replyEvents(reply);
        connect(events, &ReplyEvents::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0 && m_phase != Phase::Receive)
                arm(Phase::Send);
        });
        connect(events, &ReplyEvents::requestSent, this, [this] { arm(Phase::Receive); });
        connect(events, &ReplyEvents::metaDataChanged, this, [this] { arm(Phase::Receive); });
        connect(events, &ReplyEvents::downloadProgress, this, [this] { arm(Phase::Receive); });
        connect(events, &ReplyEvents::finished, this, [this] { m_timer.stop(); });
        arm(Phase::Connect);
    }

    bool fired() const { return m_fired; }
    Phase phase() const { return m_phase; }

    QString message() const
    {
        switch (m_phase) {
        case Phase::Connect:
            return unreachable(QStringLiteral("no connection within %1 seconds").arg(seconds(m_limits.connect)));
        case Phase::Send:
            return unreachable(QStringLiteral("sending took longer than %1 seconds").arg(seconds(m_limits.send)));
        case Phase::Receive:
        case Phase::None:
            break;
        }
        return unreachable(QStringLiteral("no answer within %1 seconds").arg(seconds(m_limits.receive)));
    }

private:
    void arm(Phase phase)
    {
        m_phase = phase;
        const auto limit = phase == Phase::Connect ? m_limits.connect
                           : phase == Phase::Send  ? m_limits.send
                                                   : m_limits.receive;
        m_timer.start(limit);
    }

    ReplyLimits m_limits;
    QTimer m_timer;
    Phase m_phase = Phase::Connect;
    bool m_fired = false;
};

// Takes a 200 reply's body into a QSaveFile chunk by chunk as it comes, so the reply never holds more than
// one chunk; the file is renamed into place only by commit(). Another status leaves the body in the reply.
class ReplyFileSink : public QObject {
public:
    ReplyFileSink(QIODevice* reply, const QString& path) : m_reply(reply), m_file(path)
    {
        // A folder made for it is the user's alone; one the user chose is left as it is.
        if (const QString folder = QFileInfo(path).absolutePath(); !QFileInfo(folder).isDir())
            makePrivateFolder(folder);
        // A downloaded report names customers and amounts: for the user alone.
        if (!m_file.open(QIODevice::WriteOnly) || !keepOpenFilePrivate(m_file))
            throw std::runtime_error(failure().toStdString());
        connect(reply, &QIODevice::readyRead, this, &ReplyFileSink::take);
    }

    // Writes what has come so far, once the status says it is the file.
    void take()
    {
        if (m_failed || replyState(m_reply).status.value_or(0) != 200)
            return;
        const QByteArray chunk = m_reply->readAll();
        if (m_file.write(chunk) != chunk.size()) {
            m_failed = true;
            abortReply(m_reply);
            return;
        }
        m_written += chunk.size();
    }

    bool failed() const { return m_failed; }
    qint64 written() const { return m_written; }
    QString failure() const { return QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()); }
    // Flushes, syncs and renames into place; a blocking call, so it is run on the background pool.
    QSaveFile& file() { return m_file; }

private:
    QIODevice* m_reply;
    QSaveFile m_file;
    bool m_failed = false;
    qint64 m_written = 0;
};

// What a call waits on: the reply's end, or the client's end, whichever comes first.
class ReplyWaiter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

ApiError cancelledError()
{
    return ApiError(ApiError::Kind::Cancelled, QStringLiteral("The request was cancelled."));
}

// Every client's requests in flight, as "METHOD path" (UI thread only).
QStringList& requestsEverywhere()
{
    static QStringList requests;
    return requests;
}

} // namespace

// Counts one request as in flight for as long as its send lasts: it ends with the send's coroutine, by
// a reply, an error or its caller going away.
class ApiClient::InFlightMark {
public:
    InFlightMark(ApiClient* client, QString what) : m_client(client), m_what(std::move(what))
    {
        ++client->m_inFlightCount;
        requestsEverywhere().append(m_what);
    }
    ~InFlightMark()
    {
        requestsEverywhere().removeOne(m_what);
        // A client being destroyed ends its guards first and counts nothing more.
        if (ApiClient* client = m_client.get(); client && --client->m_inFlightCount == 0)
            Q_EMIT client->idle();
    }
    InFlightMark(const InFlightMark&) = delete;
    InFlightMark& operator=(const InFlightMark&) = delete;

private:
    Guarded<ApiClient> m_client;
    QString m_what;
};

int ApiClient::inFlightEverywhere()
{
    return int(requestsEverywhere().size());
}

QStringList ApiClient::requestsInFlight()
{
    return requestsEverywhere();
}

struct ApiClient::RefreshOutcome {
    enum class Kind { Renewed, Refused, Failed } kind = Kind::Failed;
    QString accessToken;
    std::optional<ApiError> error; // Failed: what the caller gets instead of its reply
};

class ApiClient::RefreshFlight : public QObject {
    Q_OBJECT
public:
    bool done = false;
    RefreshOutcome outcome;

Q_SIGNALS:
    void finished();
};

ApiClient::ApiClient(Options options, Session session, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_session(std::move(session))
{
    if (!m_options.acceptStatus)
        m_options.acceptStatus = [](int status) { return status > 0 && status < 500; };
}

ApiClient::~ApiClient()
{
    endGuards(this);
    // The refresh client goes first: its waiting call fails, which ends the refresh in progress.
    m_refreshClient.reset();
    // Every call still waiting ends now, as cancelled; none of them touches this client any more. Their
    // replies are aborted and deleted with the network manager.
    QList<QPointer<QObject>> waiting;
    for (QObject* waiter : std::as_const(m_inflight))
        waiting.append(waiter);
    for (const QPointer<QObject>& waiter : waiting) {
        if (waiter)
            Q_EMIT static_cast<ReplyWaiter*>(waiter.data())->done();
    }
}

QCoro::Task<ApiResponse> ApiClient::get(ApiPath path, ApiQuery query)
{
    ApiRequest request{"GET", std::move(path), std::move(query), std::nullopt, {}, {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::head(ApiPath path, ApiQuery query)
{
    ApiRequest request{"HEAD", std::move(path), std::move(query), std::nullopt, {}, {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::post(ApiPath path, json body, ApiQuery query)
{
    ApiRequest request{"POST", std::move(path), std::move(query), std::move(body), {}, {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::put(ApiPath path, json body, ApiQuery query)
{
    ApiRequest request{"PUT", std::move(path), std::move(query), std::move(body), {}, {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::patch(ApiPath path, json body, ApiQuery query)
{
    ApiRequest request{"PATCH", std::move(path), std::move(query), std::move(body), {}, {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::del(ApiPath path, ApiQuery query)
{
    ApiRequest request{"DELETE", std::move(path), std::move(query), std::nullopt, {}, {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::upload(QByteArray method, ApiPath path, MultipartBuilder parts, ApiQuery query)
{
    ApiRequest request{std::move(method), std::move(path), std::move(query), std::nullopt, std::move(parts), {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::download(ApiPath path, ApiQuery query)
{
    ApiRequest request{"GET", std::move(path), std::move(query), std::nullopt, {}, {}, {}, {}, {}, false};
    co_return co_await send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::downloadToFile(ApiPath path, ApiQuery query, QString file,
                                                   std::chrono::milliseconds receiveTimeout)
{
    ApiRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    request.receiveTimeout = receiveTimeout;
    request.saveTo = std::move(file);
    co_return co_await send(std::move(request));
}

QUrl ApiClient::urlFor(const ApiPath& path, const ApiQuery& query) const
{
    QString base = m_options.baseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url = QUrl::fromEncoded((base + path.encoded()).toLatin1(), QUrl::StrictMode);
    if (!query.isEmpty())
        url.setQuery(query.toUrlQuery());
    return url;
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request)
{
    if (!Guarded<ApiClient>(this))
        throw cancelledError();
    if (!request.path.isValid())
        throw ApiError(ApiError::Kind::Invalid, QStringLiteral("The request was not sent: it names no valid item."));
    const Guarded<ApiClient> alive(this);
    const InFlightMark inFlight(this, QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.encoded());
    const QString token = m_session.accessToken ? m_session.accessToken() : QString();

    ApiResponse response = co_await attempt(request, token);
    if (!alive)
        throw cancelledError();

    // Only a request that carried a token can have an expired one; the sign-in family and calls made
    // while signed out get their 401 as it is.
    if (response.statusCode == 401 && !token.isEmpty() && !request.path.isAuthPath()) {
        // A 401 that arrives after another call has already renewed the pair needs no refresh of its
        // own: the token it carried is simply old. Refreshing again would spend the new refresh token.
        const QString current = m_session.accessToken ? m_session.accessToken() : QString();
        RefreshOutcome outcome;
        if (!current.isEmpty() && current != token) {
            outcome = RefreshOutcome{RefreshOutcome::Kind::Renewed, current, std::nullopt};
        } else if (token == m_refusedAccessToken) {
            // The server already refused to renew this sign-in and sign-out has begun: asking again
            // would only send the refused refresh token once more.
            outcome = RefreshOutcome{RefreshOutcome::Kind::Refused, {}, std::nullopt};
        } else {
            outcome = co_await sharedRefresh();
            if (!alive)
                throw cancelledError();
        }
        switch (outcome.kind) {
        case RefreshOutcome::Kind::Renewed:
            // Repeated once; a second 401 goes to the caller as it is.
            response = co_await attempt(request, outcome.accessToken);
            if (!alive)
                throw cancelledError();
            break;
        case RefreshOutcome::Kind::Refused:
            // Sign-out has been started by the refresh, once for all the calls that waited on it.
            throw ApiError(ApiError::Kind::BadResponse, QString::fromLatin1(sessionExpiredMessage), response);
        case RefreshOutcome::Kind::Failed:
            throw *outcome.error;
        }
    }
    // A long reply is decoded on the background pool, so the window keeps drawing and taking keys while
    // a ledger of thousands of lines is read; a short one costs less than the hand-over.
    std::optional<JsonParseResult> parsed;
    if (response.isJson && response.body.size() >= kDecodeInBackgroundBytes && !leavesJsonText(request, response)) {
        const QByteArray body = response.body;
        auto decode = [body] {
            const QByteArray trimmed = body.trimmed();
            if (trimmed.isEmpty())
                return JsonParseResult{nullptr, JsonParseResult::Error::None, {}};
            return parseJson(trimmed);
        };
        QCoro::Task<JsonParseResult> decoding = inBackground(std::move(decode));
        parsed = co_await std::move(decoding);
        if (!alive)
            throw cancelledError();
    }
    co_return finish(request, std::move(response), std::move(parsed));
}

QString ApiClient::unreadableReplyMessage(int status, bool tooDeep)
{
    return tooDeep ? QStringLiteral("The server's reply could not be read (status %1): it is nested too deeply.").arg(status)
                   : QStringLiteral("The server's reply could not be read (status %1).").arg(status);
}

bool ApiClient::leavesJsonText(const ApiRequest& request, const ApiResponse& response) const
{
    const auto& accept = request.acceptStatus ? request.acceptStatus : m_options.acceptStatus;
    return request.leaveJsonText && response.statusCode >= 200 && response.statusCode <= 299 && accept(response.statusCode);
}

ApiResponse ApiClient::finish(const ApiRequest& request, ApiResponse response,
                              std::optional<JsonParseResult> decoded) const
{
    const auto& accept = request.acceptStatus ? request.acceptStatus : m_options.acceptStatus;
    const bool accepted = accept(response.statusCode);
    if (response.isJson && !leavesJsonText(request, response)) {
        const QByteArray trimmed = decoded ? QByteArray() : response.body.trimmed();
        if (decoded || !trimmed.isEmpty()) {
            JsonParseResult parsed = decoded ? std::move(*decoded) : parseJson(trimmed);
            if (parsed.ok()) {
                response.data = std::move(parsed.value);
            } else {
                response.data = nullptr;
                response.isJson = false; // an error page that claims to be JSON is shown as text
                if (accepted)
                    throw ApiError(ApiError::Kind::Unreadable, unreadableReplyMessage(response.statusCode, parsed.tooDeep()),
                                   response);
            }
        }
    }
    if (!accepted)
        throw ApiError(ApiError::Kind::BadResponse, serverErrorText(response), response);
    return response;
}

QCoro::Task<ApiResponse> ApiClient::attempt(const ApiRequest& request, QString token)
{
    const Guarded<ApiClient> alive(this);
    net::Request netRequest;
    netRequest.url = urlFor(request.path, request.query);
    netRequest.method = request.method;
    const auto header = [&netRequest](const char* name, QByteArray value) {
        netRequest.headers.append(qMakePair(QByteArray(name), std::move(value)));
    };
    header("Accept", "application/json");
    if (!request.multipart)
        header("Content-Type", "application/json");
    if (m_options.sendAppVersion)
        header("X-App-Version", appVersion().toLatin1());
    if (!token.isEmpty())
        header("Authorization", "Bearer " + token.toUtf8());
    if (request.multipart)
        netRequest.parts = request.multipart();
    else if (request.body)
        netRequest.body = QByteArray::fromStdString(request.body->dump());
    else if (request.method != "GET" && request.method != "HEAD")
        netRequest.body = QByteArray();

    QIODevice* const raw = m_nam.send(netRequest);
    if (!raw)
        throw ApiError(ApiError::Kind::Connection, networkModuleMissingText());
    Guarded<QIODevice> reply(raw);
    const ReplyLimits limits{m_options.connectTimeout, request.sendTimeout.value_or(m_options.sendTimeout),
                             request.receiveTimeout.value_or(m_options.receiveTimeout)};
    auto* watchdog = new ReplyWatchdog(raw, limits);
    // Made after the reply, so a file that cannot be made has cost no more than an aborted request.
    std::unique_ptr<ReplyFileSink> sink;
    if (!request.saveTo.isEmpty()) {
        try {
            sink = std::make_unique<ReplyFileSink>(raw, request.saveTo);
        } catch (...) {
            abortReply(raw);
            raw->deleteLater();
            throw;
        }
    }
    ReplyWaiter waiter;
    connect(replyEvents(raw), &ReplyEvents::finished, &waiter, &ReplyWaiter::done);
    m_inflight.insert(&waiter);

    co_await qCoro(&waiter, &ReplyWaiter::done);

    if (!alive)
        throw cancelledError();
    m_inflight.remove(&waiter);
    if (!reply)
        throw cancelledError();
    reply->deleteLater();

    // A file that could not take a chunk aborted the reply: that is the failure, not the abort.
    if (sink && sink->failed())
        throw std::runtime_error(sink->failure().toStdString());
    if (watchdog->fired())
        throw ApiError::timeout(watchdog->phase(), watchdog->message());
    net::ReplyState state = replyState(reply);
    const auto error = QNetworkReply::NetworkError(state.error);
    // No status, or the connection broke while the body was coming: no reply to speak of.
    if (!state.status || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)) {
        if (error == QNetworkReply::OperationCanceledError)
            throw cancelledError();
        qInfo().noquote() << "[API] No reply from" << netRequest.url.host() << ":" << reply->errorString();
        throw ApiError(ApiError::Kind::Connection, transportErrorText(error, reply->errorString()));
    }

    ApiResponse response;
    response.statusCode = *state.status;
    response.headers = std::move(state.headers);
    response.isJson = isJsonContentType(headerValue(response.headers, "Content-Type"));
    if (sink && response.statusCode == 200) {
        sink->take();
        if (sink->failed())
            throw std::runtime_error(sink->failure().toStdString());
        // A connection closed before the length the reply announced is a broken transfer, whatever the
        // network layer made of it: the part that came is never put in place as the file. (A compressed
        // body announces the length of what was sent, not of what it unpacks to.)
        const QByteArray encoding = headerValue(response.headers, "Content-Encoding").trimmed().toLower();
        const bool plainBody = encoding.isEmpty() || encoding == "identity";
        if (plainBody && state.contentLength > 0 && sink->written() < state.contentLength) {
            qInfo().noquote() << "[API] Transfer from" << netRequest.url.host() << "ended after" << sink->written() << "of"
                              << state.contentLength << "bytes";
            throw ApiError(ApiError::Kind::Connection,
                           transportErrorText(QNetworkReply::RemoteHostClosedError, QStringLiteral("incomplete body")));
        }
        QSaveFile* file = &sink->file();
        auto commit = [file] { return file->commit(); };
        QCoro::Task<bool> committing = inBackground(std::move(commit));
        const bool committed = co_await std::move(committing);
        if (!committed)
            throw std::runtime_error(sink->failure().toStdString());
        if (!alive)
            throw cancelledError();
        response.isJson = false; // the body is in the file
        co_return response;
    }
    response.body = reply->readAll();
    co_return response;
}

QCoro::Task<ApiClient::RefreshOutcome> ApiClient::sharedRefresh()
{
    std::shared_ptr<RefreshFlight> flight = m_refresh;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        m_refresh = flight;
        runRefresh(flight); // runs on by itself; every caller waits on the flight
    }
    if (!flight->done)
        co_await qCoro(flight.get(), &RefreshFlight::finished);
    // A copy: QCoro's co_return moves from any non-const lvalue, and the other waiters still read it.
    RefreshOutcome outcome = flight->outcome;
    co_return outcome;
}

QCoro::Task<void> ApiClient::runRefresh(std::shared_ptr<RefreshFlight> flight)
{
    const Guarded<ApiClient> alive(this);
    // In flight until the new tokens are stored (or sign-out has begun), also when no caller waits any more.
    const InFlightMark inFlight(this, QStringLiteral("token refresh"));
    const auto signOut = m_session.signOut;
    const QString renewing = m_session.accessToken ? m_session.accessToken() : QString();
    RefreshOutcome outcome;
    try {
        outcome = co_await doRefresh();
    } catch (const ApiError& error) {
        outcome.kind = RefreshOutcome::Kind::Failed;
        outcome.error = error;
    } catch (const std::exception& error) {
        outcome.kind = RefreshOutcome::Kind::Failed;
        outcome.error = ApiError(ApiError::Kind::Unreadable, QString::fromUtf8(error.what()));
    }
    if (alive && m_refresh == flight)
        m_refresh.reset(); // a 401 met from now on starts a new refresh
    // Only a refused refresh ends the sign-in; one that could not reach the server leaves it in place.
    if (outcome.kind == RefreshOutcome::Kind::Refused && alive) {
        m_refusedAccessToken = renewing;
        if (signOut)
            signOut();
    }
    flight->outcome = std::move(outcome);
    flight->done = true;
    Q_EMIT flight->finished();
}

QCoro::Task<ApiClient::RefreshOutcome> ApiClient::doRefresh()
{
    const Guarded<ApiClient> alive(this);
    const QString refreshToken = m_session.refreshToken ? m_session.refreshToken() : QString();
    if (refreshToken.isEmpty()) {
        qInfo().noquote() << "[AUTH] Silent token refresh failed: no refresh token";
        co_return RefreshOutcome{RefreshOutcome::Kind::Refused, {}, std::nullopt};
    }

    // A client of its own: short time-outs, no version header, no bearer token, no refresh of its own,
    // and only 2xx statuses count as replies.
    Options options;
    options.baseUrl = m_options.baseUrl;
    options.connectTimeout = options.sendTimeout = options.receiveTimeout = m_options.refreshTimeout;
    options.sendAppVersion = false;
    options.acceptStatus = [](int status) { return status >= 200 && status <= 299; };
    m_refreshClient = std::make_unique<ApiClient>(options, Session{});
    ApiClient* refreshClient = m_refreshClient.get();

    json body = json::object();
    body["refreshToken"] = refreshToken.toStdString();
    ApiResponse response;
    try {
        response = co_await refreshClient->post(ApiPath("/api/auth/refresh"), std::move(body));
    } catch (const ApiError& error) {
        if (!alive)
            throw;
        qInfo().noquote() << "[AUTH] Silent token refresh failed:" << error.message();
        const int status = error.statusCode();
        // The server answered and said no (400, 401), or answered 2xx with a body that is not JSON: the
        // refresh token is of no more use. Anything else (time-out, no connection, 5xx) may pass.
        const bool refused = (error.kind() == ApiError::Kind::BadResponse && (status == 400 || status == 401)) ||
                             (error.kind() == ApiError::Kind::Unreadable && status >= 200 && status <= 299);
        if (refused)
            co_return RefreshOutcome{RefreshOutcome::Kind::Refused, {}, std::nullopt};
        co_return RefreshOutcome{RefreshOutcome::Kind::Failed, {}, error};
    }
    if (!alive)
        throw cancelledError();

    // A reply that does not carry both tokens renews nothing: keeping the sign-in would only send the
    // dead token again with every later call.
    const json* access = jsonField(response.data, "accessToken");
    const json* refresh = jsonField(response.data, "refreshToken");
    if (response.statusCode != 200 || !access || !access->is_string() || !refresh || !refresh->is_string()) {
        qInfo().noquote() << "[AUTH] Silent token refresh failed: no token pair in the reply, status"
                          << response.statusCode;
        co_return RefreshOutcome{RefreshOutcome::Kind::Refused, {}, std::nullopt};
    }

    const QString newAccess = QString::fromStdString(access->get<std::string>());
    const QString newRefresh = QString::fromStdString(refresh->get<std::string>());
    if (m_session.applyTokens)
        co_await m_session.applyTokens(newAccess, newRefresh);
    if (!alive)
        throw cancelledError();
    qInfo().noquote() << "[AUTH] Silent token refresh successful";
    co_return RefreshOutcome{RefreshOutcome::Kind::Renewed, newAccess, std::nullopt};
}

} // namespace kelvora

#include "api_client.moc"
