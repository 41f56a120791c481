#pragma once

// The one thread that does the local database work of the whole process. Jobs run one at a time in the
// order they were posted, so openings, bulk writes and reads of every tenant file are serialised without
// locks; the UI thread awaits them and is never held while SQLite works.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace kelvora::localdb {

class DbWorker {
public:
    static DbWorker& instance();

    DbWorker();
    ~DbWorker();
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    void post(std::function<void()> job);

    // Waits (blocking the caller) until every job posted so far has run. For tests and shutdown.
    void drain();
    // How many jobs have been posted so far: a test tells by it whether a chain of jobs is still going.
    quint64 postedCount() const { return m_posted.load(); }

    template <class T>
    class Awaiter;

    // co_await DbWorker::instance().run([=] { ...; return value; }) runs the job on the worker and
    // resumes the awaiting coroutine on the UI thread with its value (or its exception).
    template <class F>
    auto run(F job) -> Awaiter<std::invoke_result_t<F>>
    {
        return Awaiter<std::invoke_result_t<F>>(*this, std::function<std::invoke_result_t<F>()>(std::move(job)));
    }

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stop = false;
    std::atomic<quint64> m_posted{0};
    std::thread m_thread;
};

// A line of jobs of which only the newest matters, such as the searches of one field: each job takes a
// ticket as it is posted, and a job whose ticket is no longer the newest when the worker reaches it is
// dropped without running.
class LatestOnly {
public:
    quint64 take() { return ++m_latest; }
    bool isNewest(quint64 ticket) const { return m_latest.load() == ticket; }
    // Drops every job posted so far.
    void supersede() { ++m_latest; }

private:
    std::atomic<quint64> m_latest{0};
};

namespace detail {
// Resumes h on the application's thread.
void resumeOnUiThread(std::coroutine_handle<> h);
} // namespace detail

template <class T>
class DbWorker::Awaiter {
public:
    Awaiter(DbWorker& worker, std::function<T()> job) : m_worker(worker), m_job(std::move(job)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> h)
    {
        m_worker.post([this, h] {
            try {
                if constexpr (std::is_void_v<T>)
                    m_job();
                else
                    m_value.emplace(m_job());
            } catch (...) {
                m_error = std::current_exception();
            }
            detail::resumeOnUiThread(h);
        });
    }

    T await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_value);
    }

private:
    using Stored = std::conditional_t<std::is_void_v<T>, char, T>;
    DbWorker& m_worker;
    std::function<T()> m_job;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
};

} // namespace kelvora::localdb
