// The reachability state holder on its own, with a probe the test controls.

#include "services/connectivity_service.h"
#include "support/mock_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using kelvora::testing::MockClock;
using namespace std::chrono_literals;

namespace {

// A server the test can take away; each probe takes `latency` of the test's clock to answer.
struct FakeServer {
    bool up = true;
    int probes = 0;
    std::chrono::milliseconds latency{5};

    // The closure keeps a raw pointer to this server, so the server must outlive the notifier that
    // calls it; the tests declare it before the notifier for that reason.
    ConnectivityNotifier::Probe probe()
    {
        return [this]() -> QCoro::Task<bool> {
            // A QCoro task runs as soon as it is called, up to its first suspension, so this
            // counts requests sent and not answers received.
            ++probes;
            const bool answer = up;  // what the server would say when the request went out
            // After this suspension the body reads only its own local answer, neither the server
            // nor the closure, so it can still finish once the notifier that owned the closure is
            // gone.
            co_await Clock::sleep(latency);
            co_return answer;
        };
    }
};

// The first value is the period between probes, the second the settle time after a network change.
// With a period of 60 s, no periodic probe falls into a test that advances by less than a minute.
ConnectivityNotifier::Timings fast() { return {std::chrono::milliseconds(60000), std::chrono::milliseconds(40)}; }

} // namespace

class TestConnectivityNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void probesAtOnceAndStaysQuietWhileReachable()
    {
        MockClock clock;
        FakeServer server;
        int syncs = 0;
        ConnectivityNotifier notifier(server.probe(), [&] { ++syncs; }, fast());
        QSignalSpy changes(&notifier, &StateNotifierBase::changed);
        // No time has passed yet, so the first probe must have gone out from the constructor
        // itself.
        QCOMPARE(server.probes, 1);
        clock.advance(5ms);  // the answer
        QVERIFY(notifier.state().isOnline);
        // The state starts as online, so a first answer of "reachable" is no transition: no signal
        // and no sync.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(syncs, 0);
        // Together with the 5 ms above this makes 59.005 s, just short of the 60 s period.
        clock.advance(59s);
        QCOMPARE(server.probes, 1);
    }

    void outageAndReturnStartOneSync()
    {
        MockClock clock;
        FakeServer server;
        server.up = false;
        int syncs = 0;
        ConnectivityNotifier notifier(server.probe(), [&] { ++syncs; }, fast());
        QVERIFY(notifier.state().isOnline);  // until the probe has answered
        clock.advance(5ms);
        QVERIFY(!notifier.state().isOnline);

        // Repeated failures notify nobody.
        QSignalSpy changes(&notifier, &StateNotifierBase::changed);
        notifier.recheckNow();
        clock.advance(5ms);
        QCOMPARE(server.probes, 2);
        QCOMPARE(changes.count(), 0);

        server.up = true;
        // The third probe turns offline into online, and that transition runs the sync callback.
        notifier.recheckNow();
        clock.advance(5ms);
        QVERIFY(notifier.state().isOnline);
        QCOMPARE(syncs, 1);
        notifier.recheckNow();
        clock.advance(5ms);
        // One probe from the constructor and three rechecks. The spy was attached after the first
        // outage, so it sees only the return.
        QCOMPARE(server.probes, 4);
        QCOMPARE(syncs, 1);
        QCOMPARE(changes.count(), 1);
    }

    void periodicProbeNoticesTheOutage()
    {
        MockClock clock;
        FakeServer server;
        ConnectivityNotifier notifier(server.probe(), {}, {std::chrono::milliseconds(50), std::chrono::milliseconds(40)});
        clock.advance(20ms);
        server.up = false;
        // 20 + 29 = 49 ms since the constructor. The next probe is due at 50 ms, so the period
        // runs from the start of the first probe and not from its answer at 5 ms.
        clock.advance(29ms);
        QCOMPARE(server.probes, 1);
        clock.advance(1ms);  // the period is over: the second probe goes out
        QCOMPARE(server.probes, 2);
        QVERIFY(notifier.state().isOnline);
        clock.advance(5ms);
        QVERIFY(!notifier.state().isOnline);
    }

    void aBurstOfNetworkChangesLeadsToOneDecision()
    {
        MockClock clock;
        FakeServer server;
        ConnectivityNotifier notifier(server.probe(), {}, fast());
        clock.advance(20ms);
        const int before = server.probes;
        notifier.onConnectivityChanged(true);
        clock.advance(10ms);
        notifier.onConnectivityChanged(false);
        clock.advance(10ms);
        notifier.onConnectivityChanged(true);
        // The changes came at 20, 30 and 40 ms, so the last one settles at 80 ms; this step stops
        // at 79 ms.
        clock.advance(39ms);  // the settle time counts from the last change
        QCOMPARE(server.probes, before);
        clock.advance(1ms);
        QCOMPARE(server.probes, before + 1);
        // Gives a leftover timer of the earlier changes time to show itself, while staying below
        // the 60 s period.
        clock.advance(10s);
        QCOMPARE(server.probes, before + 1);
    }

    void losingEveryConnectionGoesOfflineWithoutAProbe()
    {
        MockClock clock;
        FakeServer server;
        ConnectivityNotifier notifier(server.probe(), {}, fast());
        clock.advance(20ms);
        const int before = server.probes;
        notifier.onConnectivityChanged(false);
        clock.advance(39ms);
        QVERIFY(notifier.state().isOnline);  // not before the changes have settled
        clock.advance(1ms);
        QVERIFY(!notifier.state().isOnline);
        // The server was up all along, so the offline state came from the network change alone.
        QCOMPARE(server.probes, before);
    }

    void aDisposedNotifierIgnoresProbesInFlight()
    {
        MockClock clock;
        FakeServer server;
        server.up = false;
        server.latency = 40ms;
        int syncs = 0;
        ConnectivityNotifier notifier(server.probe(), [&] { ++syncs; }, fast());
        notifier.dispose();
        clock.advance(80ms);  // the probe answers "unreachable" to a disposed holder
        QVERIFY(notifier.state().isOnline);
        notifier.onConnectivityChanged(false);
        // Long enough for both the 40 ms settle time and the 60 s period to have fired, had
        // disposal left them running.
        clock.advance(2min);
        QVERIFY(notifier.state().isOnline);
        QCOMPARE(server.probes, 1);
    }

    void destroyedWhileAProbeRunsIsSafe()
    {
        MockClock clock;
        FakeServer server;
        server.latency = 30ms;
        {
            ConnectivityNotifier notifier(server.probe(), {}, fast());
        }
        // The notifier died with its 30 ms probe still asleep. This resumes the probe without its
        // owner and also passes the times of two periodic probes.
        clock.advance(2min);
        QCOMPARE(server.probes, 1);
    }
};

QTEST_GUILESS_MAIN(TestConnectivityNotifier)
#include "tst_connectivity_notifier.moc"
