#pragma once

// A service call awaited by a state holder, whatever it does: its Result, or a Failure carrying the text
// of anything it threw (a reply that could not be read), so that a holder's loading or saving flag always
// ends.
//
//   Result<Page> reply = co_await settled(m_fetch(page, search));

#include "core/exception_text.h"
#include "core/result.h"

#include <QCoro/QCoroTask>

#include <exception>

namespace kelvora {

template <class T>
QCoro::Task<Result<T>> settled(QCoro::Task<Result<T>> call)
{
    try {
        Result<T> reply = co_await std::move(call);
        co_return reply;
    } catch (...) {
        co_return Failure(exceptionText(std::current_exception()));
    }
}

} // namespace kelvora
