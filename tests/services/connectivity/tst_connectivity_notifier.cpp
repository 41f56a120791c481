// The reachability state holder on its own, with a probe the test controls.

#include "services/connectivity_service.h"

#include <QCoro/QCoroTimer>

#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using namespace std::chrono_literals;

namespace {

// A server the test can take away; each probe takes `latency` to answer.
struct FakeServer {
    bool up = true;
    int probes = 0;
    std::chrono::milliseconds latency{5};

    ConnectivityNotifier::Probe probe()
    {
        // The task starts at once, so the counter, the answer and the delay are all taken from the
        // server before the first suspension. After the wait only the local answer is used, so a
        // late probe touches neither this object nor the lambda.
        return [this]() -> QCoro::Task<bool> {
            ++probes;
            const bool answer = up;  // what the server would say when the request went out
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(latency);
            co_await timer;
            co_return answer;
        };
    }
};

// The first value is the period between probes, the second the time network changes get to settle.
// A period of 60000 ms keeps the periodic probe out of tests that count probes.
ConnectivityNotifier::Timings fast() { return {std::chrono::milliseconds(60000), std::chrono::milliseconds(40)}; }

} // namespace

class TestConnectivityNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probesAtOnceAndStaysQuietWhileReachable()
    {
        FakeServer server;
        int syncs = 0;
        ConnectivityNotifier notifier(server.probe(), [&] { ++syncs; }, fast());
        QSignalSpy changes(&notifier, &StateNotifierBase::changed);
        // Checked before the event loop has run: the constructor itself sends the first probe.
        QCOMPARE(server.probes, 1);
        QTest::qWait(30);
        QVERIFY(notifier.state().isOnline);
        // The state starts as online, so a good first answer changes nothing and must neither
        // notify nor start a sync.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(syncs, 0);
    }

    void outageAndReturnStartOneSync()
    {
        FakeServer server;
        server.up = false;
        int syncs = 0;
        ConnectivityNotifier notifier(server.probe(), [&] { ++syncs; }, fast());
        QTRY_VERIFY(!notifier.state().isOnline);

        // Repeated failures notify nobody.
        QSignalSpy changes(&notifier, &StateNotifierBase::changed);
        notifier.recheckNow();
        QTest::qWait(30);
        QCOMPARE(changes.count(), 0);

        server.up = true;
        notifier.recheckNow();
        QTRY_VERIFY(notifier.state().isOnline);
        // Only the step from offline to online starts a sync; the second good answer below finds
        // the state already online and leaves the count at 1.
        QCOMPARE(syncs, 1);
        notifier.recheckNow();
        QTest::qWait(30);
        QCOMPARE(syncs, 1);
        // The spy was attached after the outage, so the single change is the return.
        QCOMPARE(changes.count(), 1);
    }

    void periodicProbeNoticesTheOutage()
    {
        FakeServer server;
        ConnectivityNotifier notifier(server.probe(), {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(40)});
        QTest::qWait(20);
        server.up = false;
        QTRY_VERIFY(!notifier.state().isOnline);
        // One probe comes from the constructor, at least one more from the 50 ms period.
        QVERIFY(server.probes >= 2);
    }

    void aBurstOfNetworkChangesLeadsToOneDecision()
    {
        FakeServer server;
        ConnectivityNotifier notifier(server.probe(), {}, fast());
        // Lets the first 5 ms probe finish, so that it is already in the count taken next.
        QTest::qWait(20);
        const int before = server.probes;
        notifier.onConnectivityChanged(true);
        QTest::qWait(10);
        notifier.onConnectivityChanged(false);
        QTest::qWait(10);
        notifier.onConnectivityChanged(true);
        QTRY_COMPARE(server.probes, before + 1);
        // Twice the 40 ms settling time, long enough for a wrongly repeated decision to show up as
        // another probe.
        QTest::qWait(80);
        QCOMPARE(server.probes, before + 1);
    }

    void losingEveryConnectionGoesOfflineWithoutAProbe()
    {
        FakeServer server;
        ConnectivityNotifier notifier(server.probe(), {}, fast());
        QTest::qWait(20);
        const int before = server.probes;
        notifier.onConnectivityChanged(false);
        QVERIFY(notifier.state().isOnline);  // not before the changes have settled
        QTRY_VERIFY(!notifier.state().isOnline);
        QCOMPARE(server.probes, before);
    }

    void aDisposedNotifierIgnoresProbesInFlight()
    {
        FakeServer server;
        server.up = false;
        server.latency = 40ms;
        int syncs = 0;
        ConnectivityNotifier notifier(server.probe(), [&] { ++syncs; }, fast());
        notifier.dispose();
        // The failed answer is due after 40 ms; waiting 80 ms shows that it arrives without
        // turning the state offline.
        QTest::qWait(80);
        QVERIFY(notifier.state().isOnline);
        notifier.onConnectivityChanged(false);
        QTest::qWait(80);
        QVERIFY(notifier.state().isOnline);
        QCOMPARE(server.probes, 1);
    }

    void destroyedWhileAProbeRunsIsSafe()
    {
        FakeServer server;
        server.latency = 30ms;
        {
            ConnectivityNotifier notifier(server.probe(), {}, fast());
        }
        // Runs past the 30 ms at which the probe's timer fires, with the notifier already
        // destroyed.
        QTest::qWait(60);
        QCOMPARE(server.probes, 1);
    }
};

QTEST_GUILESS_MAIN(TestConnectivityNotifier)
#include "tst_connectivity_notifier.moc"
