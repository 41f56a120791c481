#pragma once

// Which of a holder's or a screen's requests is the newest. A request takes a ticket before it waits;
// when its reply comes it is applied only if no later request has taken a ticket since, so a slow reply
// to an older request never overwrites a newer one.
//
//   const quint64 ticket = m_loads.next();
//   auto reply = co_await settled(m_service.getTheatreSchedule(theatre));
//   if (!self || !m_loads.isCurrent(ticket))
//       co_return;
//
// Work that belongs to the newest request without replacing it (the next page of the same list, a
// scan for the record loaded) takes `current()` instead of `next()`.

#include <QtGlobal>

namespace kelvora {

class RequestGeneration {
public:
    // A new ticket; every earlier one stops being current.
    quint64 next() { return ++m_current; }
    // The newest ticket given out, without taking a new one.
    quint64 current() const { return m_current; }
    bool isCurrent(quint64 ticket) const { return ticket == m_current; }
    // Drops every ticket taken so far (a screen reset, a change of what is shown).
    void invalidate() { ++m_current; }

private:
    quint64 m_current = 0;
};

} // namespace kelvora
