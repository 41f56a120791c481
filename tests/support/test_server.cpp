/*
 * Launches the server binary as a child process, learns its port from a file the child writes, and
 * talks to it over blocking HTTP on loopback. start() repeats startOnce() until the server answers
 * or a retry is pointless; port_ is 0 until a port has been read and is then asked for again on
 * later starts. The test controls and the sign-in calls go through send(), which needs that port
 * and runs a nested event loop, so the test's own timers and slots may fire during a call. The
 * temporary folder holds the port file, the log and, by default, the data, and outlives stop().
 */
#include "support/test_server.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#include <algorithm>

namespace kelvora::testing {

namespace {

using json = nlohmann::ordered_json;

constexpr int kStartTimeoutMs = 30000;  // a sanitizer build starts slowly on a busy machine
constexpr int kRequestTimeoutMs = 60000; // generating 12,000 medicines takes over 15 s on a busy machine

// Whether a server of this computer could listen on `port` now.
bool portIsFree(quint16 port)
{
    // The probe gives the port back when it goes out of scope, so the answer holds only for that
    // moment.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

const char* modeText(FaultMode mode)
{
    switch (mode) {
    case FaultMode::Delay: return "delay";
    case FaultMode::Status: return "status";
    case FaultMode::Unauthorized: return "unauthorized";
    case FaultMode::Drop: return "drop";
    case FaultMode::Malformed: return "malformed";
    }
    return "";
}

}  // namespace

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options) : options_(options) {}

TestServer::~TestServer()
{
    // Stopping first lets the log include what the server prints while shutting down. The
    // temporary folder is a member, removed only after this body, so log() can still read it.
    stop();
    if (QTest::currentTestFailed()) {
        const QString text = log();
        qWarning().noquote() << "---- stand-in server log (last lines) ----\n" << text.right(6000);
    }
}

QUrl TestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

QString TestServer::dataPath() const
{
    return options_.dataFile.isEmpty() ? dir_.filePath(QStringLiteral("server.db")) : options_.dataFile;
}

QString TestServer::log() const
{
    QFile file(dir_.filePath(QStringLiteral("server.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool TestServer::isRunning() const
{
    return process_ && process_->state() == QProcess::Running;
}

bool TestServer::start()
{
    // Calling start() on a running server changes nothing, which is why restart() has to stop it
    // first.
    if (isRunning())
        return true;
    if (!dir_.isValid())
        return false;
    // On a restart the old port may be held for a moment (or, rarely, taken by another test): wait until
    // it can be listened on again, and start once more. A start that failed while the port was free
    // failed for another reason, and is tried once more only (the port may have come free meanwhile).
    QDeadlineTimer deadline(kStartTimeoutMs);
    bool triedWithThePortFree = false;
    // The deadline is looked at between attempts only; startOnce() has waits of its own, so the
    // whole call can take longer than 30 s.
    while (!deadline.hasExpired()) {
        if (startOnce())
            return true;
        // No port was ever reported, so there is none to wait for and the failure is final. Once a
        // port is known, even a server that reported it and then did not answer is tried again.
        if (port_ == 0)
            return false;
        if (portIsFree(port_)) {
            if (triedWithThePortFree)
                return false;
            triedWithThePortFree = true;
            continue;
        }
        // The port was held this time, so the next failure with it free gets its one retry again.
        triedWithThePortFree = false;
        // Whether it came free is asked again at the top of the loop.
        (void)QTest::qWaitFor([this] { return portIsFree(port_); }, int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

bool TestServer::startOnce()
{
    const QString portFile = dir_.filePath(QStringLiteral("port"));
    // A port file left by the previous run would be read at once as the new server's port.
    QFile::remove(portFile);
    QStringList args{QStringLiteral("--port"), QString::number(port_), QStringLiteral("--port-file"), portFile,
                     QStringLiteral("--data"), dataPath(), QStringLiteral("--token-ttl"),
                     QString::number(options_.tokenTtlSeconds)};
    if (options_.demo)
        args << QStringLiteral("--demo");
    if (options_.testControls)
        args << QStringLiteral("--test-controls");
    if (!options_.updateFeedDir.isEmpty())
        args << QStringLiteral("--update-feed") << options_.updateFeedDir;
    if (options_.headerTimeoutMs > 0)
        args << QStringLiteral("--header-timeout-ms") << QString::number(options_.headerTimeoutMs);
    if (options_.idleTimeoutMs > 0)
        args << QStringLiteral("--idle-timeout-ms") << QString::number(options_.idleTimeoutMs);

    // Replacing the old QProcess kills a child left over from an attempt that timed out, before
    // the next one starts.
    process_ = std::make_unique<QProcess>();
#ifdef Q_OS_LINUX
    // Ends with the test even when the test crashes or is killed, so no server outlives its test.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Appending keeps the output of earlier runs across a restart, and keeps the two streams from
    // overwriting each other in the one file.
    process_->setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")), QIODevice::Append);
    process_->setStandardErrorFile(dir_.filePath(QStringLiteral("server.log")), QIODevice::Append);
    process_->start(QStringLiteral(KELVORA_SERVER_BIN), args);
    if (!process_->waitForStarted(kStartTimeoutMs))
        return false;

    // The server writes the port it listens on once it does.
    QDeadlineTimer deadline(kStartTimeoutMs);
    quint16 chosen = 0;
    // What the wait ended on is read below.
    (void)QTest::qWaitFor([&] {
        // A child that has exited ends the wait at once instead of using up the 30 s.
        if (process_->state() != QProcess::Running)
            return true;
        QFile file(portFile);
        // An empty or unreadable number converts to 0, which keeps the wait going.
        if (file.open(QIODevice::ReadOnly))
            chosen = file.readAll().trimmed().toUShort();
        return chosen != 0;
    }, kStartTimeoutMs);
    if (chosen == 0 || process_->state() != QProcess::Running)
        return false;
    // Stored before the first request, because send() builds its address from port_.
    port_ = chosen;
    // Both waits share one deadline: a port reported after 4 s leaves about 26 s for the first
    // answer.
    return waitUntilAnswering(int(deadline.remainingTime()));
}

bool TestServer::waitUntilAnswering(int timeoutMs)
{
    bool answered = false;
    (void)QTest::qWaitFor([&] {
        // Any HTTP status counts, even 404 or 500; a refused connection gives 0 and is tried
        // again. A single request may block up to its own transfer timeout, so timeoutMs is not a
        // strict limit.
        answered = isRunning() && send("HEAD", QStringLiteral("/api/heartbeat")).status > 0;
        return answered || !isRunning();
    }, timeoutMs);
    return answered;
}

void TestServer::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        // The server is asked to end by itself first; it is killed only when it has not finished
        // within 10 s.
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

bool TestServer::restart()
{
    stop();
    return start();
}

nlohmann::ordered_json TestServer::Reply::json() const
{
    // The last argument turns parse exceptions off. A body that is not JSON, an empty one
    // included, comes back discarded and is turned into null.
    auto parsed = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? nlohmann::ordered_json() : parsed;
}

TestServer::Reply TestServer::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                                   const QString& bearerToken)
{
    Reply result;
    QNetworkRequest request(baseUrl().resolved(QUrl(pathAndQuery)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!bearerToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearerToken.toLatin1());
    request.setTransferTimeout(kRequestTimeoutMs);
    // head() tells Qt that no body follows the headers, whatever length they announce. The body
    // argument is ignored for HEAD.
    QNetworkReply* reply = method == "HEAD" ? network_.head(request) : network_.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // finished also comes after an error or a transfer timeout, so the loop ends without an answer
    // too.
    loop.exec();
    // Without an HTTP answer the attribute is invalid and converts to 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // Qt reports 4xx and 5xx answers as errors as well, so error can be set beside a real status;
    // only status 0 means that no answer came.
    if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}

TestServer::Reply TestServer::sendJson(const QByteArray& method, const QString& pathAndQuery, const json& body,
                                       const QString& bearerToken)
{
    return send(method, pathAndQuery, QByteArray::fromStdString(body.dump()), bearerToken);
}

bool TestServer::addFault(const ServerFault& fault)
{
    // The texts must be valid UTF-8, the body included: dump() throws on other bytes. Every field
    // is sent whatever the mode, defaults included.
    json body{{"path", fault.path.toStdString()},
              {"mode", modeText(fault.mode)},
              {"count", fault.count},
              {"method", fault.method.toStdString()},
              {"delayMs", fault.delayMs},
              {"status", fault.status},
              {"body", fault.body.toStdString()},
              {"contentType", fault.contentType.toStdString()},
              {"afterHandling", fault.afterHandling}};
    return sendJson("POST", QStringLiteral("/__test/faults"), body).status == 200;
}

bool TestServer::clearFaults()
{
    return send("DELETE", QStringLiteral("/__test/faults")).status == 200;
}

QString TestServer::lastCode(const QString& email)
{
    // Without the encoding, an "&" or "#" in the address would end the value early.
    const Reply reply = send("GET", QStringLiteral("/__test/last-code?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    if (reply.status != 200)
        return {};
    return QString::fromStdString(reply.json().value("code", ""));
}

int TestServer::requestCount(const QString& pathPrefix, const QString& method)
{
    QString query = QStringLiteral("/__test/requests?path=") + QString::fromLatin1(QUrl::toPercentEncoding(pathPrefix));
    if (!method.isEmpty())
        query += QStringLiteral("&method=") + QString::fromLatin1(QUrl::toPercentEncoding(method));
    const Reply reply = send("GET", query);
    if (reply.status != 200)
        return -1;
    // A missing count gives -1 like a failed request, so 0 always means the server answered that
    // none matched.
    return reply.json().value("count", -1);
}

std::optional<QList<QByteArray>> TestServer::requestBodies(const QString& pathPrefix, const QString& method)
{
    QString query = QStringLiteral("/__test/requests?bodies=1&path=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(pathPrefix));
    if (!method.isEmpty())
        query += QStringLiteral("&method=") + QString::fromLatin1(QUrl::toPercentEncoding(method));
    const Reply reply = send("GET", query);
    const auto answer = reply.json();
    // contains() is false on null, so a reply that is not JSON ends here too. An empty list, by
    // contrast, means no request matched.
    if (reply.status != 200 || !answer.contains("bodies"))
        return std::nullopt;
    QList<QByteArray> bodies;
    for (const auto& body : answer["bodies"])
        bodies.push_back(QByteArray::fromStdString(body.get<std::string>()));
    return bodies;
}

bool TestServer::clearRequestCounts()
{
    return send("DELETE", QStringLiteral("/__test/requests")).status == 200;
}

bool TestServer::setLatestVersion(const QString& version)
{
    return sendJson("PUT", QStringLiteral("/__test/latest-version"), json{{"version", version.toStdString()}}).status
           == 200;
}

bool TestServer::setClock(const QDateTime& moment)
{
    // Sent in UTC, so the time zone of the test does not matter: 10:00 at +05:30 goes out as
    // 04:30:00.000Z.
    return sendJson("PUT", QStringLiteral("/__test/clock"),
                    json{{"now", moment.toUTC().toString(Qt::ISODateWithMs).toStdString()}}).status == 200;
}

bool TestServer::resetControls()
{
    return send("POST", QStringLiteral("/__test/reset")).status == 200;
}

json TestServer::signIn(const QString& email, const QString& password, const QString& subdomain)
{
    const Reply reply = sendJson("POST", QStringLiteral("/api/auth/login"),
                                 json{{"email", email.toStdString()},
                                      {"password", password.toStdString()},
                                      {"subdomain", subdomain.toStdString()}});
    return reply.status == 200 ? reply.json() : json();
}

QString TestServer::accessToken(const QString& email, const QString& password)
{
    const json reply = signIn(email, password);
    // signIn() gives null on failure, and value() throws on anything but an object, hence the
    // check.
    return reply.is_object() ? QString::fromStdString(reply.value("accessToken", "")) : QString();
}

}  // namespace kelvora::testing
