/*
 * Keeps prescription files in offline_prescriptions while they wait for upload, and finds the
 * synced sales in offline_invoices that refer to them. A row enters as 'pending' with no failures
 * and is listed for as long as that status stands. A failed attempt only adds to its count and
 * error text, so the row stays in the list until updatePrescriptionStatus gives it another status.
 * The local id given at queueing ties a prescription to its sales.
 */
#include "services/local_db/prescription_queue.h"

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/json_readers.h"

#include <QDateTime>

namespace kelvora::localdb {

QString localNowIso()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void queuePrescription(Connection& db, const QString& id, const QString& filePath, const QString& customerId)
{
    // A plain INSERT: id is the primary key, so queueing the same id again violates the constraint
    // and leaves the first row as it was.
    db.execute(QStringLiteral("INSERT INTO offline_prescriptions (id, filePath, customerId, status, failCount, createdAt) "
                              "VALUES (?, ?, ?, 'pending', 0, ?)"),
               {id, filePath, customerId, localNowIso()});
}

Rows pendingPrescriptions(Connection& db)
{
    return db.query(QStringLiteral("SELECT * FROM offline_prescriptions WHERE status = 'pending'"));
}

std::optional<Row> prescription(Connection& db, const QString& id)
{
    const Rows rows = db.query(QStringLiteral("SELECT * FROM offline_prescriptions WHERE id = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void updatePrescriptionStatus(Connection& db, const QString& id, const QString& status,
                              const std::optional<QString>& serverId, const std::optional<QString>& compressedFilePath)
{
    QString sql = QStringLiteral("UPDATE offline_prescriptions SET status = ?");
    QVariantList params{status};
    // An absent optional leaves its column untouched rather than clearing it. The placeholders are
    // positional, so each value must be appended in the order its text is added: with only
    // compressedFilePath given, the three values are status, path, id.
    if (serverId) {
        sql += QStringLiteral(", serverId = ?");
        params.append(*serverId);
    }
    if (compressedFilePath) {
        sql += QStringLiteral(", compressedFilePath = ?");
        params.append(*compressedFilePath);
    }
    sql += QStringLiteral(" WHERE id = ?");
    params.append(id);
    db.execute(sql, params);
}

void incrementPrescriptionFailCount(Connection& db, const QString& id, const QString& error)
{
    // COALESCE is needed because NULL + 1 is NULL in SQL, and such a row would never start
    // counting.
    db.execute(QStringLiteral("UPDATE offline_prescriptions SET failCount = COALESCE(failCount, 0) + 1, "
                              "lastError = ?, lastAttemptAt = ? WHERE id = ?"),
               {error, localNowIso(), id});
}

std::optional<Row> syncedInvoiceByPrescriptionLocalId(Connection& db, const QString& prescriptionLocalId)
{
    // Looks at the column alone, not at the list in the payload; without an ORDER BY, which of
    // several matches comes back is unspecified.
    const Rows rows = db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE prescriptionLocalId = ? "
                                              "AND status = 'synced' LIMIT 1"),
                               {prescriptionLocalId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

Rows syncedInvoicesWithPrescription(Connection& db, const QString& prescriptionLocalId)
{
    // An empty id would make the pattern "%%", which fits any payload, and would equal an empty or
    // NULL column, so sales without a prescription would be returned.
    if (prescriptionLocalId.isEmpty())
        return {};
    // A sale keeps the local ids of all its prescriptions in `localPrescriptionIds` once synced; the
    // pattern only narrows the rows, the list itself decides.
    const Rows candidates = db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE status = 'synced' AND "
                                                    "(prescriptionLocalId = ?1 OR payload LIKE ?2)"),
                                     {prescriptionLocalId, QLatin1Char('%') + prescriptionLocalId + QLatin1Char('%')});
    Rows result;
    const std::string wanted = prescriptionLocalId.toStdString();
    for (const Row& row : candidates) {
        if (row.value(QStringLiteral("prescriptionLocalId")).toString() == prescriptionLocalId) {
            result.append(row);
            // Skipping the payload here keeps a sale that names the id in both places from being
            // listed twice.
            continue;
        }
        const json payload = parseJson(row.value(QStringLiteral("payload")).toString()).value;
        const json* ids = jsonField(payload, "localPrescriptionIds");
        if (ids && ids->is_array()) {
            for (const json& v : *ids)
                if (v.is_string() && v.get<std::string>() == wanted) {
                    result.append(row);
                    break;
                }
        }
    }
    return result;
}

} // namespace kelvora::localdb
