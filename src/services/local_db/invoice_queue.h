#pragma once

#include "core/json_readers.h"
#include "services/local_db/sqlite_connection.h"

#include <optional>

namespace kelvora::localdb {

// The queue of sales made at the counter and the local cache of server invoices (offline_invoices).

// Stores a sale as "pending", replacing any row with the same id. A payload without `createdAt` gets the
// time of queueing, so the sale is listed with the time it was made.
void queueInvoice(Connection& db, const QString& id, const QString& payload, const QString& prescriptionLocalId);
Rows pendingInvoices(Connection& db);
// The row stored under id, whatever its status; nothing when there is none.
std::optional<Row> queuedInvoice(Connection& db, const QString& id);
int pendingInvoiceCount(Connection& db);
void updateInvoiceError(Connection& db, const QString& id, const QString& status, const QString& error, int failCount);
void updateInvoiceStatusAndPayload(Connection& db, const QString& id, const QString& payload);
// One page of 50 invoice maps, newest id first, with the sync keys and the listed totals filled in.
json allInvoices(Connection& db, const QString& search, int offset);
void cacheServerInvoices(Connection& db, const json& invoices);
void deleteOfflineInvoice(Connection& db, const QString& id);
void deleteOfflineInvoiceByNumber(Connection& db, const QString& number);
void resetFailedInvoices(Connection& db);
void clearSyncedInvoices(Connection& db);

// The listed total of a queued sale that carries none: the lines through the calculation engine, so
// wholesale, line and bill discounts count as they did at the counter.
double listedTotal(json& invoice);

} // namespace kelvora::localdb
