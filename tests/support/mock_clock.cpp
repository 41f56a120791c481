/*
 * Keeps the wall clock and the elapsed time apart: moveTo() moves both, setNow() the wall clock
 * alone. Timers wait in m_timers with a due point in elapsed time, so a changed date does not
 * disturb them. advance() steps from one due point to the next and fires the timer there.
 */
#include "support/mock_clock.h"

#include <QCoreApplication>

#include <algorithm>

namespace kelvora::testing {

namespace {

void handlePendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

QDateTime MockClock::defaultStart() { return QDateTime(QDate(2026, 3, 18), QTime(10, 30)); }

MockClock::MockClock(const QDateTime& localNow) : m_wallUtc(localNow.toUTC())
{
    m_replaced = Clock::install(this);
    // Two at once would leave the first one's timers and time unreachable.
    if (dynamic_cast<MockClock*>(m_replaced))
        qFatal("MockClock: another test clock is still installed; end it before making a new one");
}

MockClock::~MockClock()
{
    for (const Entry& entry : m_timers)
        Clock::drop(*entry.timer);
    m_timers.clear();
    Clock::install(m_replaced);
}

void MockClock::setNow(const QDateTime& localNow) { m_wallUtc = localNow.toUTC(); }

std::chrono::milliseconds MockClock::untilNextTimer() const
{
    if (m_timers.empty())
        return std::chrono::milliseconds(-1);
    const auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                       [](const Entry& a, const Entry& b) { return a.due < b.due; });
    return std::max(next->due - m_elapsed, std::chrono::milliseconds(0));
}

bool MockClock::schedule(Timer& timer)
{
    // With elapsed at 1000000 ms, a 300 ms timer is due at 1000300; a negative interval counts as
    // 0.
    m_timers.push_back({&timer, m_elapsed + std::max(timer.interval(), std::chrono::milliseconds(0)), m_nextOrder++});
    return true;
}

void MockClock::unschedule(Timer& timer)
{
    std::erase_if(m_timers, [&](const Entry& entry) { return entry.timer == &timer; });
}

void MockClock::moveTo(std::chrono::milliseconds elapsed)
{
    // Adding the difference keeps a date set by setNow(); it needs the old m_elapsed, so this line
    // comes first.
    m_wallUtc = m_wallUtc.addMSecs((elapsed - m_elapsed).count());
    m_elapsed = elapsed;
}

void MockClock::advance(std::chrono::milliseconds step)
{
    const std::chrono::milliseconds target = m_elapsed + std::max(step, std::chrono::milliseconds(0));
    handlePendingEvents();
    // With a 300 ms repeating timer just started, a step of 1000 fires it at 300, 600 and 900 and
    // leaves the next at 1200. The earliest entry is looked up anew each time, so a timer started
    // by a fired one also fires if it is due by target.
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_timers.end() || next->due > target)
            break;
        // Copied out because firing may start or stop timers, which changes m_timers and can leave
        // next invalid.
        Timer* timer = next->timer;
        moveTo(next->due);
        if (!timer->isSingleShot()) {
            // A repeating timer goes on from its due time (at least a millisecond on, so it cannot spin).
            next->due += std::max(timer->interval(), std::chrono::milliseconds(1));
            next->order = m_nextOrder++;
        }
        Clock::fire(*timer);
        handlePendingEvents();
    }
    moveTo(target);
    handlePendingEvents();
}

} // namespace kelvora::testing
