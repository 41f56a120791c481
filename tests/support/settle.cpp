#include "support/settle.h"

#include "services/local_db/db_worker.h"

#include <QCoreApplication>

namespace kelvora::testing {

void settleEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        localdb::DbWorker::instance().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace kelvora::testing
