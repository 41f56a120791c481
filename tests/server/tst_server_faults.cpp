// Faults injected into the stand-in server, as a plain Qt network client meets them, and a server that is
// taken away and brought back.

#include "support/signed_in_server.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

namespace {

// What is kept of a reply once it has finished. A status of 0 means that no HTTP answer arrived,
// which is how the tests tell a dropped, refused or timed-out request from one the server
// answered.
struct Outcome {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // With exceptions turned off the parser returns a discarded value for bad input instead of
    // throwing. An empty body does not parse either, so a test that wants broken JSON also checks
    // that something came.
    bool bodyIsJson() const { return !json::parse(body.constBegin(), body.constEnd(), nullptr, false).is_discarded(); }
};

}  // namespace

class ServerFaults : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    QNetworkAccessManager network;

    // Makes Qt's asynchronous request a blocking one: a local event loop runs until the reply has
    // finished, whether with an answer or an error. A failed request is therefore an ordinary
    // Outcome for the test to inspect.
    Outcome call(const QByteArray& method, const QString& path, const QByteArray& body = {}, int timeoutMs = 15000)
    {
        QNetworkRequest request(server->baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + server.token().toLatin1());
        // When the time runs out Qt aborts the reply, and that finishes it too, so the loop below
        // cannot wait forever on a silent server.
        request.setTransferTimeout(timeoutMs);
        QNetworkReply* reply = method == "HEAD" ? network.head(request) : network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Without an HTTP answer the attribute is an invalid QVariant, and toInt() turns that into
        // 0. An aborted reply may already be closed, hence the check before reading.
        Outcome outcome{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
                        reply->isOpen() ? reply->readAll() : QByteArray()};
        // The manager does not free finished replies by default; the outcome holds its own copies
        // by now.
        reply->deleteLater();
        return outcome;
    }

    Outcome ping() { return call("POST", "/api/heartbeat", R"({"appVersion":"1.5.9","deviceFingerprint":"f"})"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
    }

    // Qt Test calls this before each test function and each data row, so every one of them starts
    // from reset controls.
    void init() { QVERIFY(server->resetControls()); }

    void faultSeenByClient_data()
    {
        // The first three columns describe the fault, the last three what the client must see of
        // it. Modes that bring their own answer, or none, leave faultStatus at 0 and faultBody
        // empty.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("faultStatus");
        QTest::addColumn<QByteArray>("faultBody");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("body");  // expected body; "<not json>" for any body that does not parse

        const QByteArray maintenance = R"({"message":"Maintenance","details":"Back at noon"})";
        QTest::newRow("5xx with a JSON body") << int(FaultMode::Status) << 503 << maintenance << 503
                                              << int(QNetworkReply::ServiceUnavailableError) << maintenance;
        QTest::newRow("5xx without a body") << int(FaultMode::Status) << 500 << QByteArray() << 500
                                            << int(QNetworkReply::InternalServerError) << QByteArray();
        // The leading '<' matters: the test picks the text/html content type by it. Qt has no
        // error code of its own for 502, so it reports UnknownServerError.
        const QByteArray html = "<html>" + QByteArray(340, 'x') + "</html>";
        QTest::newRow("502 with an HTML page") << int(FaultMode::Status) << 502 << html << 502
                                               << int(QNetworkReply::UnknownServerError) << html;
        QTest::newRow("401 despite a valid token") << int(FaultMode::Unauthorized) << 0 << QByteArray() << 401
                                                   << int(QNetworkReply::AuthenticationRequiredError)
                                                   << QByteArray(R"({"message":"Unauthorized"})");
        QTest::newRow("connection dropped") << int(FaultMode::Drop) << 0 << QByteArray() << 0
                                            << int(QNetworkReply::RemoteHostClosedError) << QByteArray();
        // The client sees a successful 200 here; only parsing the body shows that something is
        // wrong.
        QTest::newRow("malformed JSON") << int(FaultMode::Malformed) << 0 << QByteArray() << 200
                                        << int(QNetworkReply::NoError) << QByteArray("<not json>");
    }

    // A fault catches the next request of its path; the one after is answered normally.
    void faultSeenByClient()
    {
        QFETCH(int, mode);
        QFETCH(int, faultStatus);
        QFETCH(QByteArray, faultBody);
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(QByteArray, body);
        ServerFault fault{.path = "/api/heartbeat", .mode = FaultMode(mode), .status = faultStatus, .body = faultBody};
        if (faultBody.startsWith('<'))
            fault.contentType = "text/html";
        // Qt's HTTP client itself sends a request again (a few times) when the connection closes before any
        // byte of the answer, so a drop that the caller should see has to catch every attempt.
        if (fault.mode == FaultMode::Drop)
            fault.count = -1;
        QVERIFY(server->addFault(fault));

        const Outcome hit = ping();
        // The drop was set to catch every attempt, so it has to be lifted before the next request
        // can be answered normally.
        if (fault.mode == FaultMode::Drop)
            QVERIFY(server->clearFaults());
        QCOMPARE(hit.status, status);
        QCOMPARE(int(hit.error), error);
        if (body == "<not json>")
            QVERIFY(!hit.body.isEmpty() && !hit.bodyIsJson());
        else
            QCOMPARE(hit.body, body);

        const Outcome next = ping();
        QCOMPARE(next.status, 200);
        QVERIFY(next.bodyIsJson());
    }

    // The 300 ms timeout ends long before the 5000 ms delay, so the client cancels by itself and
    // has no status. The ping after it is answered, since the fault was spent on the late request.
    void delayOutlastsClientTimeout()
    {
        QVERIFY(server->addFault({.path = "/api/heartbeat", .mode = FaultMode::Delay, .delayMs = 5000}));
        const Outcome late = call("POST", "/api/heartbeat", "{}", 300);
        QCOMPARE(late.status, 0);
        QCOMPARE(late.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(ping().status, 200);

        // A delay the client waits out ends in the normal answer.
        QVERIFY(server->addFault({.path = "/api/heartbeat", .mode = FaultMode::Delay, .delayMs = 200}));
        const Outcome waited = ping();
        QCOMPARE(waited.status, 200);
        QVERIFY(waited.bodyIsJson());
    }

    // The fault's path is a prefix of the one requested, and its count of 2 is used up by HEAD
    // requests alone: the POST passes without taking a turn, two HEADs get 502 and the third gets
    // 200.
    void faultsCatchByCountMethodAndPrefix()
    {
        QVERIFY(server->addFault({.path = "/api/heart", .mode = FaultMode::Status, .count = 2, .method = "HEAD", .status = 502}));
        QCOMPARE(ping().status, 200);  // another method passes
        QCOMPARE(call("HEAD", "/api/heartbeat").status, 502);
        QCOMPARE(call("HEAD", "/api/heartbeat").status, 502);
        QCOMPARE(call("HEAD", "/api/heartbeat").status, 200);

        // A count of -1 never runs out: both pings are dropped, and only clearing the faults ends
        // it.
        QVERIFY(server->addFault({.path = "/api/heartbeat", .mode = FaultMode::Drop, .count = -1}));
        QCOMPARE(ping().error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(ping().error, QNetworkReply::RemoteHostClosedError);
        QVERIFY(server->clearFaults());
        QCOMPARE(ping().status, 200);

        // Every request is counted, caught by a fault or not.
        QCOMPARE(server->requestCount("/api/heartbeat", "HEAD"), 3);
        QVERIFY(server->clearRequestCounts());
        QCOMPARE(server->requestCount("/api/"), 0);
        // Without a count the fault catches one request, so the first ping gets 503 and the second
        // a normal answer. Both are counted, which makes 2, under the full path as well as under
        // its prefix.
        QVERIFY(server->addFault({.path = "/api/heartbeat", .mode = FaultMode::Status, .status = 503}));
        ping();
        ping();
        QCOMPARE(server->requestCount("/api/heartbeat", "POST"), 2);
        QCOMPARE(server->requestCount("/api/heart"), 2);
        QCOMPARE(server->requestCount("/api/auth/"), 0);
    }

    // The server did the work, but the answer never arrived: the client cannot tell the two apart.
    void dropAfterHandlingKeepsTheChange()
    {
        // The drop repeats because Qt may send the request again; a single one would be hidden by
        // an answered retry.
        QVERIFY(server->addFault({.path = "/api/auth/forgot-password", .mode = FaultMode::Drop, .count = -1,
                                  .afterHandling = true}));
        const Outcome lost = call("POST", "/api/auth/forgot-password",
                                  R"({"email":"pharmacist@greenlife.test","subdomain":""})");
        QCOMPARE(lost.error, QNetworkReply::RemoteHostClosedError);
        // A code of six characters is there for the account, so the route did run although its
        // caller saw a closed connection.
        QCOMPARE(server->lastCode(TestServer::kPharmacistEmail).size(), 6);
    }

    // The server's clock held at a moment of the test's choosing dates what the server records, while
    // tokens keep the machine's clock (a token of now still works three days ahead); it comes back.
    void heldClockDatesTheRecords()
    {
        const QDateTime ahead(QDate::currentDate().addDays(3), QTime(10, 0));
        QVERIFY(server->setClock(ahead));
        const auto created = server.sendJson("POST", "/api/customer", json{{"name", "Clock Customer"}});
        QCOMPARE(created.status, 201);
        const QDateTime stamped = QDateTime::fromString(QString::fromStdString(created.json().value("createdAt", "")), Qt::ISODateWithMs);
        // The server's stamp may be in UTC, so it is turned into local time before its day is
        // compared with the local one set above.
        QCOMPARE(stamped.toLocalTime().date(), ahead.date());
        QVERIFY(qAbs(ahead.secsTo(stamped)) < 600);
        QCOMPARE(server->send("DELETE", "/__test/clock").status, 200);
        // The day is read before the request and again after it, so a run that crosses midnight
        // still passes.
        const QDate before = QDate::currentDate();
        const auto later = server.sendJson("POST", "/api/customer", json{{"name", "Clock Customer 2"}});
        const QDate back =
            QDateTime::fromString(QString::fromStdString(later.json().value("createdAt", "")), Qt::ISODateWithMs).toLocalTime().date();
        QVERIFY(back == before || back == QDate::currentDate());
        QCOMPARE(server->sendJson("PUT", "/__test/clock", json{{"now", "tomorrow"}}).status, 400);
    }

    void restartKeepsPortDataAndSessions()
    {
        // A sign-in of its own gives the test an access and a refresh token that were both issued
        // before the stop.
        const json session = server->signIn(TestServer::kPharmacistEmail);
        const QString access = QString::fromStdString(session.value("accessToken", ""));
        const std::string refresh = session.value("refreshToken", "");
        const quint16 port = server->port();

        server->stop();
        const Outcome refused = ping();
        QCOMPARE(refused.status, 0);
        QCOMPARE(refused.error, QNetworkReply::ConnectionRefusedError);

        // Starts the server beneath the wrapper, without signing in again: the requests below
        // succeed only if the old tokens outlived the restart.
        QVERIFY2(server->start(), qPrintable(server->log()));
        QCOMPARE(server->port(), port);
        QCOMPARE(server->sendJson("POST", "/api/heartbeat", json{{"appVersion", "1.5.9"}}, access).status, 200);
        QCOMPARE(server->sendJson("POST", "/api/auth/refresh", json{{"refreshToken", refresh}}).status, 200);
        // The wrapper's own session, opened in initTestCase(), must still work as well.
        QCOMPARE(ping().status, 200);
    }
};

QTEST_GUILESS_MAIN(ServerFaults)
#include "tst_server_faults.moc"
