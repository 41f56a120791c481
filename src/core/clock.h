#pragma once

// The one source of time in the client: the wall clock ("now", "today"), a monotonic elapsed time, and
// timers. The machine's clocks and QTimer stand behind it in the application. A test installs its stand-in
// (tests/support/mock_clock.h) and moves time by hand: every read below follows it, and every Timer
// started while it is installed fires when the test's time passes its due time, never on its own.
//
// Use Clock::now()/today() for dates that are shown, stored or compared with "now"; Clock::elapsed() to
// measure a duration; Timer (or Clock::singleShot / Clock::sleep) for debounces, polling, periodic work and
// delays. A zero-delay hand-off to the next turn of the event loop stays QTimer::singleShot(0, ...), and a
// time-out on real I/O (a network reply, a process) stays on the machine's time.

#include <QCoro/QCoroTask>

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kelvora {

class Timer;

class Clock {
public:
    // The wall clock.
    static QDateTime now();  // local time
    static QDateTime nowUtc();
    static QDate today();  // the local date
    static qint64 msecsSinceEpoch();

    // Reads the machine's time zone once for the whole run. Called first thing in main, before any local
    // time is read. Without it the C library looks at the zone file on disk at every conversion to or from
    // local time (a file-system call each), which made reading a reply of thousands of dated records cost
    // more than decoding its JSON. The zone is the same one: TZ names the system's own file, which the C
    // library and Qt both read as the system zone. A TZ already set is left as it is. A change of the
    // machine's zone is seen at the next start.
    static void readTimeZoneOnce();

    // Monotonic time since an arbitrary start; setting the wall clock does not move it.
    static std::chrono::milliseconds elapsed();

    // Calls `f` once after `delay`, unless `context` is gone by then.
    static void singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> f);
    // Completes after `delay`.
    static QCoro::Task<void> sleep(std::chrono::milliseconds delay);

    virtual ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

protected:
    Clock() = default;

    virtual QDateTime nowUtcImpl() const;
    virtual std::chrono::milliseconds elapsedImpl() const;

    // A clock that runs timers itself takes a started timer here and returns true; the machine's clock
    // returns false and the timer runs on a QTimer.
    virtual bool schedule(Timer&) { return false; }
    virtual void unschedule(Timer&) {}

    // Makes `clock` the one every read and every timer started from now on uses (not owned);
    // nullptr puts the machine's clock back. Returns the one it replaces (nullptr for the machine's).
    static Clock* install(Clock* clock);
    // Lets a clock that runs timers fire one: a single-shot timer stops first, then `timeout` is emitted.
    static void fire(Timer& timer);
    // Forgets a timer the clock still runs (when the clock itself goes away); the timer stops.
    static void drop(Timer& timer);

private:
    static Clock& current();
    friend class Timer;
};

// QTimer's interface over the current clock.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    std::chrono::milliseconds interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

    // (Re)starts the countdown from now.
    void start();
    void start(std::chrono::milliseconds interval);
    void stop();
    bool isActive() const;

Q_SIGNALS:
    void timeout();

private:
    friend class Clock;
    QTimer m_timer;  // when the machine's clock runs it
    Clock* m_scheduledOn = nullptr;  // when a test's clock runs it
    std::chrono::milliseconds m_interval{0};
    bool m_singleShot = false;
};

} // namespace kelvora
