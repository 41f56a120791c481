#pragma once

// The message of a service's answer, for a test that expects a refusal.

#include "core/result.h"

#include <QString>

namespace kelvora::testing {

// The failure's message; empty for a success.
template <class T>
QString failureText(const Result<T>& result)
{
    return result.isFailure() ? result.failure().message : QString();
}

} // namespace kelvora::testing
