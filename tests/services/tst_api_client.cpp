// The shared HTTP client against a scripted server: headers, status and error texts, the shared token
// refresh with its single repeat, and what happens when the refresh is refused or cannot be made.

#include "support/api_outcome.h"
#include "support/settle.h"
#include "services/scripted_server.h"

#include "services/api_client.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <optional>

using namespace kelvora;
using namespace std::chrono_literals;

using kelvora::testing::capture;
using kelvora::testing::await;
using Outcome = kelvora::testing::ApiOutcome;

namespace {

// Everything but the address keeps its default, so a test that needs a short time-out sets it on
// the result.
ApiClient::Options at(const QUrl& baseUrl)
{
    ApiClient::Options options;
    options.baseUrl = baseUrl;
    return options;
}

// What a service does: a path with an outside id, a query, the reply read as JSON.
QCoro::Task<QString> serviceStyleCall(ApiClient& api, QString id)
{
    ApiQuery query;
    query.add(QStringLiteral("include"), QStringLiteral("units"));
    // The id is added as one path segment and encoded, so "m 1" is sent as m%201.
    const ApiResponse r = co_await api.get(ApiPath("/api/medicine") / id, query);
    co_return readString(r.data, "path");
}

// The signed-in session as the client sees it.
struct FakeSession {
    QString access = QStringLiteral("old-access");
    QString refresh = QStringLiteral("old-refresh");
    int applied = 0;
    int signOuts = 0;

    // The hooks point back at this object, so it must outlive the client. The tests declare the
    // session first, which has the client destroyed before it.
    ApiClient::Session hooks()
    {
        ApiClient::Session s;
        // Read through the hook and not copied once, so a test can sign the user out between two
        // calls by clearing the field.
        s.accessToken = [this] { return access; };
        s.refreshToken = [this] { return refresh; };
        // Counts the calls as well as storing the pair, so a test can tell one renewal shared by
        // several callers from several renewals that end in the same tokens.
        s.applyTokens = [this](QString a, QString r) -> QCoro::Task<void> {
            access = a;
            refresh = r;
            ++applied;
            co_return;
        };
        s.signOut = [this] { ++signOuts; };
        return s;
    }
};

// Answers 401 to anything sent with an old token, and the refresh with a new pair.
ScriptedReply expiringTokens(const ScriptedRequest& r, ScriptedReply refreshReply)
{
    // Checked before the token, because the refresh carries no bearer and would otherwise get the
    // 401 as well.
    if (r.path() == "/api/auth/refresh")
        return refreshReply;
    if (r.header("Authorization") != "Bearer new-access")
        return ScriptedReply::json(401, R"({"message":"Token expired"})");
    // Echoes the path, so a test can see that each caller got its own answer.
    return ScriptedReply::json(200, R"({"path":")" + r.path() + R"("})");
}

// The access token here must be the one expiringTokens accepts, or the repeated call would get a
// second 401.
const ScriptedReply renewedPair = ScriptedReply::json(200, R"({"accessToken":"new-access","refreshToken":"new-refresh"})");

} // namespace

// Each test makes its own server and client. Both live in the test's thread, so a call is not
// answered until something lets the event loop run, be it await, a QTRY check or settleNetwork. An
// outcome holds either a response or an error, and the tests look at one or the other.
class ApiClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsHeadersBodyAndEncodedPath()
    {
        ScriptedServer server;
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        json body = json::object();
        // The keys are added out of alphabetical order and 12.0 is a whole number held as a
        // double. The body compared below shows that both the order and the .0 survive.
        body["zeta"] = 1;
        body["alpha"] = 12.0;
        ApiQuery query;
        // A plus, an ampersand, an equals sign, a space, an accent and a hash each have a meaning
        // in a URL or cannot stand there raw.
        query.add(QStringLiteral("q"), QStringLiteral("a+b&c=d é#"));
        const auto outcome = await(
            capture(client.post(ApiPath("/api/medicine") / QStringLiteral("../x/y?z") / 42, body, query)));
        QVERIFY(outcome.response);
        QCOMPARE(server.requests.size(), 1);
        const ScriptedRequest& r = server.requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        // The slashes and the question mark are encoded, so the outside text stays one segment and
        // cannot climb out of /api/medicine or start a query. The number 42 becomes a segment of
        // its own.
        QCOMPARE(r.path(), QByteArray("/api/medicine/..%2Fx%2Fy%3Fz/42"));
        // Dropping the two characters "q=" leaves the value. Decoded, it must be the whole text,
        // where a raw hash would have cut it short.
        QCOMPARE(QUrl::fromPercentEncoding(r.target.split('?').value(1).mid(2)), QStringLiteral("a+b&c=d é#"));
        QCOMPARE(r.body, QByteArray(R"({"zeta":1,"alpha":12.0})"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        // The options set no version, so this is the client's default and must be changed here
        // along with it.
        QCOMPARE(r.header("X-App-Version"), QByteArray("1.5.9"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer old-access"));

        // The server calls whatever handler is set when a request arrives, so it can be swapped
        // between calls.
        server.handler = [](const ScriptedRequest& r) {
            return ScriptedReply::json(200, R"({"path":")" + r.target + R"("})");
        };
        QCOMPARE(await(serviceStyleCall(client, QStringLiteral("m 1"))),
                 QStringLiteral("/api/medicine/m%201?include=units"));

        // Signed out: no bearer at all.
        session.access.clear();
        await(capture(client.get(ApiPath("/api/items"))));
        QVERIFY(!server.requests.last().hasHeader("Authorization"));

        // A segment that would name another resource is never sent.
        const int sent = server.requests.size();
        // With ".." the delete would be aimed at /api, and with an empty id at the whole list of
        // items.
        for (const QString& id : {QStringLiteral(".."), QStringLiteral("."), QString()}) {
            const auto refused = await(capture(client.del(ApiPath("/api/items") / id)));
            QVERIFY(refused.error);
            QCOMPARE(refused.error->kind(), ApiError::Kind::Invalid);
        }
        // Shows that the refusal came before sending and was not an answer from the server.
        QCOMPARE(server.requests.size(), sent);
    }

    void statusesAndErrorTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isReply");
        // The kind and the message apply only to errors. Rows that are replies carry 0 and an
        // empty text, which the test never reads.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int bad = int(ApiError::Kind::BadResponse);
        const QByteArray js = "application/json";
        const QByteArray html = "text/html";
        // In these rows a readable JSON object with a status below 500 is a reply for the caller
        // to judge, while a 5xx is an error that takes its text from the body where it can.
        QTest::newRow("404 is a reply") << 404 << js << QByteArray(R"({"message":"No such item"})") << true << 0 << "";
        QTest::newRow("400 is a reply") << 400 << js << QByteArray(R"({"error":"Bad"})") << true << 0 << "";
        // The page's own text is not shown; the message falls back to the status.
        QTest::newRow("502 html") << 502 << html << QByteArray("<html>Bad gateway</html>") << false << bad
                                  << "Server error (502)";
        QTest::newRow("503 message and details")
            << 503 << js << QByteArray(R"({"message":"Maintenance","details":"Back at noon"})") << false << bad
            << "Maintenance\n\nDetails: Back at noon";
        // Details that are not text are shown as compact JSON, below the general message when the
        // body has none of its own.
        QTest::newRow("500 details only") << 500 << js << QByteArray(R"({"details":{"code":7}})") << false << bad
                                          << "Server error (500)\n\nDetails: {\"code\":7}";
        // A null message counts as missing, and the error field does not stand in for it.
        QTest::newRow("500 null message") << 500 << js << QByteArray(R"({"message":null,"error":"x"})") << false
                                          << bad << "Server error (500)";
        // A message that is a number is shown as text, not dropped.
        QTest::newRow("500 numeric message") << 500 << js << QByteArray(R"({"message":42})") << false << bad << "42";
        QTest::newRow("500 json list") << 500 << js << QByteArray(R"(["a"])") << false << bad << "Server error (500)";
        QTest::newRow("500 broken json") << 500 << js << QByteArray("{oops") << false << bad << "Server error (500)";
        QTest::newRow("200 broken json") << 200 << js << QByteArray("{oops") << false
                                         << int(ApiError::Kind::Unreadable)
                                         << "The server's reply could not be read (status 200).";
        // A hostile or broken reply nested 100,000 deep is refused while it is read, before anything copies it.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QTest::newRow("200 nested too deeply")
            << 200 << js << deep << false << int(ApiError::Kind::Unreadable)
            << "The server's reply could not be read (status 200): it is nested too deeply.";
        // For a 5xx the status already makes it an error, so a body that cannot be read costs only
        // the server's own text and the kind stays the same.
        QTest::newRow("500 nested too deeply") << 500 << js << deep << false << bad << "Server error (500)";
        // A long reply is decoded away from the UI thread, with the same outcomes.
        QByteArray longList = "{\"items\":[";
        // Grows the list to at least the size at which the client decodes in the background,
        // whatever that size is set to.
        while (longList.size() < ApiClient::kDecodeInBackgroundBytes)
            longList += R"({"name":"Paracetamol 500","price":12.5},)";
        // Each entry ends with a comma, so an empty object closes the list and keeps the JSON
        // valid.
        longList += "{}]}";
        QTest::newRow("200 long json") << 200 << js << longList << true << 0 << "";
        // Only the last brace is missing, so the fault shows at the very end of the long text.
        QTest::newRow("200 long broken json") << 200 << js << QByteArray(longList).chopped(1) << false
                                              << int(ApiError::Kind::Unreadable)
                                              << "The server's reply could not be read (status 200).";
        QTest::newRow("500 long broken json") << 500 << js << QByteArray(longList).chopped(1) << false << bad
                                              << "Server error (500)";
        // The same nesting at 300,000 bytes, for the path that long replies take.
        const QByteArray longDeep = QByteArray(150000, '[') + QByteArray(150000, ']');
        QTest::newRow("200 long and nested too deeply")
            << 200 << js << longDeep << false << int(ApiError::Kind::Unreadable)
            << "The server's reply could not be read (status 200): it is nested too deeply.";
    }

    void statusesAndErrorTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, isReply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        ScriptedServer server;
        // The order is status, body, content type, as the fields are declared in ScriptedReply.
        server.handler = [&](const ScriptedRequest&) { return ScriptedReply{status, body, contentType}; };
        // The session is empty, with no hook set, so these calls run without tokens and without
        // any refresh.
        ApiClient client(at(server.baseUrl()), {});
        const auto outcome = await(capture(client.get(ApiPath("/api/things"))));
        QCOMPARE(bool(outcome.response), isReply);
        if (isReply) {
            QCOMPARE(outcome.response->statusCode, status);
            // Rows marked as replies must have a JSON object as their body, or this check fails.
            QVERIFY(outcome.response->data.is_object());
            return;
        }
        // Reached only for errors. The status stays on the error even when the body could not be
        // read.
        QCOMPARE(int(outcome.error->kind()), kind);
        QCOMPARE(outcome.error->message(), message);
        QCOMPARE(outcome.error->statusCode(), status);
        QCOMPARE(outcome.error->response()->body, body); // the reply travels with the error
    }

    // A request that reads the reply's text itself: a 2xx JSON body is left undecoded, long or broken;
    // any other status is decoded as usual, so its message can be read.
    void aLeftTextIsNotDecoded_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decoded");
        QByteArray longList = "{\"entries\":[";
        // As in the long lists above, the entries reach the background size and the empty object
        // after the last comma keeps the text valid.
        while (longList.size() < ApiClient::kDecodeInBackgroundBytes)
            longList += R"({"debit":12.5},)";
        longList += "{}]}";
        QTest::newRow("200") << 200 << QByteArray(R"({"entries":[]})") << false;
        QTest::newRow("200 long") << 200 << longList << false;
        // Passes because nobody tries to decode it: the broken text reaches the caller as it came.
        QTest::newRow("200 broken") << 200 << QByteArray("{oops") << false;
        QTest::newRow("400") << 400 << QByteArray(R"({"message":"Bad date"})") << true;
        // The length makes no difference here; the status alone decides that the body is decoded.
        QTest::newRow("404 long") << 404 << longList << true;
    }

    void aLeftTextIsNotDecoded()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, decoded);
        ScriptedServer server;
        server.handler = [&](const ScriptedRequest&) { return ScriptedReply::json(status, body); };
        ApiClient client(at(server.baseUrl()), {});
        // The request is built by hand because the option to leave the text is set on the request
        // itself.
        ApiRequest request;
        request.path = ApiPath("/api/ledger");
        request.leaveJsonText = true;
        const auto outcome = await(capture(client.send(std::move(request))));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->statusCode, status);
        QCOMPARE(outcome.response->body, body);
        // True in every row: the reply is still marked as JSON when it was not decoded, so the
        // caller knows what the text is.
        QVERIFY(outcome.response->isJson);
        // Left undecoded, the data is not an object; that is how a caller sees that only the body
        // can be used.
        QCOMPARE(outcome.response->data.is_object(), decoded);
    }

    void threeConcurrent401sShareOneRefresh()
    {
        ScriptedServer server;
        server.handler = [](const ScriptedRequest& r) { return expiringTokens(r, renewedPair); };
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        // Watches from before the first call, so an idle signal sent too early, between the 401s
        // and the repeats, would be counted.
        QSignalSpy idle(&client, &ApiClient::idle);
        auto a = capture(client.get(ApiPath("/api/a")));
        auto b = capture(client.get(ApiPath("/api/b")));
        auto c = capture(client.get(ApiPath("/api/c")));
        // The calls count as in flight as soon as they are made, before the event loop has sent
        // anything.
        QCOMPARE(client.inFlight(), 3);
        QCOMPARE(ApiClient::inFlightEverywhere(), 3);
        const Outcome results[] = {await(a), await(b), await(c)};
        // In flight through the refresh and the repeats, idle once the last caller has its answer.
        QCOMPARE(client.inFlight(), 0);
        QCOMPARE(ApiClient::inFlightEverywhere(), 0);
        // One signal for the three calls and their refresh together. A second would mean that the
        // client had called itself idle while a caller was still waiting.
        QCOMPARE(idle.count(), 1);

        QCOMPARE(server.count("/api/auth/refresh"), 1);
        for (const QByteArray path : {"/api/a", "/api/b", "/api/c"})
            QCOMPARE(server.count(path), 2); // the first try and exactly one repeat
        for (const Outcome& o : results) {
            QVERIFY(o.response);
            QCOMPARE(o.response->statusCode, 200);
        }
        // The second result must carry the second path: sharing a refresh must not mix up the
        // repeats.
        QCOMPARE(QString::fromStdString(results[1].response->data["path"].get<std::string>()), "/api/b");
        // The new pair is stored once, not once for each waiting call.
        QCOMPARE(session.applied, 1);
        QCOMPARE(session.access, QStringLiteral("new-access"));
        QCOMPARE(session.refresh, QStringLiteral("new-refresh"));
        QCOMPARE(session.signOuts, 0);

        // The refresh call: its own body and headers, no version header and no bearer.
        for (const auto& r : server.requests) {
            if (r.path() != "/api/auth/refresh")
                continue;
            // Checks the single refresh among the seven requests the server saw: three first
            // tries, one refresh and three repeats.
            QCOMPARE(r.body, QByteArray(R"({"refreshToken":"old-refresh"})"));
            QVERIFY(!r.hasHeader("Authorization"));
            QVERIFY(!r.hasHeader("X-App-Version"));
        }
    }

    void aStillRejectedRepeatIsNotRepeatedAgain()
    {
        ScriptedServer server;
        // The refresh succeeds but the new token is rejected as well, which without a limit would
        // go round for ever.
        server.handler = [](const ScriptedRequest& r) {
            return r.path() == "/api/auth/refresh" ? renewedPair : ScriptedReply::json(401, "{}");
        };
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        const auto outcome = await(capture(client.get(ApiPath("/api/a"))));
        QVERIFY(outcome.response);
        // The second 401 comes back as a reply, not as an error.
        QCOMPARE(outcome.response->statusCode, 401);
        QCOMPARE(server.count("/api/a"), 2);
        QCOMPARE(server.count("/api/auth/refresh"), 1);
        // The refresh itself worked, so the rejected repeat does not end the sign-in.
        QCOMPARE(session.signOuts, 0);
    }

    void a401WithoutRefreshGoesToTheCaller_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("path");
        // A token is there, yet a 401 from this path speaks of the credentials just sent, and
        // renewing the token would not change that.
        QTest::newRow("sign-in family") << "old-access" << QByteArray("/api/auth/login");
        // With no access token there is nothing to renew, although the session still holds a
        // refresh token.
        QTest::newRow("signed out") << "" << QByteArray("/api/heartbeat");
    }

    void a401WithoutRefreshGoesToTheCaller()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, path);
        ScriptedServer server;
        server.handler = [](const ScriptedRequest&) {
            return ScriptedReply::json(401, R"({"message":"Invalid credentials"})");
        };
        FakeSession session;
        session.access = token;
        ApiClient client(at(server.baseUrl()), session.hooks());
        // The column holds plain bytes, so they are mapped back to one of two fixed paths. A row
        // with a third path needs a branch here.
        ApiPath apiPath = path == "/api/auth/login" ? ApiPath("/api/auth/login") : ApiPath("/api/heartbeat");
        const auto outcome = await(capture(client.post(apiPath)));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->statusCode, 401);
        // One request in all means neither a refresh nor a repeat was sent.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(session.signOuts, 0);
    }

    // The refresh was answered, but renewed nothing: the user is signed out.
    void refusedRefreshSignsOut_data()
    {
        QTest::addColumn<bool>("hasRefreshToken");
        QTest::addColumn<ScriptedReply>("refreshReply");
        const ScriptedReply revoked = ScriptedReply::json(401, R"({"message":"Refresh token revoked"})");
        // Nothing can be sent, so the reply in this row is never used and the test expects no
        // refresh request.
        QTest::newRow("no refresh token") << false << revoked;
        QTest::newRow("refresh 401") << true << revoked;
        QTest::newRow("refresh 400") << true << ScriptedReply::json(400, R"({"message":"Bad refresh token"})");
        // Half a pair is as good as none: the new access token is not stored, which the check on
        // applied confirms.
        QTest::newRow("200 only an access token") << true << ScriptedReply::json(200, R"({"accessToken":"new-access"})");
        QTest::newRow("200 only a refresh token") << true << ScriptedReply::json(200, R"({"refreshToken":"new-refresh"})");
        QTest::newRow("200 empty object") << true << ScriptedReply::json(200, "{}");
        QTest::newRow("200 tokens not texts")
            << true << ScriptedReply::json(200, R"({"accessToken":1,"refreshToken":null})");
        QTest::newRow("200 broken JSON") << true << ScriptedReply::json(200, "{oops");
        QTest::newRow("200 plain text") << true << ScriptedReply{200, "OK", "text/plain"};
        // The empty content type makes the server leave that header out.
        QTest::newRow("204 no body") << true << ScriptedReply{204, {}, {}};
    }

    void refusedRefreshSignsOut()
    {
        QFETCH(bool, hasRefreshToken);
        QFETCH(ScriptedReply, refreshReply);
        ScriptedServer server;
        // The refresh is answered once both calls have met their 401, so that both wait on it.
        refreshReply.heldUntil = [&server] { return server.count("/api/a") + server.count("/api/b") >= 2; };
        // Say the call to /api/a is refused first. Its refresh arrives while the count is 1 and is
        // held. When /api/b comes in the count is 2, so the server writes that call's 401 and then
        // lets the refresh answer go.
        server.handler = [&](const ScriptedRequest& r) { return expiringTokens(r, refreshReply); };
        FakeSession session;
        if (!hasRefreshToken)
            session.refresh.clear();
        ApiClient client(at(server.baseUrl()), session.hooks());
        auto a = capture(client.get(ApiPath("/api/a")));
        auto b = capture(client.get(ApiPath("/api/b")));
        const Outcome results[] = {await(a), await(b)};
        for (const Outcome& o : results) {
            QVERIFY(o.error);
            // Both callers get the same text, whatever the refresh reply said, so "Refresh token
            // revoked" does not reach the user.
            QCOMPARE(o.error->message(), QStringLiteral("Session expired. Please log in again."));
            QCOMPARE(o.error->statusCode(), 401);
        }
        QCOMPARE(server.count("/api/auth/refresh"), hasRefreshToken ? 1 : 0);
        // Without a new token there is no point in a repeat, so the call is sent once.
        QCOMPARE(server.count("/api/a"), 1);
        QVERIFY(session.signOuts >= 1); // calls that meet their 401 apart each start one
        // Zero in every row, including those where one of the two tokens did arrive.
        QCOMPARE(session.applied, 0);

        // A call still carrying the refused sign-in's token does not send the refused refresh token again.
        const Outcome late = await(capture(client.get(ApiPath("/api/c"))));
        QVERIFY(late.error);
        QCOMPARE(late.error->message(), QStringLiteral("Session expired. Please log in again."));
        QCOMPARE(server.count("/api/auth/refresh"), hasRefreshToken ? 1 : 0);
    }

    // The refresh could not be made: the caller gets that failure and nobody is signed out.
    void failedRefreshKeepsTheSignIn_data()
    {
        QTest::addColumn<ScriptedReply>("refreshReply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The answer is a good one but comes after 3000 ms, ten times the 300 ms the test allows
        // for a refresh.
        ScriptedReply slow = renewedPair;
        slow.delayMs = 3000;
        ScriptedReply dropped;
        dropped.drop = true;
        QTest::newRow("time-out") << slow << int(ApiError::Kind::Timeout)
                                  << "Cannot reach the server (no answer within 0.3 seconds). Check the internet connection.";
        // The empty text means that no exact wording is expected; the test then asks only for some
        // message.
        QTest::newRow("dropped connection") << dropped << int(ApiError::Kind::Connection) << "";
        // A 5xx says nothing about the refresh token, so unlike a 400 or 401 it does not sign the
        // user out. The server's own message goes to the caller.
        QTest::newRow("server error") << ScriptedReply::json(503, R"({"message":"Maintenance"})")
                                      << int(ApiError::Kind::BadResponse) << "Maintenance";
    }

    void failedRefreshKeepsTheSignIn()
    {
        QFETCH(ScriptedReply, refreshReply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        ScriptedServer server;
        server.handler = [&](const ScriptedRequest& r) { return expiringTokens(r, refreshReply); };
        FakeSession session;
        ApiClient::Options options = at(server.baseUrl());
        // Appears as 0.3 seconds in the expected time-out message, so the two must be changed
        // together.
        options.refreshTimeout = 300ms;
        ApiClient client(options, session.hooks());
        const auto outcome = await(capture(client.get(ApiPath("/api/a"))));
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->kind()), kind);
        if (!message.isEmpty())
            QCOMPARE(outcome.error->message(), message);
        else
            QVERIFY(!outcome.error->message().isEmpty());
        QCOMPARE(session.signOuts, 0);
        // The old token stays in place, which lets the next call meet a 401 and try again.
        QCOMPARE(session.access, QStringLiteral("old-access"));

        // The next 401 starts a new refresh, which can now work.
        server.handler = [](const ScriptedRequest& r) { return expiringTokens(r, renewedPair); };
        // Counted here instead of assumed to be 1, so that the check below speaks only of the
        // refresh the retried call starts.
        const int refreshes = server.count("/api/auth/refresh");
        const auto retried = await(capture(client.get(ApiPath("/api/a"))));
        QVERIFY(retried.response);
        QCOMPARE(retried.response->statusCode, 200);
        QCOMPARE(server.count("/api/auth/refresh"), refreshes + 1);
    }

    // The first upload gets a 401 and the second carries the new token, so the same body has to be
    // sent twice.
    void uploadIsRebuiltForTheRepeat()
    {
        ScriptedServer server;
        server.handler = [](const ScriptedRequest& r) { return expiringTokens(r, renewedPair); };
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        int built = 0;
        // The parts are given as a function, which the client calls for each send. That is why
        // built reaches 2: once for the refused try and once for the repeat.
        const auto outcome = await(capture(client.upload(
            "POST", ApiPath("/api/prescriptions/upload"), [&built] {
                ++built;
                return std::vector<MultipartPart>{
                    MultipartPart::field(QStringLiteral("note"), QStringLiteral("two \"tablets\"")),
                    MultipartPart::file(QStringLiteral("file"), QByteArray("\x89PNG-bytes"), QStringLiteral("rx.png"),
                                        QStringLiteral("image/png"))};
            })));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->statusCode, 200);
        QCOMPARE(built, 2);
        // Leaves out the refresh that lies between the two uploads.
        const QList<ScriptedRequest> uploads = [&] {
            QList<ScriptedRequest> out;
            for (const auto& r : server.requests)
                if (r.path() == "/api/prescriptions/upload")
                    out.append(r);
            return out;
        }();
        QCOMPARE(uploads.size(), 2);
        for (const auto& r : uploads) {
            QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
            // The first byte is not valid UTF-8 on its own, so it would not survive if the file
            // went through a text conversion.
            QVERIFY(r.body.contains("\x89PNG-bytes"));
            QVERIFY(r.body.contains(R"(name="note")"));
            // The quotes inside the field may arrive with or without a backslash; both forms are
            // accepted.
            QVERIFY(r.body.contains(R"(two \"tablets\")") || r.body.contains(R"(two "tablets")"));
            QVERIFY(r.body.contains(R"(filename="rx.png")"));
        }
    }

    // No reply at all: the message names the cause in words a counter clerk understands. All local: a
    // closed loopback port, a server that never answers, a name that cannot exist, and a TLS handshake
    // with a server that only speaks plain HTTP.
    void transportFailures_data()
    {
        // A word and not an address, since the ports are known only once the servers are running.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int connection = int(ApiError::Kind::Connection);
        QTest::newRow("refused") << "closed-port" << connection
                                 << "Cannot reach the server (connection refused). Check the internet connection.";
        QTest::newRow("time-out") << "silent-server" << int(ApiError::Kind::Timeout)
                                  << "Cannot reach the server (no answer within 0.2 seconds). Check the internet connection.";
        QTest::newRow("unknown host") << "unknown-host" << connection
                                      << "Cannot reach the server (server name not found). Check the internet "
                                         "connection and the server address.";
        QTest::newRow("TLS") << "plain-server" << connection
                             << "Cannot reach the server (secure connection failed). Check the server address and "
                                "this computer's date and time.";
    }

    void transportFailures()
    {
        QFETCH(QString, target);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Made for every row, though only the time-out row calls it. It takes the request and
        // plans its answer for a minute later, far beyond the 200 ms the client waits.
        ScriptedServer silent;
        silent.handler = [](const ScriptedRequest&) {
            ScriptedReply never = ScriptedReply::json(200, "{}");
            never.delayMs = 60000;
            return never;
        };
        // Answers whatever arrives with plain HTTP, as a server without TLS does to a handshake.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost, 0));
        connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
            while (QTcpSocket* socket = plain.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Reads the handshake bytes away unexamined; the answer is the same for
                    // anything.
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        QUrl url;
        if (target == "closed-port") {
            // The server lives only inside this block. The url keeps its port, where nothing
            // listens any more once the block ends, so the connection is refused.
            ScriptedServer gone;
            url = gone.baseUrl();
        } else if (target == "silent-server") {
            url = silent.baseUrl();
        } else if (target == "unknown-host") {
            // Names under .invalid are reserved and never resolve, so no outside host is reached.
            url = QUrl(QStringLiteral("http://kelvora-stand-in.invalid"));
        } else {
            // Only the scheme differs from a plain call: https makes the client open with a TLS
            // handshake, which the other side answers in plain HTTP.
            url = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(plain.serverPort()));
        }
        ApiClient::Options options = at(url);
        options.connectTimeout = 5s;
        // Shown as 0.2 seconds in the time-out row. The much longer connect limit keeps the two
        // kinds of waiting apart.
        options.receiveTimeout = 200ms;
        ApiClient client(options, {});
        const auto outcome = await(capture(client.get(ApiPath("/api/a"))));
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->kind()), kind);
        QCOMPARE(outcome.error->message(), message);
        // No HTTP reply arrived, so there is no status to report.
        QCOMPARE(outcome.error->statusCode(), 0);
    }

    void destroyingTheClientCancelsWaitingCalls()
    {
        ScriptedServer server;
        server.handler = [](const ScriptedRequest& r) {
            if (r.path() == "/api/auth/refresh") {
                // Three seconds leave ample time to destroy the client while the refresh is still
                // unanswered.
                ScriptedReply slow = renewedPair;
                slow.delayMs = 3000;
                return slow;
            }
            return ScriptedReply::json(401, "{}");
        };
        FakeSession session;
        auto client = std::make_unique<ApiClient>(at(server.baseUrl()), session.hooks());
        auto waiting = capture(client->get(ApiPath("/api/a")));
        // Runs the event loop until the refresh has reached the server. Without this wait the
        // client would be destroyed before the first request was even answered.
        QTRY_COMPARE(server.count("/api/auth/refresh"), 1); // the call now waits for the refresh
        client.reset();
        // The waiting call must still end, and with an error of its own: a caller left hanging
        // would never finish.
        const Outcome outcome = await(waiting);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), ApiError::Kind::Cancelled);
        // A cancelled refresh is not a refused one, so the user stays signed in.
        QCOMPARE(session.signOuts, 0);
        QCOMPARE(session.applied, 0);
        QCOMPARE(ApiClient::inFlightEverywhere(), 0); // the call and the refresh both ended
    }

    // settleNetwork waits for a call however late its reply, and fails rather than passes when it never ends.
    void settleNetworkWaitsForEveryCall()
    {
        ScriptedServer server;
        bool answer = false;
        server.handler = [&answer](const ScriptedRequest&) {
            ScriptedReply reply = ScriptedReply::json(200, "{}");
            // Looks at the variable each time the server asks, so the test can change the outcome
            // after the reply was made.
            reply.heldUntil = [&answer] { return answer; };
            return reply;
        };
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        auto first = capture(client.get(ApiPath("/api/a")));
        // Must stand before the call that logs the warning. The test also fails if the message
        // never comes, so this checks that the text names the call still open.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settleNetwork: still busy .*GET /api/a"));
        QVERIFY(!kelvora::testing::settleNetwork(200ms));
        // Giving up leaves the call running: it is neither cancelled nor answered.
        QCOMPARE(client.inFlight(), 1);
        QVERIFY(!first.isReady());

        // Changing the flag sends nothing by itself, because the server looks at held answers only
        // when a request comes in.
        answer = true;
        auto second = capture(client.get(ApiPath("/api/b"))); // its arrival lets the held answer go
        // The reply to /api/b goes out first and the held one right after it; this waits for both.
        QVERIFY(kelvora::testing::settleNetwork());
        QCOMPARE(client.inFlight(), 0);
        // Both calls are finished before either is awaited, so it was settleNetwork that waited
        // for them and not await.
        QVERIFY(first.isReady() && second.isReady());
        QVERIFY(await(first).response && await(second).response);
    }
};

// Provides the application object whose event loop the client and the scripted servers share.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_api_client.moc"
