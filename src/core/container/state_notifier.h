#pragma once

// State holders: one immutable state value, replaced whole on every change.
//
//   struct CounterState { int count = 0; };
//   class CounterNotifier : public StateNotifier<CounterState> {
//   public:
//       void increment() { auto next = state(); next.count += 1; setState(next); }
//   };
//
// Views read state() and repaint on changed(). A holder that awaits a server call keeps a QPointer to
// itself and changes nothing once it has been disposed.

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

private:
    S m_state;
};

// A state holder for a plain value that anybody may set (the current navigation index, a filter).
template <class S>
class StateController : public StateNotifier<S> {
public:
    using StateNotifier<S>::StateNotifier;

    void setState(S next) { StateNotifier<S>::setState(std::move(next)); }

    template <class F>
    void update(F&& change)
    {
        setState(std::forward<F>(change)(this->state()));
    }
};

} // namespace kelvora
