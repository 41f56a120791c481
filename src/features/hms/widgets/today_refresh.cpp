/*
 * Asks the notifier for today's appointments when the watched screen is first shown, and again on
 * each timer tick; the event filter starts the timer just once.
 */
#include "features/hms/widgets/today_refresh.h"

#include "core/clock.h"
#include "features/hms/providers/hms_provider.h"

#include <QEvent>
#include <QWidget>

namespace kelvora {

TodayRefresh::TodayRefresh(HmsNotifier& hms, std::chrono::milliseconds interval, QWidget* screen) : QObject(screen), m_hms(hms)
{
    m_timer = new Timer(this);
    m_timer->setInterval(interval);
    connect(m_timer, &Timer::timeout, this, [this] { loadNow(); });
    screen->installEventFilter(this);
}

void TodayRefresh::loadNow()
{
    m_hms.loadTodayAppointments();
}

bool TodayRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !m_started && watched == parent()) {
        m_started = true;
        loadNow();
        m_timer->start();
    }
    // The base filter lets the event through, so the screen still gets its own show event.
    return QObject::eventFilter(watched, event);
}

} // namespace kelvora
