// Sign-in, the shared refresh and sign-out through the container, against the stand-in server.

#include "support/api_outcome.h"
#include "services/client_fixture.h"

#include "providers/auth_provider.h"
#include "providers/navigation_provider.h"
#include "services/api_client.h"
#include "services/auth_repository.h"
#include "services/heartbeat_service.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace kelvora;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::TestServer;

using kelvora::testing::capture;
using kelvora::testing::await;
using Outcome = kelvora::testing::ApiOutcome;

namespace {

// Only the path and the mode are set; the other fields keep their defaults until a test fills in
// `count`, `delayMs`, `status` or `body`. The fault does nothing until `addFault` has handed it to
// the server.
ServerFault fault(const QString& path, FaultMode mode)
{
    ServerFault f;
    f.path = path;
    f.mode = mode;
    return f;
}

LoginRequestDto admin(const QString& password = TestServer::kDemoPassword)
{
    return LoginRequestDto{TestServer::kAdminEmail, password, QString()};
}

// A data holder of the signed-in user, as the later screens add them: it counts its own instances.
struct CartStandIn {
    // Shared by all instances, so a test can ask whether one exists without holding a pointer to
    // it. The default constructor does the counting, so an instance has to be built in place; a
    // copy would be subtracted without having been added.
    static inline int alive = 0;
    CartStandIn() { ++alive; }
    ~CartStandIn() { --alive; }
};
// Built on the first read, not on declaration. `Lifetime::signedIn` is what is under test: the
// instance has to go when the user changes, both at sign-in and at sign-out.
const Provider<CartStandIn> billingStandIn{QStringLiteral("billing"), [](Ref&) { return std::make_unique<CartStandIn>(); },
                                         Lifetime::signedIn};

} // namespace

// Each test works on its own fixture in `f`, reads the providers from its container, and steers
// the server's answers with faults. The tests therefore don't depend on each other's order.
class AuthFlows : public QObject {
    Q_OBJECT
    std::unique_ptr<ClientFixture> f;

    // Blocks until the login has ended and gives its result. Tests that read the stored token or
    // the refresh token must check this first, since they dereference optionals that are empty
    // before a sign-in.
    bool signIn()
    {
        return await(f->container->read(authProvider).login(admin()));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts signed out on a new fixture. If the check here fails, the test function itself is not
    // run.
    void init()
    {
        f = std::make_unique<ClientFixture>();
        QVERIFY2(f->start(), qPrintable(f->server.log()));
    }
    // Runs after a failed check too, although QVERIFY and QCOMPARE leave the test function early,
    // so no test needs to take the fixture down itself.
    void cleanup() { f.reset(); }

    void signInStoresTheSessionAndSignOutForgetsIt()
    {
        // This reference is used up to the end of the test, across a sign-in and two sign-outs, so
        // the notifier has to outlive the changes of user that destroy the billing instance.
        AuthNotifier& auth = f->container->read(authProvider);
        // Moves away from the dashboard first; otherwise the later check for the dashboard could
        // pass without the sign-in having reset anything.
        f->container->read(navigationIndexProvider).setState(NavigationIndex::settings);
        // Read only for its effect: it makes the instance that the sign-in must then destroy.
        f->container->read(billingStandIn);
        QCOMPARE(CartStandIn::alive, 1);

        // Capital letters are the form's business; the records send what they get.
        QVERIFY(signIn());
        QVERIFY(!auth.state().isLoading);
        QVERIFY(!auth.state().error);
        QCOMPARE(auth.state().authData->role, QStringLiteral("TenantAdmin"));
        QCOMPARE(auth.state().authData->subdomain, QStringLiteral("greenlife"));

        const ApiConfig& config = f->apiConfig().state();
        QVERIFY(config.hasToken());
        QCOMPARE(config.baseUrl, f->server.baseUrlText());
        QCOMPARE(*config.token, auth.state().authData->accessToken);
        QCOMPARE(f->container->read(navigationIndexProvider).state(), NavigationIndex::dashboard);
        QCOMPARE(CartStandIn::alive, 0); // the previous user's cart is gone
        QVERIFY(f->container->read(heartbeatServiceProvider).isRunning());

        // Tokens in the secret store, never in the file; the other keys in the file.
        const auto& secrets = f->prefs->secrets();
        // Both sides are optionals, so a missing secret makes the comparison fail instead of being
        // dereferenced.
        QCOMPARE(secrets->read(QString::fromLatin1(SessionService::kAccessToken)), config.token);
        // A missing token is turned into an empty one, so one check covers both cases.
        QVERIFY(!secrets->read(QString::fromLatin1(SessionService::kRefreshToken)).value_or(QString()).isEmpty());
        // `isValid()` asks whether the key is there at all, so even an empty entry under a token's
        // key would fail.
        QVERIFY(!f->fileValue(QString::fromLatin1(SessionService::kAccessToken)).isValid());
        QVERIFY(!f->fileValue(QString::fromLatin1(SessionService::kRefreshToken)).isValid());
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kEmail)).toString(), TestServer::kAdminEmail);
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kSubdomain)).toString(), QStringLiteral("greenlife"));
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kTenantId)).toString(), auth.state().authData->tenantId);
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kRole)).toString(), QStringLiteral("TenantAdmin"));
        QCOMPARE(f->fileValue(QString::fromLatin1(SessionService::kBaseUrl)).toString(), f->server.baseUrlText());
        QVERIFY(!f->fileValue(QString::fromLatin1(SessionService::kPharmacyName)).toString().isEmpty());
        QVERIFY(!f->fileValue(QString::fromLatin1(SessionService::kUserFullName)).toString().isEmpty());
        // Only the key's presence is checked, unlike the names above, which must also hold some
        // text.
        QVERIFY(f->fileValue(QString::fromLatin1(SessionService::kPhone)).isValid());

        // The signed-in user's calls carry the token.
        ApiClient& api = f->container->read(httpClientProvider);
        json beat = json::object();
        beat["appVersion"] = "1.5.9";
        beat["deviceFingerprint"] = "test-device";
        // `capture` turns a thrown error into part of the outcome, so a failed call shows up as a
        // failed check on `response` rather than as an exception leaving the test.
        const auto hb = await(capture(api.post(ApiPath("/api/heartbeat"), beat)));
        QVERIFY(hb.response);
        QCOMPARE(hb.response->statusCode, 200);

        // The sign-in destroyed the first instance, so this read makes a new one. Without it the
        // count would already be 0 and the check after the sign-out would prove nothing.
        f->container->read(billingStandIn);
        await(auth.logout());
        QVERIFY(!f->apiConfig().state().hasToken());
        QVERIFY(!f->session->hasSession());
        QVERIFY(!secrets->read(QString::fromLatin1(SessionService::kRefreshToken)));
        QVERIFY(!f->fileValue(QString::fromLatin1(SessionService::kEmail)).isValid());
        // Compares the whole state with a default one, so user data, an error or a loading flag
        // left behind would each fail here.
        QCOMPARE(auth.state(), AuthState{});
        QCOMPARE(CartStandIn::alive, 0);
        QVERIFY(!f->container->read(heartbeatServiceProvider).isRunning());

        // A second sign-out while signed out does no harm.
        await(auth.logout());
        QVERIFY(!f->apiConfig().state().hasToken());
    }

    void threeConcurrent401sShareOneRefresh()
    {
        QVERIFY(signIn());
        // Both tokens are copied before the refresh replaces them, to be compared with the new
        // pair at the end.
        const QString firstToken = *f->apiConfig().state().token;
        const QString firstRefresh = *f->session->refreshToken();
        ApiClient& api = f->container->read(httpClientProvider);
        // Leaves the sign-in's own requests out of the counts checked below.
        QVERIFY(f->server.clearRequestCounts());
        ServerFault expired = fault(QStringLiteral("/api/store-settings"), FaultMode::Unauthorized);
        // One 401 for each of the three calls. Their repeats come as requests four to six, find
        // the fault used up and reach the real answer.
        expired.count = 3;
        QVERIFY(f->server.addFault(expired));
        // The refresh takes a moment, so that all three 401s meet it in progress (a 401 that comes back
        // after a refresh has ended starts a new one).
        ServerFault slowRefresh = fault(QStringLiteral("/api/auth/refresh"), FaultMode::Delay);
        slowRefresh.delayMs = 1500;
        QVERIFY(f->server.addFault(slowRefresh));

        // All three calls are started before any is awaited. Awaiting each one where it is made
        // would run them one after another, and they would never meet in the same refresh.
        auto a = capture(api.get(ApiPath("/api/store-settings")));
        auto b = capture(api.get(ApiPath("/api/store-settings")));
        auto c = capture(api.get(ApiPath("/api/store-settings")));
        // The braced list awaits all three calls before the first check runs. The 200 seen here
        // belongs to each call's repeat; the caller never sees the 401 before it.
        for (Outcome o : {await(a), await(b), await(c)}) {
            QVERIFY(o.response);
            QCOMPARE(o.response->statusCode, 200);
            QVERIFY(o.response->data.is_object());
        }
        QCOMPARE(f->server.requestCount(QStringLiteral("/api/auth/refresh")), 1);
        // Three first attempts answered 401 plus three repeats with the new token make 6.
        QCOMPARE(f->server.requestCount(QStringLiteral("/api/store-settings")), 6);

        // The new pair is stored and in use; the user is still signed in.
        QVERIFY(f->apiConfig().state().hasToken());
        QVERIFY(*f->apiConfig().state().token != firstToken);
        QCOMPARE(f->session->accessToken(), f->apiConfig().state().token);
        QVERIFY(*f->session->refreshToken() != firstRefresh);
        QVERIFY(f->session->hasSession());
    }

    void a401FromSignInGoesBackToTheCaller()
    {
        AuthNotifier& auth = f->container->read(authProvider);
        // Counting starts here, so the 0 below shows that this failed sign-in did not set off a
        // refresh.
        QVERIFY(f->server.clearRequestCounts());
        QVERIFY(!await(auth.login(admin(QStringLiteral("wrong-password")))));
        QCOMPARE(*auth.state().error, QStringLiteral("Invalid email or password"));
        QVERIFY(!auth.state().isLoading);
        QCOMPARE(f->server.requestCount(QStringLiteral("/api/auth/refresh")), 0);
        QVERIFY(!f->apiConfig().state().hasToken());
        QVERIFY(!f->session->hasSession());
    }

    // How the refresh is answered, and whether that ends the sign-in.
    void refreshOutcomes_data()
    {
        // The mode travels as an int, which leaves room for -1 beside the real FaultMode values;
        // the test casts it back.
        QTest::addColumn<int>("mode"); // -1: the refresh token was already used elsewhere
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("refresh token used elsewhere") << -1 << 0 << QByteArray() << true;
        // A new access token alone is not enough: a reply without a refresh token beside it counts
        // as a failed refresh and ends the session.
        QTest::newRow("200 only an access token") << int(FaultMode::Status) << 200
                                                  << QByteArray(R"({"accessToken":"forged"})") << true;
        QTest::newRow("200 empty object") << int(FaultMode::Status) << 200 << QByteArray("{}") << true;
        QTest::newRow("200 not JSON") << int(FaultMode::Malformed) << 200 << QByteArray() << true;
        // Here and in the next row the server has not judged the refresh token, so the session is
        // kept and a later call can try again.
        QTest::newRow("503") << int(FaultMode::Status) << 503 << QByteArray(R"({"message":"Maintenance"})") << false;
        QTest::newRow("dropped connection") << int(FaultMode::Drop) << 0 << QByteArray() << false;
    }

    void refreshOutcomes()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedOut);
        QVERIFY(signIn());
        const QString token = *f->apiConfig().state().token;
        if (mode < 0) {
            // Another client used the refresh token first: the server refuses ours.
            json used = json::object();
            used["refreshToken"] = f->session->refreshToken()->toStdString();
            // Sent past the ApiClient, so the client still holds the token that this request has
            // used up and will offer it in its own refresh.
            QCOMPARE(f->server.sendJson("POST", QStringLiteral("/api/auth/refresh"), used).status, 200);
        } else {
            ServerFault answer = fault(QStringLiteral("/api/auth/refresh"), FaultMode(mode));
            answer.status = status;
            answer.body = body;
            answer.count = -1;
            QVERIFY(f->server.addFault(answer));
        }
        // This 401 is what makes the client refresh. It comes after the sign-in, which supplies
        // the refresh token, and after the refresh's answer has been prepared.
        QVERIFY(f->server.addFault(fault(QStringLiteral("/api/store-settings"), FaultMode::Unauthorized)));

        ApiClient& api = f->container->read(httpClientProvider);
        const auto outcome = await(capture(api.get(ApiPath("/api/store-settings"))));
        // The caller gets an error in every row, also where the session survives; the rows differ
        // in the message and in what stays stored.
        QVERIFY(outcome.error);
        if (signedOut) {
            QCOMPARE(outcome.error->message(), QStringLiteral("Session expired. Please log in again."));
            // The sign-out may finish after the error has reached the caller, so this runs the
            // event loop until the token is gone. The session checks below rely on that wait.
            QTRY_VERIFY(!f->apiConfig().state().hasToken());
            QVERIFY(!f->session->hasSession());
            QVERIFY(!f->session->refreshToken());
        } else {
            QVERIFY(outcome.error->message() != QStringLiteral("Session expired. Please log in again."));
            // Lets a sign-out that is already queued run first; otherwise the checks below could
            // pass merely because it had not happened yet.
            QCoreApplication::processEvents();
            QCOMPARE(f->apiConfig().state().token, std::optional<QString>(token));
            QVERIFY(f->session->hasSession());
        }
    }

    // The messages of the sign-in family, as the forms show them.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("faultPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        // 12 characters of opening tags, 338 of filler and 14 of closing tags make 364. That is
        // over the limit of 200, so the expected message is the first 200 characters, 12 of tags
        // and 188 of filler, followed by "...".
        const QByteArray html = "<html><body>" + QByteArray(338, 'x') + "</body></html>"; // 364 characters
        // The empty path means no fault is added: the server itself refuses the wrong password.
        QTest::newRow("401 with message") << QString() << 0 << QByteArray() << QByteArray()
                                          << "Invalid email or password";
        QTest::newRow("200 without body") << "/api/auth/login" << 200 << QByteArray() << QByteArray() << "Server error 200";
        QTest::newRow("403 without body") << "/api/auth/login" << 403 << QByteArray() << QByteArray() << "Server error 403";
        QTest::newRow("409 with error") << "/api/auth/login" << 409 << QByteArray(R"({"error":"Taken"})") << QByteArray()
                                        << "Taken";
        QTest::newRow("502 long html") << "/api/auth/login" << 502 << html << QByteArray("text/html")
                                       << QString::fromLatin1(html.left(200)) + "...";
        QTest::newRow("502 short text") << "/api/auth/login" << 502 << QByteArray("Bad gateway") << QByteArray("text/plain")
                                        << "Bad gateway";
        QTest::newRow("500 error only") << "/api/auth/login" << 500 << QByteArray(R"({"error":"Tenant not found"})")
                                        << QByteArray() << "Tenant not found";
        QTest::newRow("503 message and details")
            << "/api/auth/login" << 503 << QByteArray(R"({"message":"Maintenance","details":"Back at noon"})")
            << QByteArray() << "Maintenance";
        // An object with neither `message` nor `error` gives the status in brackets, while a
        // missing body, as in the 403 row, gives it without them.
        QTest::newRow("500 empty object") << "/api/auth/login" << 500 << QByteArray("{}") << QByteArray()
                                          << "Server error (500)";
        // A `message` of the wrong type is reported as an unreadable reply; it is neither
        // converted to "5" nor passed over for the general text.
        QTest::newRow("500 numeric message") << "/api/auth/login" << 500 << QByteArray(R"({"message":5})")
                                             << QByteArray() << "The server's reply could not be read: message is not a text";
        // A 200 is still a failed sign-in when a field has the wrong type, and the message names
        // that field.
        QTest::newRow("200 role not a text")
            << "/api/auth/login" << 200 << QByteArray(R"({"accessToken":"a","role":7})") << QByteArray()
            << "The server's sign-in reply could not be read: role";
    }

    void errorTexts()
    {
        QFETCH(QString, faultPath);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        if (!faultPath.isEmpty()) {
            ServerFault injected = fault(faultPath, FaultMode::Status);
            injected.status = status;
            injected.body = body;
            injected.contentType = contentType;
            QVERIFY(f->server.addFault(injected));
        }
        AuthNotifier& auth = f->container->read(authProvider);
        // The wrong password matters only in the row without a fault; in the others the injected
        // reply decides the result, including those with status 200.
        QVERIFY(!await(auth.login(admin(QStringLiteral("wrong-password")))));
        QCOMPARE(*auth.state().error, message);
        QVERIFY(!auth.state().isLoading);
        QVERIFY(!f->apiConfig().state().hasToken());
    }

    void repositoryReplies()
    {
        AuthRepository& repo = f->container->read(authRepositoryProvider);
        // A 201 is a successful sign-up; resend counts only a 200.
        SignupRequestDto signup{QStringLiteral("Lotus Medicals"), QStringLiteral("lotus-med"), QStringLiteral("Asha Rao"),
                                QStringLiteral("asha@lotus.test"), QStringLiteral("98450 12345"), QStringLiteral("secret1")};
        QVERIFY(await(repo.signup(signup)).isSuccess());
        ServerFault noContent = fault(QStringLiteral("/api/auth/resend-signup-otp"), FaultMode::Status);
        noContent.status = 204;
        QVERIFY(f->server.addFault(noContent));
        const auto resend = await(repo.resendSignupOtp({signup.email, signup.subdomain}));
        QVERIFY(resend.isFailure());
        QCOMPARE(resend.failure().message, QStringLiteral("Server error 204"));
        // The 204 appears in the message only; `statusCode` stays unset, so callers can't count on
        // it for every failure that came with a reply.
        QVERIFY(!resend.failure().statusCode);

        // No server at all: the shared client's sentence, as the sign-in form shows it.
        f->server.stop();
        // Comes last because the server stays down from here on. There is no reply to take a text
        // from, so the message is the client's own.
        const auto refused = await(repo.login(admin()));
        QVERIFY(refused.isFailure());
        QCOMPARE(refused.failure().message,
                 QStringLiteral("Cannot reach the server (connection refused). Check the internet connection."));
    }
};

// Runs on a QCoreApplication: the event loop that the network calls need, without a display.
QTEST_GUILESS_MAIN(AuthFlows)
#include "tst_auth_flows.moc"
