#pragma once

// Which of a screen's loads is the newest. A load takes a ticket before it waits; when its reply comes,
// it applies the reply only if no later load has taken a ticket since, so a slow reply to an older
// request never overwrites a newer one.
//
//   const quint64 ticket = m_loads.next();
//   auto reply = co_await m_service.getTheatreSchedule(theatre);
//   if (!self || !m_loads.isCurrent(ticket))
//       co_return;

#include <QtGlobal>

namespace kelvora::hms {

class RequestGeneration {
public:
    // A new ticket; every earlier one stops being current.
    quint64 next() { return ++m_current; }
    bool isCurrent(quint64 ticket) const { return ticket == m_current; }
    // Drops every ticket taken so far (a screen reset, a change of what is shown).
    void invalidate() { ++m_current; }

private:
    quint64 m_current = 0;
};

} // namespace kelvora::hms
