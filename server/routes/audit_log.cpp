// The audit log: every addition, change and deletion of the tenant's business records that a signed-in
// user's request makes is written down (who, when, the record's fields before and after) by one hook on
// the store; demo data and the server's own set-up are not. So are changes of the store's settings and
// of the e-invoice and e-way bill settings, with passwords written as "********" and pictures by their
// length only. GET /api/v1/audit-logs, administrators only,
// lists the entries newest first: ?page=&pageSize=&startDate=&endDate=&action=&entityType=, the dates as
// local date-times ("2025-03-01T00:00:00.000", the end date standing for its whole day); the reply is
// {"data": [...], "totalCount"}.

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

// A record as the log writes it: no secret, no picture's bytes.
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

int positive(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? v : fallback;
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
    std::vector<json> matching;
    for (json& entry : ctx.store.list(request.tenantId(), kAuditLogs, query).items) {
        const QDate when = tenantDay(QDateTime::fromString(textField(entry, "createdAt"), Qt::ISODateWithMs));
        if ((from.isValid() && when < from) || (to.isValid() && when > to))
            continue;
        entry.erase("id");
        matching.push_back(std::move(entry));
    }
    json data = json::array();
    const qint64 total = qint64(matching.size());
    // Newest first: the store keeps them in the order they were written.
    for (qint64 i = total - 1 - qint64(page - 1) * pageSize, n = 0; i >= 0 && n < pageSize; --i, ++n)
        data.push_back(std::move(matching[size_t(i)]));
    return Response::ofJson(json{{"data", std::move(data)}, {"totalCount", total}});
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
