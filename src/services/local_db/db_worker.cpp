/*
 * Runs posted jobs on a single thread from a queue that m_mutex guards together with the busy and
 * stop flags. post wakes the loop through m_cv, and the loop wakes drain through m_idle once the
 * queue is empty. The destructor lets the queue run out before it joins the thread.
 */
#include "services/local_db/db_worker.h"

namespace kelvora::localdb {

DbWorker& DbWorker::instance()
{
    static DbWorker worker;
    return worker;
}

DbWorker::DbWorker() : m_thread([this] { loop(); }) {}

DbWorker::~DbWorker()
{
    {
        // Set under the mutex, so the loop cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void DbWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    ++m_posted;
    m_cv.notify_one();
}

void DbWorker::drain()
{
    // Called from inside a job this would never return, as m_busy stays true until that job ends.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void DbWorker::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                m_idle.notify_all();
                return; // stopping, and everything posted has run
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        // Runs without the lock, so a job may post others. An exception leaving it would end the
        // process.
        job();
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            if (m_jobs.empty())
                m_idle.notify_all();
        }
    }
}

namespace detail {

void resumeOnUiThread(std::coroutine_handle<> h)
{
    // Without an application (the process is ending) the waiting coroutine is left suspended.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [h] { h.resume(); }, Qt::QueuedConnection);
}

} // namespace detail

} // namespace kelvora::localdb
