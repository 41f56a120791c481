#pragma once

#include "services/local_db/sqlite_connection.h"

#include <optional>

namespace kelvora::localdb {

// The queue of prescription files waiting for upload (offline_prescriptions).

void queuePrescription(Connection& db, const QString& id, const QString& filePath, const QString& customerId);
Rows pendingPrescriptions(Connection& db);
std::optional<Row> prescription(Connection& db, const QString& id);
void updatePrescriptionStatus(Connection& db, const QString& id, const QString& status,
                              const std::optional<QString>& serverId, const std::optional<QString>& compressedFilePath);
void incrementPrescriptionFailCount(Connection& db, const QString& id, const QString& error);
std::optional<Row> syncedInvoiceByPrescriptionLocalId(Connection& db, const QString& prescriptionLocalId);
// Every "synced" queued invoice that carries the prescription (a sale can hold several).
Rows syncedInvoicesWithPrescription(Connection& db, const QString& prescriptionLocalId);

// Local time without zone, as ISO 8601 text.
QString localNowIso();

} // namespace kelvora::localdb
