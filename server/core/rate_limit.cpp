/*
 * Keeps a queue of event times per key, oldest first, and answers from its length once the times
 * that have left the window are trimmed. Counting and asking both go through eventsOf, so even a
 * question adds an empty entry for an unknown key, which a later prune removes.
 */
#include "core/rate_limit.h"

#include <algorithm>
#include <chrono>

namespace kelvora::server {

RateLimiter::RateLimiter(int maxEvents, qint64 windowMs, Clock clock)
    : max_(maxEvents), window_(windowMs), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
}

std::deque<qint64>& RateLimiter::eventsOf(const QString& key)
{
    // Comes before the lookup because erasing from the hash could invalidate a reference into it.
    prune();
    std::deque<qint64>& events = events_[key];
    const qint64 now = clock_();
    while (!events.empty() && events.front() <= now - window_)
        events.pop_front();
    return events;
}

// Keys whose events have all left the window go, once a window at most: the table holds only the
// keys of the last two windows.
void RateLimiter::prune()
{
    const qint64 now = clock_();
    if (now - lastPrune_ < window_)
        return;
    lastPrune_ = now;
    for (auto it = events_.begin(); it != events_.end();) {
        if (it->empty() || it->back() <= now - window_)
            it = events_.erase(it);
        else
            ++it;
    }
}

bool RateLimiter::take(const QString& key)
{
    std::deque<qint64>& events = eventsOf(key);
    if (int(events.size()) >= max_)
        return false;
    events.push_back(clock_());
    return true;
}

void RateLimiter::count(const QString& key)
{
    std::deque<qint64>& events = eventsOf(key);
    events.push_back(clock_());
    // Keeping the newest max_ times bounds the queue, and each event counted past the limit
    // lengthens the wait.
    while (int(events.size()) > max_)
        events.pop_front();
}

bool RateLimiter::isFull(const QString& key)
{
    return int(eventsOf(key).size()) >= max_;
}

qint64 RateLimiter::waitMs(const QString& key)
{
    const std::deque<qint64>& events = eventsOf(key);
    if (int(events.size()) < max_)
        return 0;
    // With max_ 10, a window of 60,000, the oldest event at 5,000 and the clock at 20,000, the
    // wait is 45,000.
    return std::max<qint64>(1, events[events.size() - size_t(max_)] + window_ - clock_());
}

void RateLimiter::forget(const QString& key)
{
    events_.remove(key);
}

void RateLimiter::clear()
{
    events_.clear();
}

}  // namespace kelvora::server
