#pragma once

#include <chrono>

namespace kelvora::testing {

// Runs the database worker's queued jobs and the UI event loop (posted events, zero-delay timers,
// deferred deletes) in turns, so that a chain of database calls and hand-offs to the next turn of the
// event loop, and what each posts back, has run to its end before the test looks. Each round is one
// link of such a chain; nothing here waits a fixed time. Network replies are not covered: use
// settleNetwork, and for timers step the MockClock.
void settleEvents(int rounds = 20);

// Spins the event loop until no server call is in flight on any ApiClient (the shared refresh and the
// repeat after a 401 included), no background job runs (core/background_jobs) and settleEvents finds
// nothing more to do, twice in a row: what a chain of calls, database work and hand-offs changes has
// all happened. Nothing waits a fixed time; `cap` only bounds a chain that never ends. True when settled;
// false (with a warning naming the calls still waiting) when the cap ran out, so a test writes
//
//     QVERIFY(settleNetwork());
//
// Timers on the MockClock do not fire here: a call they would start is not waited for.
[[nodiscard]] bool settleNetwork(std::chrono::milliseconds cap = std::chrono::seconds(60));

} // namespace kelvora::testing
