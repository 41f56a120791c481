#pragma once

// The message of a service's answer, for a test that expects a refusal.

#include "core/result.h"

#include <QString>

#include <stdexcept>
#include <string>

namespace kelvora::testing {

// The failure's message; empty for a success.
template <class T>
QString failureText(const Result<T>& result)
{
    return result.isFailure() ? result.failure().message : QString();
}

// For tests that play a day through the services: the answer's value, or a throw naming the step that
// failed (await() turns the throw into the test's failure with that text).
template <class T>
T succeeded(Result<T> result, const char* what)
{
    if (result.isFailure())
        throw std::runtime_error(std::string(what) + " failed: " + result.failure().message.toStdString());
    T value = result.data();
    return value;
}

inline void succeeded(Result<void> result, const char* what)
{
    if (result.isFailure())
        throw std::runtime_error(std::string(what) + " failed: " + result.failure().message.toStdString());
}

} // namespace kelvora::testing
