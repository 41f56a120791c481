#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvora {

// The value of a call that worked. `Success<void>` carries nothing, for calls whose reply body does not
// matter.
template <typename T>
struct Success {
    T data;
};

template <>
struct Success<void> {};

template <typename T>
Success(T) -> Success<T>;
Success()->Success<void>;

// A call that did not work: the text to show, and the HTTP status of the reply that caused it when the
// service records one (absent for failures without a reply, such as a time-out).
struct Failure {
    QString message;
    std::optional<int> statusCode;
    // The reply's body written out as text, where the service keeps it (absent without a body).
    std::optional<QString> replyBody;
    // The server call itself failed, where the service tells it: a reply outside 2xx, or none (no
    // connection, a time-out, a dropped connection), as against a reply that came but could not be used.
    bool fromServerCall = false;

    Failure(QString message, std::optional<int> statusCode = std::nullopt)
        : message(std::move(message)), statusCode(statusCode)
    {
    }
};

// The outcome of a service call: exactly one of Success<T> or Failure.
template <typename T>
class Result {
public:
    // Only so that QCoro::waitFor can hold a result before the coroutine fills it in.
    Result() : m_value(Failure(QStringLiteral("No result"))) {}
    Result(Success<T> success) : m_value(std::move(success)) {}
    // Lets `return Success{42};` fill a Result<qint64> or `Success{"x"}` a Result<QString>.
    template <typename U>
        requires(!std::is_void_v<T> && !std::is_same_v<U, T> && std::is_convertible_v<U, T>)
    Result(Success<U> success) : m_value(Success<T>{T(std::move(success.data))})
    {
    }
    Result(Failure failure) : m_value(std::move(failure)) {}

    bool isSuccess() const { return std::holds_alternative<Success<T>>(m_value); }
    bool isFailure() const { return !isSuccess(); }

    // The data of a success; calling it on a failure is a programming error.
    template <typename U = T>
        requires(!std::is_void_v<U>)
    const U& data() const
    {
        return std::get<Success<T>>(m_value).data;
    }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    U& data()
    {
        return std::get<Success<T>>(m_value).data;
    }

    // The failure; calling it on a success is a programming error.
    const Failure& failure() const { return std::get<Failure>(m_value); }

    // Calls `success(data)` (or `success()` for Result<void>) or `failure(message, statusCode)` and
    // returns what it returns.
    template <typename OnSuccess, typename OnFailure>
    decltype(auto) when(OnSuccess&& success, OnFailure&& failure) const
    {
        if (const auto* s = std::get_if<Success<T>>(&m_value)) {
            if constexpr (std::is_void_v<T>)
                return std::forward<OnSuccess>(success)();
            else
                return std::forward<OnSuccess>(success)(s->data);
        }
        const auto& f = std::get<Failure>(m_value);
        return std::forward<OnFailure>(failure)(f.message, f.statusCode);
    }

private:
    std::variant<Success<T>, Failure> m_value;
};

} // namespace kelvora
