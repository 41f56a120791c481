#include "support/settle.h"

#include "core/background_jobs.h"
#include "services/api_client.h"
#include "services/local_db/db_worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QtDebug>

namespace kelvora::testing {

void settleEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        localdb::DbWorker::instance().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

bool networkQuiet()
{
    return ApiClient::inFlightEverywhere() == 0 && backgroundPool().activeThreadCount() == 0;
}

} // namespace

bool settleNetwork(std::chrono::milliseconds cap)
{
    const QDeadlineTimer deadline(cap);
    int quietRounds = 0;
    while (quietRounds < 2) {
        const quint64 posted = localdb::DbWorker::instance().postedCount();
        settleEvents();
        // A chain of database calls longer than one settling is still going while it posts jobs.
        const bool databaseQuiet = localdb::DbWorker::instance().postedCount() == posted;
        if (networkQuiet() && databaseQuiet) {
            ++quietRounds; // and once more: what the last round handed on may start another call
            continue;
        }
        quietRounds = 0;
        if (!databaseQuiet && !deadline.hasExpired())
            continue;
        if (deadline.hasExpired()) {
            qWarning().noquote() << QStringLiteral("settleNetwork: still busy after %1 ms: %2 call(s) in flight [%3], "
                                                   "%4 background job(s) running")
                                        .arg(cap.count())
                                        .arg(ApiClient::inFlightEverywhere())
                                        .arg(ApiClient::requestsInFlight().join(QStringLiteral(", ")))
                                        .arg(backgroundPool().activeThreadCount());
            return false;
        }
        // The replies and background jobs come in from outside the event loop: wait on the loop for them.
        (void)QTest::qWaitFor([] { return networkQuiet(); }, int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

} // namespace kelvora::testing
