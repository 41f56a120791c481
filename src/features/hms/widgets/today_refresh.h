#pragma once

// Today's appointments kept fresh for a screen that shows them: loaded once the screen is first shown,
// then at every tick while the screen exists (also while a page covers it), whether or not the last load
// has ended; the holder keeps the last reply.

#include <QObject>

#include <chrono>

class QWidget;

namespace kelvora {

class HmsNotifier;
class Timer;

class TodayRefresh : public QObject {
public:
    // Follows `screen` (its first show starts it) and goes with it.
    TodayRefresh(HmsNotifier& hms, std::chrono::milliseconds interval, QWidget* screen);

    // Loads again now (a refresh button, a page closed over the screen).
    void loadNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HmsNotifier& m_hms;
    Timer* m_timer = nullptr;
    bool m_started = false;
};

} // namespace kelvora
