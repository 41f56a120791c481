// The shared HTTP client against a scripted server: headers, status and error texts, the shared token
// refresh with its single repeat, and what happens when the refresh is refused or cannot be made.

#include "support/api_outcome.h"
#include "services/api/scripted_server.h"

#include "services/api_client.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <optional>

using namespace kelvora;
using namespace std::chrono_literals;

using kelvora::testing::capture;
using Outcome = kelvora::testing::ApiOutcome;

namespace {

// Drives the real ApiClient over HTTP against a server in the same process, whose replies each
// test scripts, and checks both what was sent and what the caller got back. FakeSession holds the
// tokens and counts what the client does to them through its hooks. The usual script,
// expiringTokens, answers 401 until the access token from renewedPair arrives, so the request
// counts show the path of first try, refresh and repeat. The session is declared before the client
// that uses it, because the hooks point into it.
ApiClient::Options at(const QUrl& baseUrl)
{
    ApiClient::Options options;
    options.baseUrl = baseUrl;
    return options;
}

// What a service does: a path with an outside id, a query, the reply read as JSON.
QCoro::Task<QString> serviceStyleCall(ApiClient& api, QString id)
{
    // The id is a value parameter because a coroutine may resume after the caller's own string is
    // gone; api is a reference and must outlive the task.
    ApiQuery query;
    query.add(QStringLiteral("include"), QStringLiteral("units"));
    // The / operator adds the id as one encoded segment, so "m 1" is sent as m%201.
    const ApiResponse r = co_await api.get(ApiPath("/api/medicine") / id, query);
    co_return readString(r.data, "path");
}

// The signed-in session as the client sees it.
struct FakeSession {
    // Any value other than new-access makes expiringTokens answer 401, which is how a test starts
    // with an expired sign-in.
    QString access = QStringLiteral("old-access");
    QString refresh = QStringLiteral("old-refresh");
    int applied = 0;
    // A count, not a flag, since tests check for none as well as for at least one.
    int signOuts = 0;

    // The functions capture this, so the session must stay where it is for as long as the client
    // may call them. They read the tokens at the moment of the call, so a test can change access
    // between two requests.
    ApiClient::Session hooks()
    {
        ApiClient::Session s;
        s.accessToken = [this] { return access; };
        s.refreshToken = [this] { return refresh; };
        // The captured this lives in the lambda object, not in the coroutine's frame. The body
        // runs through without a co_await; if one is added, the stored function must still exist
        // when it resumes.
        s.applyTokens = [this](QString a, QString r) -> QCoro::Task<void> {
            access = a;
            refresh = r;
            ++applied;
            // Makes the lambda a coroutine; without it the body would end without returning the
            // Task it promises.
            co_return;
        };
        s.signOut = [this] { ++signOuts; };
        return s;
    }
};

// Answers 401 to anything sent with an old token, and the refresh with a new pair.
ScriptedReply expiringTokens(const ScriptedRequest& r, ScriptedReply refreshReply)
{
    // Must come before the token check: the refresh carries no Authorization header and would
    // otherwise be answered with 401 itself.
    if (r.path() == "/api/auth/refresh")
        return refreshReply;
    if (r.header("Authorization") != "Bearer new-access")
        return ScriptedReply::json(401, R"({"message":"Token expired"})");
    // Echoes the path, so a test can tell which call a reply belongs to.
    return ScriptedReply::json(200, R"({"path":")" + r.path() + R"("})");
}

// The access token here must stay the one expiringTokens accepts, or each repeat would be rejected
// again.
const ScriptedReply renewedPair = ScriptedReply::json(200, R"({"accessToken":"new-access","refreshToken":"new-refresh"})");

} // namespace

// Each test builds its own server and client, so no tokens or request counts pass between them.
// capture() turns a call into an outcome with either a response or an error, and QCoro::waitFor
// runs the event loop until it is there.
class ApiClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsHeadersBodyAndEncodedPath()
    {
        ScriptedServer server;
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        // The keys are added out of alphabetical order and one number is a whole double: the body
        // must keep the order of insertion and send 12.0, not 12.
        json body = json::object();
        body["zeta"] = 1;
        body["alpha"] = 12.0;
        ApiQuery query;
        query.add(QStringLiteral("q"), QStringLiteral("a+b&c=d é#"));
        // The id holds slashes and a question mark. Encoded they stay within one segment,
        // ..%2Fx%2Fy%3Fz, instead of climbing out of /api/medicine or starting a query.
        const auto outcome = QCoro::waitFor(
            capture(client.post(ApiPath("/api/medicine") / QStringLiteral("../x/y?z") / 42, body, query)));
        QVERIFY(outcome.response);
        QCOMPARE(server.requests.size(), 1);
        const ScriptedRequest& r = server.requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path(), QByteArray("/api/medicine/..%2Fx%2Fy%3Fz/42"));
        // Takes the part after the question mark and drops "q=". It is compared decoded, which
        // leaves open exactly which characters the client escapes.
        QCOMPARE(QUrl::fromPercentEncoding(r.target.split('?').value(1).mid(2)), QStringLiteral("a+b&c=d é#"));
        QCOMPARE(r.body, QByteArray(R"({"zeta":1,"alpha":12.0})"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        // This literal has to change together with the version the client sends.
        QCOMPARE(r.header("X-App-Version"), QByteArray("1.5.9"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer old-access"));

        // From here on the server echoes the whole target, query included, so the next check sees
        // the path and the query as they were sent.
        server.handler = [](const ScriptedRequest& r) {
            return ScriptedReply::json(200, R"({"path":")" + r.target + R"("})");
        };
        QCOMPARE(QCoro::waitFor(serviceStyleCall(client, QStringLiteral("m 1"))),
                 QStringLiteral("/api/medicine/m%201?include=units"));

        // Signed out: no bearer at all.
        session.access.clear();
        // The same client is used after the token was cleared, which shows that it asks the
        // session for each request and keeps no copy from its construction.
        QCoro::waitFor(capture(client.get(ApiPath("/api/items"))));
        QVERIFY(!server.requests.last().hasHeader("Authorization"));

        // A segment that would name another resource is never sent.
        const int sent = server.requests.size();
        // By the usual path rules /api/items/.. is /api, and "." or an empty id leaves the list
        // itself, so a delete would be aimed at something other than one item.
        for (const QString& id : {QStringLiteral(".."), QStringLiteral("."), QString()}) {
            const auto refused = QCoro::waitFor(capture(client.del(ApiPath("/api/items") / id)));
            QVERIFY(refused.error);
            QCOMPARE(refused.error->kind(), ApiError::Kind::Invalid);
        }
        // An unchanged count proves that the ids were refused before anything reached the network.
        QCOMPARE(server.requests.size(), sent);
    }

    // For rows that count as a reply, kind and message are only fillers: the test returns before
    // it looks at them.
    void statusesAndErrorTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isReply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int bad = int(ApiError::Kind::BadResponse);
        const QByteArray js = "application/json";
        const QByteArray html = "text/html";
        // A 404 or 400 is an answer the caller can act on, so it arrives as a response; the 5xx
        // rows below become errors even when their body is good JSON.
        QTest::newRow("404 is a reply") << 404 << js << QByteArray(R"({"message":"No such item"})") << true << 0 << "";
        QTest::newRow("400 is a reply") << 400 << js << QByteArray(R"({"error":"Bad"})") << true << 0 << "";
        QTest::newRow("502 html") << 502 << html << QByteArray("<html>Bad gateway</html>") << false << bad
                                  << "Server error (502)";
        QTest::newRow("503 message and details")
            << 503 << js << QByteArray(R"({"message":"Maintenance","details":"Back at noon"})") << false << bad
            << "Maintenance\n\nDetails: Back at noon";
        // Details that are not a string are shown as compact JSON, after the general text that
        // takes the place of the missing message.
        QTest::newRow("500 details only") << 500 << js << QByteArray(R"({"details":{"code":7}})") << false << bad
                                          << "Server error (500)\n\nDetails: {\"code\":7}";
        // A message that is present but null does not hand over to "error": the x is not shown and
        // the general text is used.
        QTest::newRow("500 null message") << 500 << js << QByteArray(R"({"message":null,"error":"x"})") << false
                                          << bad << "Server error (500)";
        QTest::newRow("500 numeric message") << 500 << js << QByteArray(R"({"message":42})") << false << bad << "42";
        QTest::newRow("500 json list") << 500 << js << QByteArray(R"(["a"])") << false << bad << "Server error (500)";
        QTest::newRow("500 broken json") << 500 << js << QByteArray("{oops") << false << bad << "Server error (500)";
        // The same broken body as in the row above, but with status 200 the body itself is the
        // failure, so the kind is Unreadable and not BadResponse.
        QTest::newRow("200 broken json") << 200 << js << QByteArray("{oops") << false
                                         << int(ApiError::Kind::Unreadable)
                                         << "The server's reply could not be read (status 200).";
        // A hostile or broken reply nested 100,000 deep is refused while it is read, before anything copies it.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        // The brackets balance, so this is valid JSON and its depth is the sole ground for
        // refusing it.
        QTest::newRow("200 nested too deeply")
            << 200 << js << deep << false << int(ApiError::Kind::Unreadable)
            << "The server's reply could not be read (status 200): it is nested too deeply.";
        QTest::newRow("500 nested too deeply") << 500 << js << deep << false << bad << "Server error (500)";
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
        server.handler = [&](const ScriptedRequest&) { return ScriptedReply{status, body, contentType}; };
        // An empty Session: none of its functions is set, so the client has to work without
        // calling them.
        ApiClient client(at(server.baseUrl()), {});
        const auto outcome = QCoro::waitFor(capture(client.get(ApiPath("/api/things"))));
        // Checked first because the lines below dereference the response or the error according to
        // isReply.
        QCOMPARE(bool(outcome.response), isReply);
        if (isReply) {
            QCOMPARE(outcome.response->statusCode, status);
            QVERIFY(outcome.response->data.is_object());
            return;
        }
        QCOMPARE(int(outcome.error->kind()), kind);
        QCOMPARE(outcome.error->message(), message);
        QCOMPARE(outcome.error->statusCode(), status);
        QCOMPARE(outcome.error->response()->body, body); // the reply travels with the error
    }

    void threeConcurrent401sShareOneRefresh()
    {
        ScriptedServer server;
        server.handler = [](const ScriptedRequest& r) { return expiringTokens(r, renewedPair); };
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        // QCoro tasks start at once and run to their first wait, so all three calls are under way
        // before the first waitFor. Written as three waits on fresh calls, they would run one
        // after another and share nothing.
        auto a = capture(client.get(ApiPath("/api/a")));
        auto b = capture(client.get(ApiPath("/api/b")));
        auto c = capture(client.get(ApiPath("/api/c")));
        const Outcome results[] = {QCoro::waitFor(a), QCoro::waitFor(b), QCoro::waitFor(c)};

        QCOMPARE(server.count("/api/auth/refresh"), 1);
        for (const QByteArray path : {"/api/a", "/api/b", "/api/c"})
            QCOMPARE(server.count(path), 2); // the first try and exactly one repeat
        for (const Outcome& o : results) {
            QVERIFY(o.response);
            QCOMPARE(o.response->statusCode, 200);
        }
        // The middle call must get the reply to its own path, not that of the call which started
        // the refresh.
        QCOMPARE(QString::fromStdString(results[1].response->data["path"].get<std::string>()), "/api/b");
        QCOMPARE(session.applied, 1);
        QCOMPARE(session.access, QStringLiteral("new-access"));
        QCOMPARE(session.refresh, QStringLiteral("new-refresh"));
        QCOMPARE(session.signOuts, 0);

        // The refresh call: its own body and headers, no version header and no bearer.
        for (const auto& r : server.requests) {
            if (r.path() != "/api/auth/refresh")
                continue;
            // The refresh sends the old refresh token in its body, the one place where it is
            // needed.
            QCOMPARE(r.body, QByteArray(R"({"refreshToken":"old-refresh"})"));
            QVERIFY(!r.hasHeader("Authorization"));
            QVERIFY(!r.hasHeader("X-App-Version"));
        }
    }

    // The refresh succeeds here but the server rejects the new token too. The path is 401,
    // refresh, 401, and the second 401 goes to the caller as a plain response: two tries, one
    // refresh and no sign-out. A client that refreshed on each 401 would go round without end.
    void aStillRejectedRepeatIsNotRepeatedAgain()
    {
        ScriptedServer server;
        server.handler = [](const ScriptedRequest& r) {
            return r.path() == "/api/auth/refresh" ? renewedPair : ScriptedReply::json(401, "{}");
        };
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        const auto outcome = QCoro::waitFor(capture(client.get(ApiPath("/api/a"))));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->statusCode, 401);
        QCOMPARE(server.count("/api/a"), 2);
        QCOMPARE(server.count("/api/auth/refresh"), 1);
        QCOMPARE(session.signOuts, 0);
    }

    void a401WithoutRefreshGoesToTheCaller_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("path");
        // A 401 from the login means wrong credentials, not an expired token, so renewing the
        // session would not help.
        QTest::newRow("sign-in family") << "old-access" << QByteArray("/api/auth/login");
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
        // The refresh token stays set in both rows, so it is the path or the empty access token
        // that holds the refresh back.
        session.access = token;
        ApiClient client(at(server.baseUrl()), session.hooks());
        ApiPath apiPath = path == "/api/auth/login" ? ApiPath("/api/auth/login") : ApiPath("/api/heartbeat");
        const auto outcome = QCoro::waitFor(capture(client.post(apiPath)));
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->statusCode, 401);
        // One request in all: neither a refresh nor a repeat was sent.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(session.signOuts, 0);
    }

    void refusedRefreshSignsOut_data()
    {
        QTest::addColumn<bool>("hasRefreshToken");
        QTest::addColumn<int>("refreshStatus");
        // The status 0 is never sent, since without a refresh token no refresh is requested.
        QTest::newRow("no refresh token") << false << 0;
        QTest::newRow("refresh 401") << true << 401;
        QTest::newRow("refresh 400") << true << 400;
    }

    void refusedRefreshSignsOut()
    {
        QFETCH(bool, hasRefreshToken);
        QFETCH(int, refreshStatus);
        ScriptedServer server;
        server.handler = [&](const ScriptedRequest& r) {
            return expiringTokens(r, ScriptedReply::json(refreshStatus, R"({"message":"Refresh token revoked"})"));
        };
        FakeSession session;
        if (!hasRefreshToken)
            session.refresh.clear();
        ApiClient client(at(server.baseUrl()), session.hooks());
        // Two calls run together, so the refusal must reach both of them and not just the one that
        // asked for the refresh.
        auto a = capture(client.get(ApiPath("/api/a")));
        auto b = capture(client.get(ApiPath("/api/b")));
        const Outcome results[] = {QCoro::waitFor(a), QCoro::waitFor(b)};
        for (const Outcome& o : results) {
            QVERIFY(o.error);
            QCOMPARE(o.error->message(), QStringLiteral("Session expired. Please log in again."));
            QCOMPARE(o.error->statusCode(), 401);
        }
        QCOMPARE(server.count("/api/auth/refresh"), hasRefreshToken ? 1 : 0);
        // After a refused refresh there is no new token to try, so the call is not repeated.
        QCOMPARE(server.count("/api/a"), 1);
        QVERIFY(session.signOuts >= 1); // calls that meet their 401 apart each start one
        QCOMPARE(session.applied, 0);
    }

    // The refresh could not be made: the caller gets that failure and nobody is signed out.
    void failedRefreshKeepsTheSignIn_data()
    {
        QTest::addColumn<ScriptedReply>("refreshReply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // A good pair that comes after 3000 ms, while the test allows the refresh 300 ms: the
        // right answer, but too late.
        ScriptedReply slow = renewedPair;
        slow.delayMs = 3000;
        ScriptedReply dropped;
        dropped.drop = true;
        QTest::newRow("time-out") << slow << int(ApiError::Kind::Timeout)
                                  << "The server did not answer within 0.3 seconds.";
        // The empty message tells the test to ask just for some text, not for a fixed one.
        QTest::newRow("dropped connection") << dropped << int(ApiError::Kind::Connection) << "";
        // A 503 says nothing about the token, unlike the 401 and 400 that sign the user out, so it
        // counts as a refresh that could not be made.
        QTest::newRow("server error") << ScriptedReply::json(503, R"({"message":"Maintenance"})")
                                      << int(ApiError::Kind::BadResponse) << "Maintenance";
        // Half a pair is refused as a whole. Had the access token been applied alone, the check
        // for old-access in the test would fail.
        QTest::newRow("only an access token")
            << ScriptedReply::json(200, R"({"accessToken":"new-access"})") << int(ApiError::Kind::Unreadable)
            << "The session could not be renewed: the server's reply could not be read.";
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
        // This value is what the expected text "within 0.3 seconds" comes from; the two must
        // change together.
        options.refreshTimeout = 300ms;
        ApiClient client(options, session.hooks());
        const auto outcome = QCoro::waitFor(capture(client.get(ApiPath("/api/a"))));
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->kind()), kind);
        if (!message.isEmpty())
            QCOMPARE(outcome.error->message(), message);
        else
            QVERIFY(!outcome.error->message().isEmpty());
        QCOMPARE(session.signOuts, 0);
        QCOMPARE(session.access, QStringLiteral("old-access"));

        // The next 401 starts a new refresh, which can now work.
        server.handler = [](const ScriptedRequest& r) { return expiringTokens(r, renewedPair); };
        // The failed attempt above has already been counted, so the check below looks for exactly
        // one more.
        const int refreshes = server.count("/api/auth/refresh");
        const auto retried = QCoro::waitFor(capture(client.get(ApiPath("/api/a"))));
        QVERIFY(retried.response);
        QCOMPARE(retried.response->statusCode, 200);
        QCOMPARE(server.count("/api/auth/refresh"), refreshes + 1);
    }

    // The client is given a function that builds the parts, not the parts themselves, and calls it
    // once for each try: first for the one that gets 401, then for the repeat after the refresh.
    void uploadIsRebuiltForTheRepeat()
    {
        ScriptedServer server;
        server.handler = [](const ScriptedRequest& r) { return expiringTokens(r, renewedPair); };
        FakeSession session;
        ApiClient client(at(server.baseUrl()), session.hooks());
        int built = 0;
        const auto outcome = QCoro::waitFor(capture(client.upload(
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
        // The server also recorded the refresh, so the uploads are picked out by path before they
        // are counted.
        const QList<ScriptedRequest> uploads = [&] {
            QList<ScriptedRequest> out;
            for (const auto& r : server.requests)
                if (r.path() == "/api/prescriptions/upload")
                    out.append(r);
            return out;
        }();
        QCOMPARE(uploads.size(), 2);
        // Both tries go through the same checks, because a repeat with an empty or shortened body
        // could still be answered with 200.
        for (const auto& r : uploads) {
            QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
            QVERIFY(r.body.contains("\x89PNG-bytes"));
            QVERIFY(r.body.contains(R"(name="note")"));
            // Quotes inside a field's value may arrive escaped or as they are; either form passes.
            QVERIFY(r.body.contains(R"(two \"tablets\")") || r.body.contains(R"(two "tablets")"));
            QVERIFY(r.body.contains(R"(filename="rx.png")"));
        }
    }

    void networkFailures()
    {
        // Nothing listens on the port any more.
        QUrl deadUrl;
        {
            // Lives just long enough to yield a real port. The closing brace destroys it, so the
            // client below is refused and does not hang.
            ScriptedServer gone;
            deadUrl = gone.baseUrl();
        }
        ApiClient dead(at(deadUrl), {});
        auto refused = QCoro::waitFor(capture(dead.get(ApiPath("/api/a"))));
        QVERIFY(refused.error);
        QCOMPARE(refused.error->kind(), ApiError::Kind::Connection);
        QVERIFY(!refused.error->message().isEmpty());
        // Status 0 stands for no HTTP reply at all.
        QCOMPARE(refused.error->statusCode(), 0);

        ScriptedServer slow;
        slow.handler = [](const ScriptedRequest&) {
            ScriptedReply r = ScriptedReply::json(200, "{}");
            r.delayMs = 3000;
            return r;
        };
        ApiClient::Options options = at(slow.baseUrl());
        // Far below the 3000 ms delay, so the time-out is sure to come first; it is also the 0.2
        // seconds of the expected text.
        options.receiveTimeout = 200ms;
        ApiClient impatient(options, {});
        const auto late = QCoro::waitFor(capture(impatient.get(ApiPath("/api/a"))));
        QVERIFY(late.error);
        QCOMPARE(late.error->kind(), ApiError::Kind::Timeout);
        QCOMPARE(late.error->message(), QStringLiteral("The server did not answer within 0.2 seconds."));
    }

    void destroyingTheClientCancelsWaitingCalls()
    {
        ScriptedServer server;
        // The request gets 401 and the refresh is held back for 3000 ms, which leaves time to
        // destroy the client while the call is still waiting.
        server.handler = [](const ScriptedRequest& r) {
            if (r.path() == "/api/auth/refresh") {
                ScriptedReply slow = renewedPair;
                slow.delayMs = 3000;
                return slow;
            }
            return ScriptedReply::json(401, "{}");
        };
        FakeSession session;
        // Held by pointer so that the test can destroy it in the middle of a call; the session and
        // the server stay alive.
        auto client = std::make_unique<ApiClient>(at(server.baseUrl()), session.hooks());
        auto waiting = capture(client->get(ApiPath("/api/a")));
        QTRY_COMPARE(server.count("/api/auth/refresh"), 1); // the call now waits for the refresh
        client.reset();
        // The task outlives its client and must still finish, here with Cancelled. A call dropped
        // without an outcome would keep this wait from ending.
        const Outcome outcome = QCoro::waitFor(waiting);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), ApiError::Kind::Cancelled);
        // Once the client is gone, the unfinished refresh must neither sign the user out nor store
        // tokens.
        QCOMPARE(session.signOuts, 0);
        QCOMPARE(session.applied, 0);
    }
};

// Runs on a QCoreApplication, so there is an event loop for the network but no display is needed.
// The moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_api_client.moc"
