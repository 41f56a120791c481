#pragma once

// The test's clock. Constructing one installs it for its scope: Clock::now(), today(), elapsed() read
// its time, and every kelvora::Timer started while it lives (debounces, polling, periodic probes,
// Clock::sleep) fires only when the test moves time past it with advance(). No test sleeps for a timer.
//
//     MockClock clock(QDateTime(QDate(2026, 3, 31), QTime(23, 59)));
//     notifier.onConnectivityChanged(false);
//     clock.advance(2s);          // the settle timer fires here, and the events it posts are handled
//
// Time only moves forward. advance() handles the event loop's pending events before and after each timer
// it fires, so a coroutine resumed by a timer runs on to its next wait.

#include "core/clock.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace kelvora::testing {

class MockClock final : public Clock {
public:
    // Starts at `localNow` (a fixed, ordinary weekday morning by default).
    explicit MockClock(const QDateTime& localNow = defaultStart());
    ~MockClock() override;

    // Moves wall and monotonic time on by `step`, firing every timer that falls due on the way, in order.
    void advance(std::chrono::milliseconds step);
    void advanceDays(int days) { advance(std::chrono::hours(24) * days); }
    // Sets the wall clock alone (the user changing the machine's date): no timer fires, elapsed() stays.
    void setNow(const QDateTime& localNow);

    // Timers waiting on this clock, and the time to the next one (-1 ms when none).
    int pendingTimers() const { return int(m_timers.size()); }
    std::chrono::milliseconds untilNextTimer() const;

    static QDateTime defaultStart();

protected:
    QDateTime nowUtcImpl() const override { return m_wallUtc; }
    std::chrono::milliseconds elapsedImpl() const override { return m_elapsed; }
    bool schedule(Timer& timer) override;
    void unschedule(Timer& timer) override;

private:
    struct Entry {
        Timer* timer;
        std::chrono::milliseconds due;
        std::uint64_t order;  // timers due together fire in the order they were started
    };
    void moveTo(std::chrono::milliseconds elapsed);

    Clock* m_replaced = nullptr;
    QDateTime m_wallUtc;
    std::chrono::milliseconds m_elapsed{1000000};
    std::vector<Entry> m_timers;
    std::uint64_t m_nextOrder = 0;
};

} // namespace kelvora::testing
