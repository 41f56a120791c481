// Reachability, the offline banner and the heartbeat against the stand-in server.

#include "providers/api_config_provider.h"
#include "services/api_client.h"
#include "services/connectivity_service.h"
#include "services/heartbeat_service.h"
#include "support/mock_clock.h"
#include "support/test_server.h"
#include "widgets/offline_banner.h"
#include "support/await.h"

#include <QCoro/QCoroTask>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace kelvora;
using kelvora::testing::FaultMode;
using kelvora::testing::MockClock;
using kelvora::testing::ServerFault;
using kelvora::testing::TestServer;
using kelvora::testing::await;

class TestReachabilityServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    QString token;

    std::unique_ptr<ProviderContainer> makeRoot(bool signedIn, int* syncs)
    {
        ApiConfig config;
        config.baseUrl = server->baseUrlText();
        if (signedIn)
            config.token = token;
        auto root = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(apiConfigProvider, [config](Ref&) { return std::make_unique<ApiConfigNotifier>(config); }),
            overrideProvider(onlineSyncHookProvider, [syncs](Ref&) {
                auto hook = std::make_unique<OnlineSyncHook>();
                hook->syncNow = [syncs] { ++*syncs; };
                return hook;
            })});
        return root;
    }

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
        token = server->accessToken(TestServer::kAdminEmail);
        QVERIFY(!token.isEmpty());
    }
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
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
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
        connectivity.recheckNow();
        QTRY_VERIFY(!connectivity.state().isOnline);
        QVERIFY(banner.showsOffline());
        QTRY_VERIFY(banner.isVisible());
        QVERIFY(!root->read(isOnlineProvider));
        // A strip across the whole width, at its full height once grown.
        QTRY_COMPARE(banner.height(), banner.sizeHint().height());
        QCOMPARE(banner.width(), window.width());

        QVERIFY(server->start());
        pressRecheck(banner);
        QTRY_VERIFY(connectivity.state().isOnline);
        QVERIFY(!banner.showsOffline());
        QTRY_VERIFY(!banner.isVisible());
        QCOMPARE(syncs, 1);
        QVERIFY(root->read(isOnlineProvider));

        // Staying online starts nothing more.
        await(connectivity.recheckNow());
        QCOMPARE(syncs, 1);
    }

    void anyAnswerCountsAsReachable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("online");
        QTest::newRow("405") << int(FaultMode::Status) << 405 << true;
        QTest::newRow("503") << int(FaultMode::Status) << 503 << true;
        QTest::newRow("401") << int(FaultMode::Unauthorized) << 401 << true;
        QTest::newRow("dropped connection") << int(FaultMode::Drop) << 0 << false;
    }
    void anyAnswerCountsAsReachable()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(bool, online);
        int syncs = 0;
        auto root = makeRoot(true, &syncs);
        ServerFault fault;
        fault.path = QStringLiteral("/api/heartbeat");
        fault.method = QStringLiteral("HEAD");
        fault.mode = FaultMode(mode);
        fault.status = status;
        fault.count = 5;
        QVERIFY(server->addFault(fault));

        auto& connectivity = root->read(connectivityProvider);
        await(connectivity.recheckNow());  // the first probe met the same fault
        QCOMPARE(connectivity.state().isOnline, online);
        // A probe never renews a token or signs anybody out, whatever it met.
        QCOMPARE(server->requestCount(QStringLiteral("/api/auth/refresh")), 0);
        QVERIFY(root->read(apiConfigProvider).state().hasToken());
    }

    void noSyncWhileSignedOut()
    {
        int syncs = 0;
        auto root = makeRoot(false, &syncs);
        auto& connectivity = root->read(connectivityProvider);
        server->stop();
        connectivity.recheckNow();
        QTRY_VERIFY(!connectivity.state().isOnline);
        QVERIFY(server->start());
        connectivity.recheckNow();
        QTRY_VERIFY(connectivity.state().isOnline);
        QCOMPARE(syncs, 0);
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
        HeartbeatService heartbeat([&client] { return &client; }, QStringLiteral("device-1"));
        int updates = 0;
        heartbeat.setUpdateCallback([&](bool available) { updates += available ? 1 : 0; });

        // Same version as the server's latest: nothing to do.
        QVERIFY(server->setLatestVersion(QStringLiteral("1.5.9")));
        heartbeat.start();
        heartbeat.start();  // the shell opening after a sign-in: still one ping, one timer
        QTRY_COMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 1);
        clock.advance(std::chrono::seconds(59));
        QCOMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 1);
        clock.advance(std::chrono::seconds(1));  // the next ping is due
        QTRY_COMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 2);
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
        server->stop();
        await(heartbeat.sendPing());
        QCOMPARE(updates, 1);
        heartbeat.stop();
        QVERIFY(!heartbeat.isRunning());
        QVERIFY(server->start());
        const int pings = server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST"));
        clock.advance(std::chrono::minutes(5));  // stopped: no more pings
        QCOMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), pings);
    }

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
        heartbeat.setUpdateCallback([&](bool) { ++seen; });
        await(heartbeat.sendPing());
        QCOMPARE(server->requestCount(QStringLiteral("/api/heartbeat"), QStringLiteral("POST")), 1);
        QCOMPARE(seen, updates);
    }
};

QTEST_MAIN(TestReachabilityServer)
#include "tst_reachability_server.moc"
