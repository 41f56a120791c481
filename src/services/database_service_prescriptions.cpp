// DatabaseService: the queue of prescription images taken at the counter, and the synced sales that
// name one.

#include "services/database_service.h"
#include "services/database_service_shared.h"
#include "services/local_db/prescription_queue.h"

namespace kelvora {

using dbfront::onWorker;
using localdb::Connection;

// Passes the operations of the prescription queue, and the lookups of synced sales by a
// prescription's local id, to the database worker as one job each. Arguments are copied into the
// job, and the awaiting caller gets the row, the rows or the exception.
QCoro::Task<void> DatabaseService::queuePrescription(QString id, QString filePath, QString customerId)
{
    return onWorker(m_shared, [=](Connection& db) { localdb::queuePrescription(db, id, filePath, customerId); });
}

QCoro::Task<Rows> DatabaseService::getPendingPrescriptions()
{
    return onWorker(m_shared, [](Connection& db) { return localdb::pendingPrescriptions(db); });
}

QCoro::Task<std::optional<Row>> DatabaseService::getPrescription(QString id)
{
    return onWorker(m_shared, [=](Connection& db) { return localdb::prescription(db, id); });
}

QCoro::Task<void> DatabaseService::updatePrescriptionStatus(QString id, QString status, std::optional<QString> serverId,
                                                            std::optional<QString> compressedFilePath)
{
    // Both optionals travel as they are, so an absent value stays distinct from an empty text. A
    // call with only an id and a status passes two absent ones.
    return onWorker(m_shared, [=](Connection& db) {
        localdb::updatePrescriptionStatus(db, id, status, serverId, compressedFilePath);
    });
}

QCoro::Task<void> DatabaseService::incrementPrescriptionFailCount(QString id, QString error)
{
    // Takes no count, unlike the invoice queue's error update: the caller need not know the
    // current one.
    return onWorker(m_shared, [=](Connection& db) { localdb::incrementPrescriptionFailCount(db, id, error); });
}

QCoro::Task<std::optional<Row>> DatabaseService::getSyncedInvoiceByPrescriptionLocalId(QString prescriptionLocalId)
{
    return onWorker(m_shared, [=](Connection& db) {
        // Gives one row or nothing; the next method takes the same id and gives a list.
        return localdb::syncedInvoiceByPrescriptionLocalId(db, prescriptionLocalId);
    });
}

QCoro::Task<Rows> DatabaseService::getSyncedInvoicesWithPrescription(QString prescriptionLocalId)
{
    return onWorker(m_shared, [=](Connection& db) {
        return localdb::syncedInvoicesWithPrescription(db, prescriptionLocalId);
    });
}

} // namespace kelvora
