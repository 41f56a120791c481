#pragma once

// Where the application's own work off the UI thread runs: file work (image compression, file hashes),
// blocking calls into the printing system, building the search indexes, converting a large reply.
//
// Qt's global thread pool is left to Qt. Its raster engine splits every large fill (the gradient behind
// the sign-in card, a long list's background) into pieces run on that pool, and the UI thread waits for
// all of them: a print job waiting on the spooler or an index build held there would hold the paint
// with it, for as long as the job lasts when the pool has no free thread (two threads on a two-core PC).

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QException>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace kelvora {

// The pool of our own background jobs (QtConcurrent::run(&backgroundPool(), ...)).
QThreadPool& backgroundPool();

// Keeps Qt's global pool, the raster engine's, to at most four threads. A fill is cut into pieces of
// about 64 rows, one task each; on a many-core machine the first paint started a thread per piece (ten
// on a 16-core machine) to fill a few hundred thousand pixels, and those starts held it about 6 ms.
// Called once at start-up, before the first paint.
void limitPaintThreads();

// Runs `work` on the background pool; the awaiting coroutine goes on, on its own thread, with the result.
// For reading a long reply into records: move the decoded JSON into `work` and it is also freed there.
// `work` returns its failures as a value (a Result) where it can; an exception thrown in it reaches the
// caller as itself, with its own message (Qt wraps it in one whose message is only "std::exception").
template <class Work>
QCoro::Task<std::invoke_result_t<Work&>> inBackground(Work work)
{
    auto running = QtConcurrent::run(&backgroundPool(), std::move(work));
    try {
        co_return co_await running;
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

} // namespace kelvora
