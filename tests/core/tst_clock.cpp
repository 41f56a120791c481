// The clock the client reads and the test's stand-in for it: timers fire when the test moves time.

#include "core/clock.h"
#include "support/mock_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using kelvora::testing::MockClock;
using namespace std::chrono_literals;

namespace {
// The flag is written after the sleep, so the bool behind done must outlive the coroutine.
QCoro::Task<void> sleepThenSet(std::chrono::milliseconds delay, bool* done)
{
    co_await Clock::sleep(delay);
    *done = true;
}
} // namespace

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFollowTheInstalledClockAndComeBackAfterIt()
    {
        // Thirty seconds before midnight, so advancing 45 seconds lands at 00:00:15 on 1 April and
        // changes the date.
        const QDateTime start(QDate(2026, 3, 31), QTime(23, 59, 30));
        {
            MockClock clock(start);
            QCOMPARE(Clock::now(), start);
            QCOMPARE(Clock::today(), QDate(2026, 3, 31));
            const auto elapsed = Clock::elapsed();
            clock.advance(45s);
            QCOMPARE(Clock::today(), QDate(2026, 4, 1));
            QCOMPARE(Clock::elapsed() - elapsed, 45s);
            QCOMPARE(Clock::msecsSinceEpoch(), start.addSecs(45).toMSecsSinceEpoch());
            // Setting the wall clock moves neither the monotonic time nor any timer.
            clock.setNow(start.addDays(-10));
            QCOMPARE(Clock::elapsed() - elapsed, 45s);
            QCOMPARE(Clock::nowUtc(), start.addDays(-10).toUTC());
        }
        // With the mock gone, Clock reads the machine again; a minute of slack covers a slow run.
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 60);
    }

    // Due times from the start are 1500, 3000 and 4500 ms for the tick and 2000 ms for settle. The
    // first two advances add up to exactly 4500, and each callback reads the time at which it was
    // due, not the end of the advance.
    void timersFireInOrderOnlyWhenTimePasses()
    {
        MockClock clock;
        QStringList fired;
        Timer settle;
        settle.setSingleShot(true);
        settle.setInterval(2s);
        Timer periodic;
        periodic.setInterval(1500ms);
        connect(&settle, &Timer::timeout, this, [&] { fired << QStringLiteral("settle@%1").arg(Clock::elapsed().count()); });
        connect(&periodic, &Timer::timeout, this, [&] { fired << QStringLiteral("tick@%1").arg(Clock::elapsed().count()); });
        const auto t0 = Clock::elapsed().count();
        settle.start();
        periodic.start();
        QVERIFY(settle.isActive());
        clock.advance(1499ms);
        QVERIFY(fired.isEmpty());
        clock.advance(3001ms);
        QCOMPARE(fired, (QStringList{QStringLiteral("tick@%1").arg(t0 + 1500), QStringLiteral("settle@%1").arg(t0 + 2000),
                                     QStringLiteral("tick@%1").arg(t0 + 3000), QStringLiteral("tick@%1").arg(t0 + 4500)}));
        QVERIFY(!settle.isActive());
        QVERIFY(periodic.isActive());
        periodic.stop();
        clock.advance(10s);
        QCOMPARE(fired.size(), 4);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void restartingPushesTheDeadlineBack()
    {
        // The debounce pattern: each restart forgets the earlier countdown.
        MockClock clock;
        Timer debounce;
        debounce.setSingleShot(true);
        QSignalSpy spy(&debounce, &Timer::timeout);
        debounce.start(300ms);
        clock.advance(200ms);
        debounce.start(300ms);
        clock.advance(200ms);
        QCOMPARE(spy.count(), 0);
        // Restarted at 200 ms, the timer is due at 500; the clock stands at 400, so 100 ms remain.
        QCOMPARE(clock.untilNextTimer(), 100ms);
        clock.advance(100ms);
        QCOMPARE(spy.count(), 1);
    }

    void singleShotAndSleepRunOffTheClock()
    {
        MockClock clock;
        int calls = 0;
        bool slept = false;
        Clock::singleShot(500ms, this, [&] { ++calls; });
        auto* gone = new QObject;
        // The context object dies before the timer is due, so this callback must not run; if it
        // did, calls would be 101.
        Clock::singleShot(500ms, gone, [&] { calls += 100; });
        delete gone;
        // The returned task is dropped, yet the coroutine stays suspended until the clock reaches
        // one second and then sets slept.
        sleepThenSet(1s, &slept);
        clock.advance(999ms);
        QCOMPARE(calls, 1);
        QVERIFY(!slept);
        clock.advance(1ms);
        QVERIFY(slept);
    }

    // The mock ends while the timer is running; the timer must become inactive rather than wait on
    // a clock that is gone.
    void aTimerOutlivingTheTestClockStops()
    {
        Timer timer;
        {
            MockClock clock;
            timer.start(1s);
            QVERIFY(timer.isActive());
        }
        QVERIFY(!timer.isActive());
        // Started again without a test clock, it runs on the machine's time.
        QSignalSpy spy(&timer, &Timer::timeout);
        // Timers repeat by default, and this one should fire once on real time.
        timer.setSingleShot(true);
        timer.start(1ms);
        QVERIFY(spy.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
