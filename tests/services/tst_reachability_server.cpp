// Reachability, the offline banner and the heartbeat against the stand-in server.

#include "providers/api_config_provider.h"
#include "services/api_client.h"
#include "services/connectivity_service.h"
#include "services/heartbeat_service.h"
#include "support/mock_clock.h"
#include "support/test_server.h"
#include "widgets/offline_banner.h"
#include "support/await.h"
#include "support/settle.h"

#include <QCoro/QCoroTask>

#include <QSignalSpy>
#include <QTest>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace kelvora;
using kelvora::testing::FaultMode;
using kelvora::testing::MockClock;
using kelvora::testing::ServerFault;
using kelvora::testing::TestServer;
using kelvora::testing::await;
using kelvora::testing::settleNetwork;

// Stops, restarts and sabotages a real server process and watches how the client side reacts. Each
// connectivity test builds its own provider container with makeRoot, in which the sync is replaced
// by a counter, while the heartbeat tests use an ApiClient directly. The server and the sign-in
// are shared, so init() brings the server back before each test.
class TestReachabilityServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    // Stays the token of the first sign-in: a renewal goes into the container's configuration, not
    // here.
    QString token;
    // Replaced whenever a session is renewed, so that a later root renews with the current token
    // and not with a used one.
    QString refreshToken;

    // A root on the stand-in whose shared client sends the configuration's token and renews it with the
    // sign-in's refresh token; `renewals` counts the renewed pairs it stored.
    std::unique_ptr<ProviderContainer> makeRoot(bool signedIn, int* syncs, int* renewals = nullptr)
    {
        ApiConfig config;
        config.baseUrl = server->baseUrlText();
        if (signedIn)
            config.token = token;
        // The overrides keep the syncs and renewals pointers, so the counters must outlive the
        // returned container. The tests declare them before it for that reason.
        auto root = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }),
            overrideProvider(httpClientProvider, [this, renewals](Ref& ref) {
                // The callbacks below run long after this factory has returned, so they capture
                // the container and not the ref parameter.
                ProviderContainer* container = &ref.container();
                ApiClient::Options options;
                options.baseUrl = server->baseUrl();
                ApiClient::Session session;
                // Looked up for each call instead of being copied, so a request made after a
                // renewal carries the new token. Signed out, it is an empty string.
                session.accessToken = [container] {
                    return container->read(apiConfigProvider).state().token.value_or(QString());
                };
                session.refreshToken = [this] { return refreshToken; };
                // Stores the renewed pair: the refresh token in the test class, the access token
                // in the configuration that accessToken reads. The base URL is passed on
                // unchanged. Nothing is awaited; co_return is what makes the lambda a coroutine.
                session.applyTokens = [this, container, renewals](QString access, QString refresh) -> QCoro::Task<void> {
                    refreshToken = refresh;
                    if (renewals)
                        ++*renewals;
                    ApiConfigNotifier& apiConfig = container->read(apiConfigProvider);
                    apiConfig.setAuthenticated(apiConfig.state().baseUrl, access);
                    co_return;
                };
                return std::make_unique<ApiClient>(options, session);
            }),
            overrideProvider(onlineSyncHookProvider, [syncs](Ref&) {
                // Counts the sync runs instead of performing them.
                auto hook = std::make_unique<OnlineSyncHook>();
                hook->syncNow = [syncs] { ++*syncs; };
                return hook;
            })});
        return root;
    }

    // QVERIFY leaves this helper, not the test that called it. A missing button is recorded as a
    // failure and the calling test carries on.
    static void pressRecheck(OfflineBanner& banner)
    {
        auto* button = banner.findChild<QToolButton*>(QStringLiteral("offlineRecheckButton"));
        QVERIFY(button);
        button->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = std::make_unique<TestServer>();
        QVERIFY2(server->start(), qPrintable(server->log()));
        const auto signedIn = server->signIn(TestServer::kAdminEmail);
        token = QString::fromStdString(signedIn.value("accessToken", std::string()));
        refreshToken = QString::fromStdString(signedIn.value("refreshToken", std::string()));
        QVERIFY(!token.isEmpty() && !refreshToken.isEmpty());
    }
    // A test that ended early may have left the server stopped, so it is started before its
    // controls are reset.
    void init()
    {
        if (!server->isRunning())
            QVERIFY(server->start());
        QVERIFY(server->resetControls());
    }
    void cleanupTestCase() { server.reset(); }

    void bannerFollowsTheServerAndTheReturnSyncsOnce()
    {
        int syncs = 0;
        auto root = makeRoot(true, &syncs);
        auto& connectivity = root->read(connectivityProvider);
        // Declared after the root and therefore destroyed before it, together with the banner,
        // which was given the root's connectivity by reference.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Without margins the banner can span the full window width, which is compared further
        // down. The stretch below it takes up the spare height.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bannerWidget = new OfflineBanner(connectivity, &window);
        OfflineBanner& banner = *bannerWidget;
        layout->addWidget(bannerWidget);
        layout->addStretch(1);
        window.resize(900, 200);
        window.show();
        await(connectivity.recheckNow());  // a probe has been answered
        QVERIFY(connectivity.state().isOnline);
        QVERIFY(!banner.showsOffline());
        QVERIFY(!banner.isVisible());  // online: the strip takes no space
        QCOMPARE(syncs, 0);

        server->stop();
        // Not awaited: the QTRY check runs the event loop until the probe has failed.
        connectivity.recheckNow();
        QTRY_VERIFY(!connectivity.state().isOnline);
        // The offline flag is expected at once, but the strip's visibility may lag behind it,
        // which is why the visibility checks retry.
        QVERIFY(banner.showsOffline());
        QTRY_VERIFY(banner.isVisible());
        QVERIFY(!root->read(isOnlineProvider));
        // A strip across the whole width, at its full height once grown.
        QTRY_COMPARE(banner.height(), banner.sizeHint().height());
        QCOMPARE(banner.width(), window.width());
        // The message at 12.5 logical pixels.
        auto* text = banner.findChild<QLabel*>(QStringLiteral("offlineBannerText"));
        QVERIFY(text);
        // Converts points to pixels: at 96 dots per inch, 9.375 points give 9.375 x 96 / 72 =
        // 12.5. The font size has to be set in points, as QFont accepts just whole numbers for
        // pixels.
        QCOMPARE(text->font().pointSizeF() * text->logicalDpiY() / 72.0, 12.5);

        // The client keeps the base URL it was built with, so the restarted server has to be
        // reachable at the same address.
        QVERIFY(server->start());
        pressRecheck(banner);
        QTRY_VERIFY(connectivity.state().isOnline);
        QVERIFY(!banner.showsOffline());
        QTRY_VERIFY(!banner.isVisible());
        // One for the return from the outage; the first successful probe at the start had added
        // none.
        QCOMPARE(syncs, 1);
        QVERIFY(root->read(isOnlineProvider));

        // Staying online starts nothing more.
        await(connectivity.recheckNow());
        QCOMPARE(syncs, 1);
    }

    // Every answer counts, whatever its status; the probe goes through the shared client, so it carries
    // the bearer token and a 401 renews the session (one refresh, then the probe once more).
    void anyAnswerCountsAsReachable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("faults");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("refreshes");
        // Five faults are more than the two probes made here, so no probe gets past them to a
        // normal answer.
        QTest::newRow("405") << int(FaultMode::Status) << 405 << 5 << true << 0;
        QTest::newRow("503") << int(FaultMode::Status) << 503 << 5 << true << 0;
        // A single fault, so that the probe repeated after the renewal gets through.
        QTest::newRow("401 once: renewed") << int(FaultMode::Unauthorized) << 401 << 1 << true << 1;
        // The connection is cut without a reply, so there is no status to give, and this is the
        // one row that counts as offline.
        QTest::newRow("dropped connection") << int(FaultMode::Drop) << 0 << 5 << false << 0;
    }
    void anyAnswerCountsAsReachable()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(int, faults);
        QFETCH(bool, online);
        QFETCH(int, refreshes);
        int syncs = 0;
        int renewals = 0;
        auto root = makeRoot(true, &syncs, &renewals);
        ServerFault fault;
        fault.path = QStringLiteral("/api/heartbeat");
        fault.method = QStringLiteral("HEAD");
        fault.mode = FaultMode(mode);
        fault.status = status;
        fault.count = faults;
        // Must be in place before the provider is read below, since creating it already sends a
        // probe.
        QVERIFY(server->addFault(fault));

        auto& connectivity = root->read(connectivityProvider);
        await(connectivity.recheckNow());
        QVERIFY(settleNetwork());  // the probe made at creation too
        QCOMPARE(connectivity.state().isOnline, online);
        // Counted on both sides: refresh requests that reached the server, and renewed pairs that
        // the client stored.
        QCOMPARE(server->requestCount(QStringLiteral("/api/auth/refresh")), refreshes);
        QCOMPARE(renewals, refreshes);
        // No row may sign the user out, not even the one with the 401.
        QVERIFY(root->read(apiConfigProvider).state().hasToken());
    }

    // The return to online starts a sync run every time, signed in or not.
    void everyReturnToOnlineStartsASync_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    // Two outages in a row, so a sync that runs just for the first return would be noticed: the
    // count has to be 1, then 2.
    void everyReturnToOnlineStartsASync()
    {
        QFETCH(bool, signedIn);
        int syncs = 0;
        auto root = makeRoot(signedIn, &syncs);
        auto& connectivity = root->read(connectivityProvider);
        for (int outage = 1; outage <= 2; ++outage) {
            server->stop();
            connectivity.recheckNow();
            // The offline state must have been reached before the server comes back; otherwise
            // there is no return to online to react to.
            QTRY_VERIFY(!connectivity.state().isOnline);
            QVERIFY(server->start());
            connectivity.recheckNow();
            QTRY_VERIFY(connectivity.state().isOnline);
            QCOMPARE(syncs, outage);
        }
    }

    void heartbeatReportsAnUpdateOnce()
    {
        ApiClient::Options options;
        options.baseUrl = server->baseUrl();
        ApiClient::Session session;
        const QString bearer = token;
        session.accessToken = [bearer] { return bearer; };
        ApiClient client(options, session);
        MockClock clock;
        // The service gets its client through a function. The client is declared first and so
        // outlives the service.
        HeartbeatService heartbeat([&client] { return &client; }, QStringLiteral("device-1"));
        int updates = 0;
        // Adds up just the calls that report an update; a call with false would leave the count
        // alone.
        heartbeat.setUpdateCallback([&](bool available) { updates += available ? 1 : 0; });

        // Same version as the server's latest: nothing to do.
        QVERIFY(server->setLatestVersion(QStringLiteral("1.5.9")));
        heartbeat.start();
        heartbeat.start();  // the shell opening after a sign-in: still one ping, one timer
        QTRY_COMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 1);
        // 59 seconds and then one more make up the 60 second interval, which pins the timer from
        // both sides.
        clock.advance(std::chrono::seconds(59));
        QCOMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 1);
        clock.advance(std::chrono::seconds(1));  // the next ping is due
        QTRY_COMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 2);
        // Awaited, so its reply has been handled when the count is checked. The request counts
        // above show merely that pings arrived.
        await(heartbeat.sendPing());
        QCOMPARE(updates, 0);
        QVERIFY(heartbeat.isRunning());

        QVERIFY(server->setLatestVersion(QStringLiteral("1.6.0")));
        await(heartbeat.sendPing());
        QCOMPARE(updates, 1);

        // A reply that is not JSON, or a server away: only a diagnostic line.
        ServerFault malformed;
        malformed.path = QStringLiteral("/api/heartbeat");
        malformed.method = QStringLiteral("POST");
        malformed.mode = FaultMode::Malformed;
        QVERIFY(server->addFault(malformed));
        await(heartbeat.sendPing());
        // The second kind of failure: no reply at all. Neither this nor the malformed one may
        // raise the count or escape as an error.
        server->stop();
        await(heartbeat.sendPing());
        QCOMPARE(updates, 1);
        heartbeat.stop();
        QVERIFY(!heartbeat.isRunning());
        // Running again, so that a ping sent after stop() would be counted.
        QVERIFY(server->start());
        const int pings = server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST"));
        // Five minutes would be due for five pings at the interval seen above.
        clock.advance(std::chrono::minutes(5));  // stopped: no more pings
        QCOMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), pings);
    }

    // Replies to a ping, in which nothing but the JSON value true may report an update. Text, a
    // number, a missing key and a reply that is no object are all passed over.
    void updateAvailableMustBeExactlyTrue_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("updates");
        QTest::newRow("true") << QByteArray(R"({"updateAvailable": true})") << 1;
        QTest::newRow("text true") << QByteArray(R"({"updateAvailable": "true"})") << 0;
        QTest::newRow("one") << QByteArray(R"({"updateAvailable": 1})") << 0;
        QTest::newRow("absent") << QByteArray(R"({"status": "ok"})") << 0;
        QTest::newRow("a list") << QByteArray(R"([true])") << 0;
    }
    void updateAvailableMustBeExactlyTrue()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, updates);
        ServerFault fault;
        fault.path = QStringLiteral("/api/heartbeat");
        fault.method = QStringLiteral("POST");
        fault.mode = FaultMode::Status;
        fault.status = 200;
        fault.body = body;
        fault.contentType = "application/json";
        QVERIFY(server->addFault(fault));

        ApiClient::Options options;
        options.baseUrl = server->baseUrl();
        ApiClient client(options, ApiClient::Session{});
        HeartbeatService heartbeat([&client] { return &client; }, QStringLiteral("device-1"));
        int seen = 0;
        // Counts each call whatever its argument, so 0 means that the callback was not called at
        // all, not even with false.
        heartbeat.setUpdateCallback([&](bool) { ++seen; });
        await(heartbeat.sendPing());
        // Shows that the ping did arrive, so a count of 0 comes from the reply and not from a
        // request that was never sent.
        QCOMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 1);
        QCOMPARE(seen, updates);
    }
};

// The banner is a widget, so this test needs the full application object, unlike a test that has
// no GUI.
QTEST_MAIN(TestReachabilityServer)
#include "tst_reachability_server.moc"
