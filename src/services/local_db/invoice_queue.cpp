#include "services/local_db/invoice_queue.h"

#include "core/calc_engine/paise.h"
#include "core/json_parse.h"

#include "services/local_db/prescription_queue.h"

namespace kelvora::localdb {

namespace {

json parseObject(const QString& text)
{
    json value = parseJson(text).value;
    return value.is_object() ? value : json();
}

// Fills in what the invoice list needs of a stored row; throws on values of the wrong kind.
json listedInvoice(const Row& row)
{
    json inv = parseObject(row.value(QStringLiteral("payload")).toString());
    if (!inv.is_object())
        throw std::runtime_error("payload is not an object");
    inv["localId"] = row.value(QStringLiteral("id")).toString().toStdString();
    inv["syncStatus"] = row.value(QStringLiteral("status")).toString().toStdString();
    const QVariant error = row.value(QStringLiteral("lastError"));
    inv["syncError"] = error.isNull() ? json() : json(error.toString().toStdString());
    inv["failCount"] = row.value(QStringLiteral("failCount")).toLongLong();

    if (!inv.contains("totalAmount"))
        inv["totalAmount"] = listedTotal(inv);
    if (!inv.contains("createdAt"))
        inv["createdAt"] = localNowIso().toStdString();
    if (!inv.contains("customerName") || inv["customerName"].is_null())
        inv["customerName"] = "Walk-in Customer";
    if (!inv.contains("paymentStatus")) {
        const std::string mode = ss(readString(inv, "paymentMode", QStringLiteral("Cash")).toLower());
        const json& totalValue = inv["totalAmount"];
        const double total = totalValue.is_null() ? 0.0 : totalValue.get<double>();
        if (mode == "credit") {
            const json* receivedValue = jsonField(inv, "amountReceived");
            const double received = receivedValue && !receivedValue->is_null() ? receivedValue->get<double>() : 0.0;
            // In paise: a total summed in doubles (300.79999999999995) against 300.80 received is paid.
            const long long remaining = toPaise(total) - toPaise(received);
            const bool paid = remaining <= 0;
            inv["paymentStatus"] = paid ? "Paid" : "Unpaid";
            inv["isPaid"] = paid;
            inv["amountPaid"] = double(toPaise(received)) / 100.0;
            inv["amountRemaining"] = double(remaining) / 100.0;
        } else {
            inv["paymentStatus"] = "Paid";
            inv["isPaid"] = true;
            inv["amountPaid"] = total;
            inv["amountRemaining"] = 0;
        }
    }
    return inv;
}

} // namespace

void queueInvoice(Connection& db, const QString& id, const QString& payload, const QString& prescriptionLocalId)
{
    QString stored = payload;
    json object = parseObject(payload);
    if (object.is_object() && !object.contains("createdAt")) {
        object["createdAt"] = localNowIso().toStdString();
        stored = QString::fromStdString(object.dump());
    }
    db.execute(QStringLiteral("INSERT OR REPLACE INTO offline_invoices (id, payload, prescriptionLocalId, status) "
                              "VALUES (?, ?, ?, 'pending')"),
               {id, stored, prescriptionLocalId});
}

Rows pendingInvoices(Connection& db)
{
    return db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE status IN ('pending', 'failed')"));
}

std::optional<Row> queuedInvoice(Connection& db, const QString& id)
{
    const Rows rows = db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE id = ? LIMIT 1"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

int pendingInvoiceCount(Connection& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM offline_invoices WHERE status IN ('pending', 'failed')"))
        .toInt();
}

void updateInvoiceError(Connection& db, const QString& id, const QString& status, const QString& error, int failCount)
{
    db.execute(QStringLiteral("UPDATE offline_invoices SET status = ?, lastError = ?, failCount = ? WHERE id = ?"),
               {status, error, failCount, id});
}

void updateInvoiceStatusAndPayload(Connection& db, const QString& id, const QString& payload)
{
    db.execute(QStringLiteral("UPDATE offline_invoices SET status = 'synced', payload = ? WHERE id = ?"), {payload, id});
}

json allInvoices(Connection& db, const QString& search, int offset)
{
    // Newest sale first, by the time each row carries (a sale made here gets its time when queued; the
    // queue's ids are random and say nothing of it); rows without one after them, then by id. The order
    // is that of the index offline_invoices_by_time (schema.cpp), written the same way so that SQLite
    // reads the page from it.
    static const QString order = QStringLiteral(
        "ORDER BY (CASE WHEN json_valid(payload) THEN json_extract(payload, '$.createdAt') END) DESC, id DESC");
    const Rows rows = search.isEmpty()
                          ? db.query(QStringLiteral("SELECT * FROM offline_invoices %1 LIMIT 50 OFFSET ?").arg(order),
                                     {offset})
                          : db.query(QStringLiteral("SELECT * FROM offline_invoices WHERE payload LIKE ? "
                                                    "%1 LIMIT 50 OFFSET ?").arg(order),
                                     {QLatin1Char('%') + search + QLatin1Char('%'), offset});
    const QString needle = search.toLower();
    json result = json::array();
    for (const Row& row : rows) {
        json inv;
        try {
            inv = listedInvoice(row);
        } catch (const std::exception&) {
            continue; // a row that cannot be read is left out of the page
        }
        if (!search.isEmpty()) {
            const bool hit = readString(inv, "customerName").toLower().contains(needle)
                             || readString(inv, "invoiceNumber").toLower().contains(needle)
                             || readString(inv, "localId").toLower().contains(needle);
            if (!hit)
                continue;
        }
        result.push_back(std::move(inv));
    }
    return result;
}

void cacheServerInvoices(Connection& db, const json& invoices)
{
    if (!invoices.is_array())
        return;
    for (const json& inv : invoices) {
        if (!inv.is_object())
            continue;
        const QString id = readString(inv, "id");
        if (id.isEmpty())
            continue;
        const QVariant status =
            db.scalar(QStringLiteral("SELECT status FROM offline_invoices WHERE id = ? LIMIT 1"), {id});
        if (status.isValid()) {
            const QString s = status.toString();
            if (s == QLatin1String("pending") || s == QLatin1String("failed"))
                continue;
        }
        db.execute(QStringLiteral("INSERT OR REPLACE INTO offline_invoices (id, payload, prescriptionLocalId, status) "
                                  "VALUES (?, ?, '', 'synced')"),
                   {id, QString::fromStdString(inv.dump())});
    }
}

void deleteOfflineInvoice(Connection& db, const QString& id)
{
    db.execute(QStringLiteral("DELETE FROM offline_invoices WHERE id = ?"), {id});
}

void deleteOfflineInvoiceByNumber(Connection& db, const QString& number)
{
    const Rows rows = db.query(QStringLiteral("SELECT id, payload FROM offline_invoices"));
    for (const Row& row : rows) {
        const json inv = parseObject(row.value(QStringLiteral("payload")).toString());
        if (!inv.is_object())
            continue;
        if (!jsonIsMissing(inv, "invoiceNumber") && readString(inv, "invoiceNumber") == number) {
            deleteOfflineInvoice(db, row.value(QStringLiteral("id")).toString());
            return;
        }
    }
}

void resetFailedInvoices(Connection& db)
{
    db.execute(QStringLiteral(
        "UPDATE offline_invoices SET status = 'pending', failCount = 0, lastError = NULL WHERE status = 'failed'"));
}

void clearSyncedInvoices(Connection& db)
{
    db.execute(QStringLiteral("DELETE FROM offline_invoices WHERE status = 'synced'"));
}

} // namespace kelvora::localdb
