#pragma once

// Values that move between 0 ("off") and 1 ("on") over a fixed time, one per key, on the injected clock:
// a delegate that paints many rows keeps one for each row whose look is changing and asks where it stands
// when it paints. A key that is not moving stands at its settled end. `stepped` is emitted on every frame
// while any key moves (and once when the last one arrives), for the view to repaint; the frames stop when
// nothing moves. Tests step them with MockClock::advance.

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>

namespace kelvora {

class Timer;

class ClockTransitions : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds frame{16};

    explicit ClockTransitions(std::chrono::milliseconds duration, QObject* parent = nullptr);

    // Sends `key` towards `on` from wherever it stands now (a move half done turns back from its middle).
    void moveTo(const QString& key, bool on);
    // Where `key` stands, 0..1; `settledOn` is where a key that is not moving stands.
    double value(const QString& key, bool settledOn) const;
    bool isMoving() const { return !m_moves.isEmpty(); }
    // Every key lands where it was going, at once (a new list replaces the rows).
    void finishAll();

Q_SIGNALS:
    void stepped();

private:
    struct Move {
        double from = 0;
        bool on = false;
        std::chrono::milliseconds start{0};
    };
    double position(const Move& move) const;
    void step();

    std::chrono::milliseconds m_duration;
    QHash<QString, Move> m_moves;
    Timer* m_frames;
};

} // namespace kelvora
