#include "core/background_jobs.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace kelvora {

QThreadPool& backgroundPool()
{
    static QThreadPool pool;
    static const bool ready = [] {
        // Blocking printer calls may wait a while: two jobs at least, whatever the machine.
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        // As for Qt's own pool, the application object waits for the jobs as it closes.
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    Q_UNUSED(ready);
    return pool;
}

void limitPaintThreads()
{
    QThreadPool* paint = QThreadPool::globalInstance();
    paint->setMaxThreadCount(std::min(paint->maxThreadCount(), 4));
}

} // namespace kelvora
