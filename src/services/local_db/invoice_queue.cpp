#include "services/local_db/invoice_queue.h"

#include "core/calc_engine/paise.h"
#include "core/json_parse.h"
#include "core/json_text_cursor.h"

#include <QByteArrayView>

#include <cstring>

#include "services/local_db/prescription_queue.h"

namespace kelvora::localdb {

namespace {

json parseObject(const QString& text)
{
    json value = parseJson(text).value;
    if (!value.is_object())
        return json();
    return value; // moved out, not copied
}

// The columns of offline_invoices the list reads, in this order.
const QString kListedColumns = QStringLiteral("id, payload, status, lastError, failCount");
enum ListedColumn { IdColumn, PayloadColumn, StatusColumn, ErrorColumn, FailCountColumn };

// A listed row's payload as UTF-8: as SQLite holds it when it is valid text (the same bytes a QString of
// it gives back, without the two conversions), else through a QString as any read of the column.
class PayloadText {
public:
    explicit PayloadText(const Statement& row)
    {
        if (const auto text = row.columnUtf8(PayloadColumn);
            text && QByteArrayView(text->data(), qsizetype(text->size())).isValidUtf8()) {
            m_text = *text;
        } else {
            m_converted = row.column(PayloadColumn).toString().toUtf8();
            m_text = std::string_view(m_converted.constData(), std::size_t(m_converted.size()));
        }
    }
    std::string_view view() const { return m_text; }

private:
    QByteArray m_converted;
    std::string_view m_text;
};

// The two members of a payload the search looks at (customerName, invoiceNumber), found by a walk over
// the text's top level, without the document being built. It reads only what it is sure of in a valid
// document: a wanted member whose value is text without escapes, or null; anything else (an escape in
// either, another kind of value, text that is not an object) leaves `known` false, and the row is read
// whole. Text that is no valid document is left out of the page by the whole read anyway, so what the
// walk makes of it changes nothing.
class SearchedMembers : private JsonTextCursor {
public:
    // Each one's text; none when it is missing or null.
    std::optional<std::string_view> customerName, invoiceNumber;
    bool known = false;

    explicit SearchedMembers(std::string_view text) : JsonTextCursor(text)
    {
        known = walk();
    }

private:
    bool walk()
    {
        skipSpace();
        if (!take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return true;
        for (;;) {
            std::string_view name;
            if (!plainString(name))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (name == "customerName" || name == "invoiceNumber") {
                // A repeated member takes its last value.
                auto& member = name == "customerName" ? customerName : invoiceNumber;
                std::string_view value;
                if (m_at + 4 <= m_end && std::string_view(m_at, 4) == "null") {
                    m_at += 4;
                    member.reset();
                } else if (plainString(value)) {
                    member = value;
                } else {
                    return false;
                }
            } else if (!skipValue()) {
                return false;
            }
            skipSpace();
            if (take('}'))
                return true;
            if (!take(','))
                return false;
            skipSpace();
        }
    }

    // A string without escapes: its text between the quotes.
    bool plainString(std::string_view& out)
    {
        if (!take('"'))
            return false;
        const auto* quote = static_cast<const char*>(std::memchr(m_at, '"', std::size_t(m_end - m_at)));
        if (!quote || std::memchr(m_at, '\\', std::size_t(quote - m_at)))
            return false;
        out = std::string_view(m_at, std::size_t(quote - m_at));
        m_at = quote + 1;
        return true;
    }

    // Steps over any one value of a valid document: a string (escapes and all), a list or object to
    // its matching close, or a number, flag or null up to what follows it.
    bool skipValue()
    {
        int depth = 0;
        do {
            if (m_at == m_end)
                return false;
            const char c = *m_at;
            if (c == '"') {
                // To the first quote after it that no backslash escapes (an even run of them before it).
                for (;;) {
                    ++m_at;
                    const auto* quote = static_cast<const char*>(std::memchr(m_at, '"', std::size_t(m_end - m_at)));
                    if (!quote)
                        return false;
                    const char* before = quote;
                    while (before > m_at && before[-1] == '\\')
                        --before;
                    m_at = quote;
                    if ((quote - before) % 2 == 0)
                        break;
                }
                ++m_at;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++m_at;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    return false;
                --depth;
                ++m_at;
            } else if (depth == 0 && c == ',') {
                return false; // no value before the comma
            } else {
                ++m_at;
                if (depth == 0) {
                    while (m_at < m_end && *m_at != ',' && *m_at != '}' && *m_at != ' ' && *m_at != '\n'
                           && *m_at != '\r' && *m_at != '\t')
                        ++m_at;
                }
            }
        } while (depth > 0);
        return true;
    }

};

// The members the list adds to a stored payload (below) at most.
constexpr std::size_t kListedMembers = 11;

// The payload's members, in their order, in an object with room for the list's own: an object's members
// are kept in one vector, and growing it copies every member's value whole (its lines and all).
json withRoomForListedMembers(json&& payload)
{
    auto& members = payload.get_ref<json::object_t&>();
    json::object_t roomy;
    roomy.reserve(members.size() + kListedMembers);
    for (auto& [name, value] : members)
        roomy.emplace_back(name, std::move(value));
    return json(std::move(roomy));
}

// Fills in what the invoice list needs of a stored row; throws on values of the wrong kind.
json listedInvoice(const Statement& row, std::string_view payload)
{
    json parsed = parseJson(payload).value;
    if (!parsed.is_object())
        throw std::runtime_error("payload is not an object");
    json inv = withRoomForListedMembers(std::move(parsed));
    inv["localId"] = row.column(IdColumn).toString().toStdString();
    inv["syncStatus"] = row.column(StatusColumn).toString().toStdString();
    const QVariant error = row.column(ErrorColumn);
    inv["syncError"] = error.isNull() ? json() : json(error.toString().toStdString());
    inv["failCount"] = row.column(FailCountColumn).toLongLong();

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
    // Each row is read as it is stepped to (its payload's text straight from SQLite), not kept first.
    Statement row = search.isEmpty()
                        ? db.prepare(QStringLiteral("SELECT %1 FROM offline_invoices %2 LIMIT 50 OFFSET ?")
                                         .arg(kListedColumns, order))
                        : db.prepare(QStringLiteral("SELECT %1 FROM offline_invoices WHERE payload LIKE ? "
                                                    "%2 LIMIT 50 OFFSET ?")
                                         .arg(kListedColumns, order));
    if (search.isEmpty())
        row.bindAll({offset});
    else
        row.bindAll({QLatin1Char('%') + search + QLatin1Char('%'), offset});
    const QString needle = search.toLower();
    // The row is one of the search's when the customer (a sale without one is the walk-in customer's), the
    // invoice number or the row's id holds the text.
    const auto isHit = [&](const json& inv, const QString& id) {
        const json* customer = jsonField(inv, "customerName");
        const QString customerName = !customer || customer->is_null() ? QStringLiteral("Walk-in Customer")
                                                                      : readString(inv, "customerName");
        return customerName.toLower().contains(needle) || readString(inv, "invoiceNumber").toLower().contains(needle)
               || id.toLower().contains(needle);
    };
    // The same on the two members the walk read (their text as the whole read gives it: plain text
    // between quotes), without a document.
    const auto holdsNeedle = [&](const std::optional<std::string_view>& text, const QString& otherwise) {
        const QString value = text ? QString::fromUtf8(text->data(), qsizetype(text->size())) : otherwise;
        return value.toLower().contains(needle);
    };
    const auto isWalkedHit = [&](const SearchedMembers& members, const QString& id) {
        return holdsNeedle(members.customerName, QStringLiteral("Walk-in Customer"))
               || holdsNeedle(members.invoiceNumber, QString()) || id.toLower().contains(needle);
    };
    json result = json::array();
    while (row.step()) {
        const PayloadText payload(row);
        // Most rows the text matches somewhere else in the payload (a medicine, a date) are told apart by
        // the two members alone, without the document being built.
        // A row the walk was sure of is a hit as the whole read tells it: the same two members, the
        // walk-in customer put in for a missing or null name, and the row's id as localId.
        bool knownHit = false;
        if (!search.isEmpty()) {
            const SearchedMembers members(payload.view());
            if (members.known) {
                if (!isWalkedHit(members, row.column(IdColumn).toString()))
                    continue;
                knownHit = true;
            }
        }
        json inv;
        try {
            inv = listedInvoice(row, payload.view());
        } catch (const std::exception&) {
            continue; // a row that cannot be read is left out of the page
        }
        if (!search.isEmpty() && !knownHit && !isHit(inv, readString(inv, "localId")))
            continue;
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
