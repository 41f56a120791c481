/*
 * Stores a starting value, a direction and a start time for each moving key and computes positions
 * from the clock on demand. The frame timer therefore moves nothing itself: step removes finished
 * moves and signals a repaint. moveTo starts the frames, and they stop once no move is left.
 */
#include "core/clock_transitions.h"

#include "core/clock.h"

#include <algorithm>

namespace kelvora {

// The duration is at least 1 ms because position divides by it.
ClockTransitions::ClockTransitions(std::chrono::milliseconds duration, QObject* parent)
    : QObject(parent), m_duration(std::max(duration, std::chrono::milliseconds(1))), m_frames(new Timer(this))
{
    m_frames->setInterval(frame);
    connect(m_frames, &Timer::timeout, this, &ClockTransitions::step);
}

double ClockTransitions::position(const Move& move) const
{
    const double t = std::clamp(double((Clock::elapsed() - move.start).count()) / double(m_duration.count()), 0.0, 1.0);
    const double to = move.on ? 1.0 : 0.0;
    // With a duration of 200 ms, a move from 0 towards 1 stands at 0.25 after 50 ms. Turned back
    // there, it takes a full 200 ms again and stands at 0.125 halfway.
    return move.from + (to - move.from) * t;
}

void ClockTransitions::moveTo(const QString& key, bool on)
{
    const auto found = m_moves.constFind(key);
    const double from = found != m_moves.constEnd() ? position(*found) : (on ? 0.0 : 1.0);
    m_moves.insert(key, Move{from, on, Clock::elapsed()});
    if (!m_frames->isActive())
        m_frames->start();
}

double ClockTransitions::value(const QString& key, bool settledOn) const
{
    const auto found = m_moves.constFind(key);
    if (found == m_moves.constEnd())
        return settledOn ? 1.0 : 0.0;
    return position(*found);
}

void ClockTransitions::finishAll()
{
    m_moves.clear();
    m_frames->stop();
}

void ClockTransitions::step()
{
    const std::chrono::milliseconds now = Clock::elapsed();
    for (auto it = m_moves.begin(); it != m_moves.end();) {
        if (now - it->start >= m_duration)
            it = m_moves.erase(it);
        else
            ++it;
    }
    if (m_moves.isEmpty())
        m_frames->stop();
    // Emitted after the removal, so the last repaint finds arrived keys at their settled end.
    Q_EMIT stepped();
}

} // namespace kelvora
