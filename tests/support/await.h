#pragma once

// Running a coroutine to its end from a test.
//
//     const auto saved = await(service.save(request));
//
// spins the event loop until the task has finished and gives what it returned. A task that throws fails
// the test with the exception's text, and one that has not finished within the time limit fails it
// saying so, instead of hanging until the test runner kills the whole program. A test that expects the
// throw looks at runToEnd's TaskEnd instead.

#include <QCoro/QCoroTask>
#include <QString>

class QEventLoop;

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvora::testing {

// Long enough for the slowest task under the sanitizers on a machine busy with other builds (reading a
// 12,000-medicine snapshot took over a minute there); a task that hangs still fails well before CTest's
// own limit of ten minutes.
inline constexpr std::chrono::milliseconds kAwaitLimit = std::chrono::seconds(180);

// How a task ended: its value, or the text of what it threw, or neither when it did not finish in time.
template <class T>
struct TaskEnd {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::optional<QString> error;

    bool finished() const { return value.has_value() || error.has_value(); }
};

namespace detail {

// The text of a thrown exception: what() of a std::exception (an ApiError's message included), or a
// note naming it as unknown.
QString exceptionText(const std::exception_ptr& thrown);
// Whether the driven task has ended, and the event loop waiting for it to end.
struct Waiting {
    bool done = false;
    QEventLoop* loop = nullptr;
    void finish(); // done, and the waiting loop (if any) stops
};

// Runs an event loop until the task has ended or the limit has run out; true when it ended.
bool spinUntil(Waiting& waiting, std::chrono::milliseconds limit);
// Records the failure on the running test (at the caller's line) and leaves the test function.
[[noreturn]] void failAwait(const QString& why, const std::source_location& where);

template <class T>
struct Running : Waiting {
    TaskEnd<T> end;
};

template <class T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<Running<T>> running)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            running->end.value.emplace();
        } else {
            running->end.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        running->end.error = exceptionText(std::current_exception());
    }
    running->finish();
}

} // namespace detail

// Runs the task to its end (or to the limit) and tells how it ended; never fails the test itself.
template <class T>
TaskEnd<T> runToEnd(QCoro::Task<T> task, std::chrono::milliseconds limit = kAwaitLimit)
{
    // Shared with the driving coroutine, which outlives this call when the task does not finish in time.
    auto running = std::make_shared<detail::Running<T>>();
    auto driving = detail::drive<T>(std::move(task), running);
    if (!running->done)
        detail::spinUntil(*running, limit);
    return running->done ? std::move(running->end) : TaskEnd<T>{};
}

// Runs the task to its end and gives its value; a throw or the time limit fails the test.
template <class T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = kAwaitLimit,
        const std::source_location& where = std::source_location::current())
{
    TaskEnd<T> end = runToEnd(std::move(task), limit);
    if (end.error)
        detail::failAwait(QStringLiteral("the awaited task threw: ") + *end.error, where);
    if (!end.finished())
        detail::failAwait(QStringLiteral("the awaited task did not finish within %1 ms").arg(limit.count()), where);
    if constexpr (!std::is_void_v<T>)
        return std::move(*end.value);
}

// The same for a task kept in a variable (it is used up).
template <class T>
T await(QCoro::Task<T>& task, std::chrono::milliseconds limit = kAwaitLimit,
        const std::source_location& where = std::source_location::current())
{
    return await(std::move(task), limit, where);
}

} // namespace kelvora::testing
