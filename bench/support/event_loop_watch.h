#pragma once

// The longest the event loop was held while a watch lives: a ticker every `intervalMs` notes how much
// later than due each tick came (the window's longest freeze). `onTick`, when given, runs at every tick
// too (a benchmark sampling its memory as it goes).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace kelvora::bench {

class EventLoopWatch {
public:
    explicit EventLoopWatch(int intervalMs = 5, std::function<void()> onTick = {})
        : m_intervalMs(intervalMs)
    {
        m_sinceTick.start();
        m_ticker.setInterval(intervalMs);
        QObject::connect(&m_ticker, &QTimer::timeout, [this, onTick = std::move(onTick)] {
            m_longestMs = std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6 - m_intervalMs);
            m_sinceTick.restart();
            if (onTick)
                onTick();
        });
        m_ticker.start();
    }

    void stop() { m_ticker.stop(); }
    double longestMs() const { return m_longestMs; }

private:
    int m_intervalMs;
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

} // namespace kelvora::bench
