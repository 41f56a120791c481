#pragma once

// What a client call ended with, a reply or an error, so a test can wait for it and look at either.

#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kelvora::testing {

struct ApiOutcome {
    std::optional<ApiResponse> response;
    std::optional<ApiError> error;
};

inline QCoro::Task<ApiOutcome> capture(QCoro::Task<ApiResponse> task)
{
    ApiOutcome outcome;
    try {
        ApiResponse response = co_await task;
        outcome.response = std::move(response);
    } catch (const ApiError& error) {
        outcome.error = error;
    }
    co_return outcome;
}

} // namespace kelvora::testing
