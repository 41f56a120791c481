#pragma once

// A stand-in service's answer held back until the test opens the gate: the coroutines waiting on it
// resume when it opens.

#include <coroutine>
#include <utility>
#include <vector>

namespace kelvora::testing {

// Holds an answer until it is opened: the waiting coroutines resume when it opens.
class Gate {
public:
    void open()
    {
        m_open = true;
        const auto waiting = std::exchange(m_waiting, {});
        for (std::coroutine_handle<> handle : waiting)
            handle.resume();
    }
    auto pass()
    {
        struct Awaiter {
            Gate* gate;
            bool await_ready() const noexcept { return gate->m_open; }
            void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace kelvora::testing
