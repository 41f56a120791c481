#pragma once

// State holders: one immutable state value, replaced whole on every change.
//
//   struct CounterState { int count = 0; };
//   class CounterNotifier : public StateNotifier<CounterState> {
//   public:
//       void increment() { update([](CounterState& s) { s.count += 1; }); }
//   };
//
// The one way to change a state: update() with a lambda that changes a copy, which then replaces the
// state. setState() replaces it with a value made whole elsewhere (a fresh state, or what a pure
// function such as a cart operation returned); such functions make their copies with withChanges().
// Views read state() and repaint on changed().

#include "core/with_changes.h"

#include <QObject>

#include <utility>

namespace kelvora {

class StateNotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Emitted after every setState, also when the new state equals the old one.
    void changed();
};

template <class S>
class StateNotifier : public StateNotifierBase {
public:
    using State = S;

    explicit StateNotifier(S initial = S{}) : m_state(std::move(initial)) {}

    const S& state() const { return m_state; }

protected:
    void setState(S next)
    {
        m_state = std::move(next);
        Q_EMIT changed();
    }

    // Replaces the state with a copy that change(S&) has changed.
    template <class F>
    void update(F&& change)
    {
        setState(withChanges(m_state, std::forward<F>(change)));
    }

private:
    S m_state;
};

// A state holder for a plain value that anybody may set (the current navigation index, a filter).
template <class S>
class StateController : public StateNotifier<S> {
public:
    using StateNotifier<S>::StateNotifier;

    using StateNotifier<S>::setState;
    using StateNotifier<S>::update;
};

} // namespace kelvora
