// The audit log: every addition, change and deletion of the tenant's business records that a signed-in
// user's request makes is written down (who, when, the record's fields before and after) by one hook on
// the store; demo data and the server's own set-up are not. So are changes of the store's settings and
// of the e-invoice and e-way bill settings, with passwords written as "********" and pictures by their
// length only. A record is written bounded: a text member past 1,000 bytes by its start and its length,
// a list past 500 entries by its first 500, so an entry stays small whatever a record holds. GET
// /api/v1/audit-logs, administrators only,
// lists the entries newest first: ?page=&pageSize=&startDate=&endDate=&action=&entityType=, the dates as
// local date-times ("2025-03-01T00:00:00.000", the end date standing for its whole day); the reply is
// {"data": [...], "totalCount"}. The page is chosen in SQL: only its entries are read.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/tenant_clock.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>

#include <map>

namespace kelvora::server {

namespace {

const QString kAuditLogs = QStringLiteral("audit_logs");
const QString kUsers = QStringLiteral("users");

// The collections whose changes are logged, with the kind of record each holds.
const std::map<QString, QString>& auditedKinds()
{
    static const std::map<QString, QString> kinds{
        {QStringLiteral("medicines"), QStringLiteral("Medicine")},
        {QStringLiteral("invoices"), QStringLiteral("Invoice")},
        {QStringLiteral("purchases"), QStringLiteral("Purchase")},
        {QStringLiteral("customers"), QStringLiteral("Customer")},
        {QStringLiteral("suppliers"), QStringLiteral("Supplier")},
        {QStringLiteral("categories"), QStringLiteral("Category")},
        {QStringLiteral("manufacturers"), QStringLiteral("Manufacturer")},
        {QStringLiteral("creditNotes"), QStringLiteral("CreditNote")},
        {QStringLiteral("debitNotes"), QStringLiteral("DebitNote")},
        {QStringLiteral("challans"), QStringLiteral("Challan")},
        {QStringLiteral("challanItems"), QStringLiteral("ChallanItem")},
        {QStringLiteral("expenses"), QStringLiteral("OperatingExpense")},
        {QStringLiteral("operatingExpenses"), QStringLiteral("OperatingExpense")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
    };
    return kinds;
}

// The kind of a settings record, by its id.
QString settingsKind(const QString& id)
{
    if (id == QLatin1String("store"))
        return QStringLiteral("StoreSettings");
    if (id == QLatin1String("einvoice"))
        return QStringLiteral("EInvoiceSettings");
    if (id == QLatin1String("ewaybill"))
        return QStringLiteral("EwaybillSettings");
    return QStringLiteral("Settings");
}

constexpr size_t kLoggedTextBytes = 1000;
constexpr size_t kLoggedListEntries = 500;

// A value as the log keeps it: texts past kLoggedTextBytes cut (at a character's start) and followed by
// how many characters the whole text has, lists past kLoggedListEntries cut, at every depth.
void bound(json& value)
{
    if (value.is_string()) {
        std::string& text = value.get_ref<std::string&>();
        if (text.size() <= kLoggedTextBytes)
            return;
        size_t characters = 0;
        for (const char byte : text)
            characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        size_t cut = kLoggedTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        text += "\u2026 (" + QStringLiteral("%L1").arg(qulonglong(characters)).toStdString() + " characters)";
    } else if (value.is_array()) {
        if (value.size() > kLoggedListEntries)
            value.erase(value.begin() + std::ptrdiff_t(kLoggedListEntries), value.end());
        for (json& element : value)
            bound(element);
    } else if (value.is_object()) {
        for (json& member : value)
            bound(member);
    }
}

// A record as the log writes it: no secret, no picture's bytes, no text or list past its bound.
std::string loggedText(const std::optional<json>& doc)
{
    if (!doc)
        return "{}";
    json shown = *doc;
    if (shown.is_object()) {
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            if (key.contains(QLatin1String("password"), Qt::CaseInsensitive) && it->is_string() && !it->get<std::string>().empty())
                *it = "********";
            else if ((key == QLatin1String("storeLogo") || key == QLatin1String("storeSignature")) && it->is_string())
                *it = "(" + std::to_string(it->get<std::string>().size()) + " characters)";
        }
    }
    bound(shown);
    return shown.dump();
}

QString userNameOf(ServerContext& ctx, const AuthUser& user)
{
    if (const auto profile = ctx.store.get(user.tenantId, kUsers, user.userId)) {
        const QString name = textField(*profile, "fullName");
        if (!name.isEmpty())
            return name;
    }
    return user.email;
}

// A change a signed-in user's request makes to a logged kind of record of their own tenant.
bool logged(ServerContext& ctx, const QString& scope, const QString& collection)
{
    return ctx.actingUser && ctx.actingUser->tenantId == scope && auditedKinds().count(collection) > 0;
}

void record(ServerContext& ctx, const QString& scope, const QString& collection, const QString& id,
            const std::optional<json>& before, const std::optional<json>& after)
{
    const auto kind = auditedKinds().find(collection);
    if (before && after && *before == *after)
        return;
    const QString action = !before ? QStringLiteral("Added") : !after ? QStringLiteral("Deleted") : QStringLiteral("Modified");
    json entry{{"createdAt", toStd(serverNowUtc().toString(Qt::ISODateWithMs))},
               {"userName", toStd(userNameOf(ctx, *ctx.actingUser))},
               {"userId", toStd(ctx.actingUser->userId)},
               {"action", toStd(action)},
               {"entityType", toStd(collection == QLatin1String("settings") ? settingsKind(id) : kind->second)},
               {"entityId", toStd(id)},
               {"oldValue", loggedText(before)},
               {"newValue", loggedText(after)}};
    ctx.store.insert(scope, kAuditLogs, std::move(entry));
}

Response listAuditLogs(ServerContext& ctx, Request& request)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 20), 500);
    const auto day = [&](const char* key) {
        const QString text = request.queryValue(QString::fromLatin1(key));
        return text.isEmpty() ? QDate() : tenantDay(QDateTime::fromString(text, Qt::ISODateWithMs));
    };
    const QDate from = day("startDate");
    const QDate to = day("endDate");
    if ((!request.queryValue(QStringLiteral("startDate")).isEmpty() && !from.isValid())
        || (!request.queryValue(QStringLiteral("endDate")).isEmpty() && !to.isValid()))
        return Response::error(400, QStringLiteral("startDate and endDate must be date-times"));
    ListQuery query;
    for (const char* key : {"action", "entityType"})
        if (const QString value = request.queryValue(QString::fromLatin1(key)); !value.isEmpty())
            query.equals.emplace_back(QString::fromLatin1(key), value);
    // The tenant's days as UTC moments, in the form the entries are written in (so they compare as text).
    const auto startOf = [](const QDate& day) {
        return QDateTime(day, QTime(0, 0), tenantZone()).toUTC().toString(Qt::ISODateWithMs);
    };
    if (from.isValid() || to.isValid())
        query.ranges.push_back({QStringLiteral("createdAt"), from.isValid() ? startOf(from) : QString(),
                                to.isValid() ? startOf(to.addDays(1)) : QString()});
    // Newest first: the store keeps them in the order they were written.
    query.descending = true;
    query.offset = qint64(page - 1) * pageSize;
    query.limit = pageSize;
    ListResult found = ctx.store.list(request.tenantId(), kAuditLogs, query);
    json data = json::array();
    for (json& entry : found.items) {
        entry.erase("id");
        data.push_back(std::move(entry));
    }
    return Response::ofJson(json{{"data", std::move(data)}, {"totalCount", found.total}});
}

void registerAuditLogRoutes(ServerContext& ctx)
{
    ctx.store.setChangeHook(
        [&ctx](const QString& scope, const QString& collection) { return logged(ctx, scope, collection); },
        [&ctx](const QString& scope, const QString& collection, const QString& id, const std::optional<json>& before,
               const std::optional<json>& after) { record(ctx, scope, collection, id, before, after); });
    ctx.router.get(QStringLiteral("/api/v1/audit-logs"), Access::Admin,
                   [&ctx](Request& request) { return listAuditLogs(ctx, request); });
}

}  // namespace

KELVORA_ROUTE_FAMILY(audit_log, registerAuditLogRoutes, nullptr)

}  // namespace kelvora::server
