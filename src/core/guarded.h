#pragma once

// The one guard for code that resumes later (after a co_await, in a queued callback): a pointer to a
// QObject that reads null once the object has been destroyed, or once its guards were ended early.
//
//   const Guarded<BillingNotifier> self(this);
//   auto reply = co_await m_service.call();
//   if (!self)
//       co_return; // disposed meanwhile: change nothing
//
// An object whose destructor (or disposal) lets waiting calls resume at once ends its guards first, so
// that they never see it half destroyed:
//
//   ApiClient::~ApiClient() { endGuards(this); ...abort the replies... }
//
// No QPointer or shared_ptr<bool> alive flag for this: code that runs later and acts on an object
// (after a co_await, in a single-shot timer or a signal's lambda) takes a Guarded before. A QPointer
// member that merely refers to another object (a view's holder, an open dialog) is a reference, not a
// guard, and stays as it is.

#include <QObject>
#include <QPointer>

#include <memory>

namespace kelvora {

namespace guard_detail {
// The flag shared by every guard of the object, made on first use.
std::shared_ptr<const bool> aliveFlag(const QObject* object);
} // namespace guard_detail

// From now on every guard of object, taken before or after, reads null. Runs on the object's thread.
void endGuards(const QObject* object);

template <class T>
class Guarded {
public:
    Guarded() = default;
    Guarded(T* object)
        : m_object(object), m_alive(object ? guard_detail::aliveFlag(object) : nullptr)
    {
    }

    T* get() const { return m_alive && *m_alive ? m_object.data() : nullptr; }
    // Reads as the pointer, as QPointer does: null once the object is gone or its guards ended.
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    QPointer<T> m_object;
    std::shared_ptr<const bool> m_alive;
};

} // namespace kelvora
