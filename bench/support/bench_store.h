#pragma once

// A tenant store for the search benchmarks, and a way to wait for the store's coroutines from a plain
// benchmark loop.

#include "services/database_service.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <type_traits>

namespace kelvora::bench {

// Runs a task to its end on a local event loop and gives its value.
template <class T>
T runNow(QCoro::Task<T>&& task)
{
    std::optional<std::conditional_t<std::is_void_v<T>, char, T>> value;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<void> {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            value.emplace(co_await std::move(task));
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// 300,000 generated master drugs and 20,000 inventory batches in a temporary tenant file, made once per
// process on first use.
struct BenchStore {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> db;

    static BenchStore& instance();

private:
    BenchStore();
    ~BenchStore(); // closes the file before its folder goes
};

} // namespace kelvora::bench
