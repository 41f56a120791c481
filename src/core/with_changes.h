#pragma once

#include <type_traits>
#include <utility>

namespace kelvora {

// A copy of value, changed by change(copy): how a changed state, line or record is made.
//
//   return recalculateTotals(withChanges(state, [&](BillingState& s) { s.discountPercent = percent; }));
template <class S, class F>
S withChanges(S value, F&& change)
{
    static_assert(std::is_void_v<std::invoke_result_t<F, S&>>, "a change takes the value by reference and returns nothing");
    std::forward<F>(change)(value);
    return value;
}

} // namespace kelvora
