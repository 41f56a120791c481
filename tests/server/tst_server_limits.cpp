// What the stand-in server does with hostile or careless requests: bodies too large, nested too deeply or
// holding too many members or values, requests that never finish, idle connections and connections the client wants closed. Spoken to over
// raw sockets, so that exactly the bytes a test means are sent.

#include "core/document_store.h"
#include "core/json_parse.h"
#include "support/signed_in_server.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

namespace {

struct RawAnswer {
    int status = 0;
    QList<QByteArray> headerLines;
    QByteArray body;
    bool hasHeader(const QByteArray& line) const
    {
        for (const QByteArray& h : headerLines)
            if (h.compare(line, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

// Reads one answer from the socket (an answer to HEAD has no body); status 0 when none came in time.
RawAnswer readAnswer(QTcpSocket& socket, bool toHead = false, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray data;
    RawAnswer answer;
    qsizetype headEnd = -1;
    qint64 length = 0;
    while (!deadline.hasExpired()) {
        data += socket.readAll();
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headEnd).split('\n');
            answer.status = lines.first().split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                answer.headerLines.append(line);
                if (line.toLower().startsWith("content-length:") && !toHead)
                    length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (headEnd >= 0 && data.size() >= headEnd + 4 + length) {
            answer.body = data.mid(headEnd + 4, length);
            return answer;
        }
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return {};
}

std::unique_ptr<QTcpSocket> connectTo(const TestServer& server)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, server.port());
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

// A request head with a body announced but not (yet) sent.
QByteArray head(const QByteArray& requestLine, qint64 contentLength, const QString& token = {})
{
    QByteArray out = requestLine + "\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty())
        out += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    return out + "Content-Length: " + QByteArray::number(contentLength) + "\r\n\r\n";
}

// An object of `count` distinct members ("0":0,"1":0,...).
QByteArray manyMembers(int count)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
    return text + "}";
}

QByteArray nestedBody(int depth)
{
    return R"({"name":"Deep","notes":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

}  // namespace

class ServerLimits : public QObject {
    Q_OBJECT

private:
    SignedInServer server;

    bool waitForClose(QTcpSocket& socket)
    {
        // Whatever the server still sends is read (and dropped) so that its closing is seen.
        QDeadlineTimer deadline(10000);
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            socket.readAll();
        }
        return socket.state() != QAbstractSocket::ConnectedState;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestServer::Options options;
        options.headerTimeoutMs = 300;
        options.idleTimeoutMs = 600;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
    }

    void deepBodyIsRefusedAndNothingBreaks_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("100,000 deep") << 100000;
        QTest::newRow("2,000 deep") << 2000;
        QTest::newRow("one past the limit") << kelvora::kMaxJsonDepth;  // plus the record around it
    }

    void deepBodyIsRefusedAndNothingBreaks()
    {
        QFETCH(int, depth);
        const auto before = server.send("GET", "/api/customer");
        QCOMPARE(before.status, 200);

        const auto refused = server.send("POST", "/api/customer", nestedBody(depth));
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json().value("message", ""), "Request body is nested too deeply");

        // The server is still up, and the tenant's list still reads, without the refused record.
        const auto after = server.send("GET", "/api/customer");
        QCOMPARE(after.status, 200);
        QCOMPARE(after.body, before.body);
        QCOMPARE(server->send("HEAD", "/api/heartbeat").status, 200);
    }

    // Shapes that cost far more to read than their size are refused while the body is read, the bound
    // named, before any handler sees them (a megabyte of distinct names to the sign-in once held every
    // tenant for seconds, and each doubling four times as long).
    void manyMembersAreRefusedAndNothingBreaks_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        const QString members = QStringLiteral("Request body holds an object of more than 10,000 members");
        QTest::newRow("1 MiB of names to the sign-in, no token")
            << QByteArray("POST") << "/api/auth/login" << manyMembers(100'000) << false << members;
        QTest::newRow("one past the bound inside a record")
            << QByteArray("POST") << "/api/customer" << "{\"name\":\"Many\",\"notes\":" + manyMembers(10'001) + "}"
            << true << members;
        QTest::newRow("24 MiB of names to the settings")
            << QByteArray("PUT") << "/api/store-settings" << manyMembers(2'200'000) << true << members;
        QTest::newRow("26 MiB of values to the settings")
            << QByteArray("PUT") << "/api/store-settings"
            << "{\"name\":\"Many\",\"junk\":[" + QByteArray("{},").repeated(9'000'000).chopped(1) + "]}" << true
            << QStringLiteral("Request body holds more than 1,000,000 values");
    }

    void manyMembersAreRefusedAndNothingBreaks()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        const auto before = server.send("GET", "/api/customer");
        const auto settings = server.send("GET", "/api/store-settings");
        const auto refused = signedIn ? server.send(method, path, body) : server->send(method, path, body);
        QCOMPARE(refused.status, 400);
        QCOMPARE(QString::fromStdString(refused.json().value("message", "")), message);
        QCOMPARE(server.send("GET", "/api/customer").body, before.body);
        QCOMPARE(server.send("GET", "/api/store-settings").body, settings.body);
        QCOMPARE(server->send("HEAD", "/api/heartbeat").status, 200);
    }

    void deepRecordIsNeverStored()
    {
        QTemporaryDir dir;
        kelvora::server::DocumentStore store(dir.filePath("store.db"));
        json deep = 1;
        for (int i = 0; i < kelvora::kMaxJsonDepth; ++i)
            deep = json::array({deep});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.insert("t", "notes", json{{"notes", deep}}));
        QCOMPARE(store.list("t", "notes").total, 0);
        store.insert("t", "notes", json{{"notes", deep[0]}});
        QCOMPARE(store.list("t", "notes").total, 1);
    }

    // Refused from the head alone: the body is never read, the answer comes at once, the connection closes.
    void refusedBeforeTheBody_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::newRow("100 MB to the sign-in") << head("POST /api/auth/login HTTP/1.1", 100 << 20) << false << 413;
        QTest::newRow("2 MB of JSON, signed in") << QByteArray("POST /api/customer HTTP/1.1") << true << 413;
        QTest::newRow("upload past its limit") << QByteArray("POST /api/prescription/upload HTTP/1.1") << true << 413;
        QTest::newRow("large upload without a token")
            << head("POST /api/prescription/upload HTTP/1.1", 5 << 20) << false << 401;
        QTest::newRow("headers past 64 KB")
            << QByteArray("GET /api/heartbeat HTTP/1.1\r\nX-Filler: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n")
            << false << 431;
        QTest::newRow("chunked body") << QByteArray("POST /api/auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                      << false << 411;
    }

    void refusedBeforeTheBody()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        if (signedIn) {
            // The request line only: the head, with a size past the route's limit, is made here.
            const qint64 size = request.contains("upload") ? (27 << 20) : (2 << 20);
            request = head(request, size, server.token());
        }
        auto socket = connectTo(*server);
        QVERIFY(socket);
        socket->write(request);
        const RawAnswer answer = readAnswer(*socket);
        QCOMPARE(answer.status, status);
        QVERIFY(answer.hasHeader("Connection: close"));
        QVERIFY(waitForClose(*socket));
        QCOMPARE(server->send("HEAD", "/api/heartbeat").status, 200);
    }

    void bodyWithinItsLimitIsRead()
    {
        // The limit is the route's: a body of 1.5 MB is too much for a customer but fine for the settings.
        const QByteArray filler(1500000, 'a');
        QCOMPARE(server.send("POST", "/api/customer", "{\"name\":\"Big\",\"notes\":\"" + filler + "\"}").status, 413);
        const auto settings = server.send("GET", "/api/store-settings").json();
        json changed = settings;
        changed["storeLogo"] = filler.toStdString();
        QCOMPARE(server.sendJson("PUT", "/api/store-settings", changed).status, 200);
        // A body of 25 MB is within the route's limit and read; its logo is past the member's own (400).
        changed["storeLogo"] = std::string(25'000'000, 'a');
        const auto tooBig = server.sendJson("PUT", "/api/store-settings", changed);
        QCOMPARE(tooBig.status, 400);
        QCOMPARE(tooBig.json().value("message", ""), "storeLogo must be at most 4,194,304 characters");
        QCOMPARE(server.sendJson("PUT", "/api/store-settings", settings).status, 200);
    }

    // A connection that does not finish its request in time, or sits idle, is closed.
    void unfinishedOrIdleConnectionIsClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("half a head") << QByteArray("GET /api/heartbeat HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QTest::newRow("half a body") << head("POST /api/auth/login HTTP/1.1", 100) + R"({"email":)";
        QTest::newRow("idle after an answer") << QByteArray("HEAD /api/heartbeat HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    void unfinishedOrIdleConnectionIsClosed()
    {
        QFETCH(QByteArray, sent);
        auto socket = connectTo(*server);
        QVERIFY(socket);
        socket->write(sent);
        if (sent.endsWith("\r\n\r\n"))
            QCOMPARE(readAnswer(*socket, /*toHead=*/true).status, 200);
        QVERIFY(waitForClose(*socket));
    }

    void connectionCloseIsHonoured_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Connection: close") << QByteArray("HEAD /api/heartbeat HTTP/1.1\r\nConnection: close\r\n\r\n") << true;
        QTest::newRow("HTTP/1.0") << QByteArray("HEAD /api/heartbeat HTTP/1.0\r\n\r\n") << true;
        QTest::newRow("HTTP/1.1 keeps the connection") << QByteArray("HEAD /api/heartbeat HTTP/1.1\r\n\r\n") << false;
    }

    void connectionCloseIsHonoured()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, closes);
        auto socket = connectTo(*server);
        QVERIFY(socket);
        socket->write(request);
        const RawAnswer answer = readAnswer(*socket, /*toHead=*/true);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.hasHeader("Connection: close"), closes);
        if (closes) {
            QVERIFY(waitForClose(*socket));
        } else {
            // The same connection takes the next request.
            socket->write(request);
            QCOMPARE(readAnswer(*socket, /*toHead=*/true).status, 200);
        }
    }

    // A thousand half-sent requests neither stop the server from answering nor pile up without end.
    void halfSentRequestsDoNotStopOthers()
    {
        TestServer patient;  // the server's own time limits, far longer than this test
        QVERIFY2(patient.start(), qPrintable(patient.log()));
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 1000; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, patient.port());
            socket->write("GET /api/heartbeat HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            sockets.push_back(std::move(socket));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sockets.begin(), sockets.end(),
                                             [](const auto& s) { return s->state() != QAbstractSocket::ConnectingState
                                                                        && s->bytesToWrite() == 0; }),
                                 20000);
        QCOMPARE(patient.send("HEAD", "/api/heartbeat").status, 200);
        // Only so many connections are kept: the oldest half-sent ones were closed to make room.
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(sockets.begin(), sockets.end(),
                                               [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; })
                                     <= 256,
                                 20000);
    }
};

QTEST_GUILESS_MAIN(ServerLimits)
#include "tst_server_limits.moc"
