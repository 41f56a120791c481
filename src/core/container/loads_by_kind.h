#pragma once

// A state holder that loads several kinds of things into one state with one loading flag and one error
// text (the books' chart and statements; the ledgers of parties and of medicine groups). The state S has
// `bool isLoading` and `std::optional<QString> error`.
//
// - A load clears the error when it starts; a failure sets it and keeps what was loaded before.
// - isLoading stays set while any load runs.
// - Of two loads of one kind only the newest changes the state: a reply that arrives after a newer load
//   of its kind started is dropped, so what is shown is what was asked for last.
//
//   QCoro::Task<void> BooksNotifier::fetchChart()
//   {
//       const Guarded<BooksNotifier> self(this);
//       const quint64 load = beginLoad(Chart);
//       const Result<std::vector<AccountDto>> result = co_await m_service->getChartOfAccounts();
//       if (self)
//           finishLoad(Chart, load, result, [](BooksState& s, const auto& chart) { s.chart = chart; });
//   }

#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"

#include <map>

namespace kelvora {

template <class S>
class LoadsByKind : public StateNotifier<S> {
protected:
    using StateNotifier<S>::StateNotifier;

    // Marks the start of a load of `kind`; its number among the loads of that kind.
    quint64 beginLoad(int kind)
    {
        ++m_running;
        const quint64 load = m_latest[kind].next();
        this->update([](S& s) {
            s.isLoading = true;
            s.error.reset();
        });
        return load;
    }

    // Ends a load: when it is still the newest of its kind, apply(state, data) on success, else the
    // failure's message becomes the error.
    template <class T, class Apply>
    void finishLoad(int kind, quint64 load, const Result<T>& result, Apply apply)
    {
        --m_running;
        const bool newest = m_latest[kind].isCurrent(load);
        this->update([&](S& s) {
            s.isLoading = m_running > 0;
            if (!newest)
                return;
            if (result.isSuccess())
                apply(s, result.data());
            else
                s.error = result.failure().message;
        });
    }

private:
    std::map<int, RequestGeneration> m_latest; // the newest load of each kind
    int m_running = 0;
};

} // namespace kelvora
