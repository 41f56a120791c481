// DatabaseService: the queue of sales made at the counter, their sync bookkeeping, and the invoice list
// (queued sales beside the server's, cached).

#include "services/database_service.h"
#include "services/database_service_shared.h"
#include "services/local_db/invoice_queue.h"

namespace kelvora {

using dbfront::onWorker;
using localdb::Connection;

// Passes the operations of the sales queue and of the cached invoice list to the database worker,
// each as one job on the tenant's file. The jobs hold copies of their arguments, or a shared
// pointer to them, so they do not depend on the caller's variables or on this object. A result or
// an exception comes back through the returned task.
QCoro::Task<void> DatabaseService::queueInvoice(QString id, QString payload, QString prescriptionLocalId)
{
    return onWorker(m_shared, [=](Connection& db) { localdb::queueInvoice(db, id, payload, prescriptionLocalId); });
}

QCoro::Task<Rows> DatabaseService::getPendingInvoices()
{
    return onWorker(m_shared, [](Connection& db) { return localdb::pendingInvoices(db); });
}

QCoro::Task<std::optional<Row>> DatabaseService::getQueuedInvoice(QString id)
{
    return onWorker(m_shared, [=](Connection& db) { return localdb::queuedInvoice(db, id); });
}

QCoro::Task<int> DatabaseService::getPendingInvoiceCount()
{
    return onWorker(m_shared, [](Connection& db) { return localdb::pendingInvoiceCount(db); });
}

QCoro::Task<void> DatabaseService::updateInvoiceError(QString id, QString status, QString error, int failCount)
{
    // The caller supplies the new fail count; nothing is read or added here, so it must come from
    // a row the caller has already seen.
    return onWorker(m_shared, [=](Connection& db) { localdb::updateInvoiceError(db, id, status, error, failCount); });
}

QCoro::Task<void> DatabaseService::updateInvoiceStatusAndPayload(QString id, QString payload)
{
    return onWorker(m_shared, [=](Connection& db) { localdb::updateInvoiceStatusAndPayload(db, id, payload); });
}

QCoro::Task<void> DatabaseService::resetFailedInvoices()
{
    return onWorker(m_shared, [](Connection& db) { localdb::resetFailedInvoices(db); });
}

QCoro::Task<void> DatabaseService::clearSyncedInvoices()
{
    return onWorker(m_shared, [](Connection& db) { localdb::clearSyncedInvoices(db); });
}

QCoro::Task<void> DatabaseService::deleteOfflineInvoice(QString id)
{
    return onWorker(m_shared, [=](Connection& db) { localdb::deleteOfflineInvoice(db, id); });
}

QCoro::Task<void> DatabaseService::deleteOfflineInvoiceByNumber(QString number)
{
    return onWorker(m_shared, [=](Connection& db) { localdb::deleteOfflineInvoiceByNumber(db, number); });
}

QCoro::Task<json> DatabaseService::getAllInvoices(QString search, int offset)
{
    return onWorker(m_shared, [=](Connection& db) { return localdb::allInvoices(db, search, offset); });
}

QCoro::Task<void> DatabaseService::cacheServerInvoices(json invoices)
{
    // Moved once into shared storage, so that passing the job along moves or copies a pointer and
    // not the whole document.
    return cacheServerInvoices(std::make_shared<const json>(std::move(invoices)));
}

QCoro::Task<void> DatabaseService::cacheServerInvoices(std::shared_ptr<const json> invoices)
{
    // The pointer keeps the document alive until the job is gone. It may be shared with the caller
    // while the worker reads it, so nobody may change it meanwhile.
    return onWorker(m_shared, [list = std::move(invoices)](Connection& db) { localdb::cacheServerInvoices(db, *list); });
}

} // namespace kelvora
