/*
 * Answers time reads from the installed clock, or from the machine's when none is installed, and
 * runs timers on that same clock. Timer::start offers the timer to the current clock and falls
 * back to its own QTimer when the clock declines. The timer remembers the clock that accepted it,
 * so a later stop reaches that clock even if another has been installed since.
 */
#include "core/clock.h"

#include <QCoro/QCoroSignal>

#include <QElapsedTimer>
#include <QFileInfo>

#include <ctime>

namespace kelvora {

namespace {

Clock* g_installed = nullptr;

} // namespace

Clock::~Clock() = default;

QDateTime Clock::nowUtcImpl() const { return QDateTime::currentDateTimeUtc(); }

std::chrono::milliseconds Clock::elapsedImpl() const
{
    // The count begins at the first call, so only the difference between two readings means
    // anything.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return std::chrono::milliseconds(started.elapsed());
}

Clock& Clock::current()
{
    if (g_installed)
        return *g_installed;
    static Clock machine;
    return machine;
}

Clock* Clock::install(Clock* clock)
{
    return std::exchange(g_installed, clock);
}

void Clock::readTimeZoneOnce()
{
#if defined(Q_OS_LINUX)
    static const char* const systemZoneFile = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(systemZoneFile)))
        return;
    // The leading colon marks the rest as the name of a zone file, and tzset makes the C library
    // take up the new value.
    qputenv("TZ", QByteArray(":") + systemZoneFile);
    tzset();
#endif
}

QDateTime Clock::now() { return current().nowUtcImpl().toLocalTime(); }
QDateTime Clock::nowUtc() { return current().nowUtcImpl(); }
QDate Clock::today() { return now().date(); }
qint64 Clock::msecsSinceEpoch() { return current().nowUtcImpl().toMSecsSinceEpoch(); }
std::chrono::milliseconds Clock::elapsed() { return current().elapsedImpl(); }

void Clock::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> f)
{
    auto* timer = new Timer(context);
    timer->setSingleShot(true);
    // The timer is a child of the context, so it goes with the context and f is then not called.
    // deleteLater only queues the deletion, which keeps the timer and the f held by this
    // connection alive while f runs.
    QObject::connect(timer, &Timer::timeout, timer, [timer, f = std::move(f)] {
        timer->deleteLater();
        f();
    });
    timer->start(delay);
}

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds delay)
{
    Timer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await qCoro(&timer, &Timer::timeout);
}

void Clock::fire(Timer& timer)
{
    // Stopping comes before the signal so that a slot may start the timer again without that start
    // being undone.
    if (timer.m_singleShot)
        timer.stop();
    Q_EMIT timer.timeout();
}

void Clock::drop(Timer& timer)
{
    // Cleared without calling unschedule, so a later stop or the destructor does not reach back to
    // a clock that is going away.
    timer.m_scheduledOn = nullptr;
}

Timer::Timer(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

Timer::~Timer() { stop(); }

void Timer::start()
{
    // Leaves the old clock first; otherwise a restart under another clock could be fired by both.
    stop();
    Clock& clock = Clock::current();
    if (clock.schedule(*this)) {
        m_scheduledOn = &clock;
        return;
    }
    m_timer.setSingleShot(m_singleShot);
    m_timer.start(m_interval);
}

void Timer::start(std::chrono::milliseconds interval)
{
    m_interval = interval;
    start();
}

void Timer::stop()
{
    m_timer.stop();
    if (Clock* clock = std::exchange(m_scheduledOn, nullptr))
        clock->unschedule(*this);
}

bool Timer::isActive() const { return m_scheduledOn || m_timer.isActive(); }

} // namespace kelvora
