#pragma once

namespace kelvora::testing {

// Runs the database worker's queued jobs and the UI event loop (posted events, zero-delay timers,
// deferred deletes) in turns, so that a chain of database calls and hand-offs to the next turn of the
// event loop, and what each posts back, has run to its end before the test looks. Each round is one
// link of such a chain; nothing here waits a fixed time. Network replies are not covered: wait for
// those on a signal or a condition, and for timers step the MockClock.
void settleEvents(int rounds = 20);

} // namespace kelvora::testing
