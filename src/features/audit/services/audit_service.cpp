/*
 * Fetches one page of the audit log over HTTP and turns the JSON reply into entries and a total.
 * fetchAuditLogs builds the query, awaits the client and checks the status, then hands the body to
 * readPage, which accepts either a bare array or an object. Request and reading failures go
 * through fail, so callers get a std::runtime_error whose text starts with "Exception: ".
 */
#include "features/audit/services/audit_service.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "services/api_client.h"

#include <stdexcept>

namespace kelvora {

// The service holds a reference to the client, not a copy, so it must not outlive it; watching the
// client's provider ties the two together.
const Provider<AuditService> auditServiceProvider{
    QStringLiteral("auditService"),
    [](Ref& ref) { return std::make_unique<AuditService>(ref.watch(httpClientProvider)); }};

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error((QStringLiteral("Exception: ") + message).toStdString());
}

} // namespace

AuditPage AuditService::readPage(const json& body, const QDateTime& now)
{
    AuditPage page;
    const json* entries = nullptr;
    if (body.is_array()) {
        entries = &body;
        page.total = qint64(body.size());
    } else if (body.is_object()) {
        // The first key present decides, even if its value is unusable: a count sent as the text
        // "12" is refused, not skipped in favour of the second spelling.
        for (const char* key : {"totalCount", "TotalCount"})
            if (body.contains(key)) {
                if (!body[key].is_number_integer())
                    fail(QStringLiteral("The audit log could not be read (%1 is not a whole number)").arg(QLatin1String(key)));
                page.total = body[key].get<qint64>();
                break;
            }
        for (const char* key : {"data", "items"})
            if (body.contains(key)) {
                entries = &body[key];
                break;
            }
    } else {
        fail(QStringLiteral("Failed to load audit logs"));
    }
    // Missing or null entries give an empty page that keeps the total read above.
    if (entries && !entries->is_null()) {
        if (!entries->is_array())
            fail(QStringLiteral("The audit log could not be read (the entries are not a list)"));
        // One unreadable entry refuses the whole page, so a gap in the log is reported and not
        // hidden.
        try {
            for (const json& entry : *entries)
                page.items.push_back(AuditLog::fromJson(entry, now));
        } catch (const std::exception& e) {
            fail(QStringLiteral("The audit log could not be read (%1)").arg(QString::fromUtf8(e.what())));
        }
    }
    return page;
}

// The filters are taken by value because the coroutine can outlive the caller's expression; a
// reference parameter could dangle once it suspends.
QCoro::Task<AuditPage> AuditService::fetchAuditLogs(int page, int pageSize, AuditFilters filters)
{
    ApiQuery query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("pageSize"), QString::number(pageSize));
    if (filters.startDate)
        query.add(QStringLiteral("startDate"), isoLocal(QDateTime(*filters.startDate, QTime(0, 0))));
    if (filters.endDate)
        query.add(QStringLiteral("endDate"), isoLocal(QDateTime(*filters.endDate, QTime(0, 0))));
    if (filters.action && !filters.action->isEmpty())
        query.add(QStringLiteral("action"), *filters.action);
    if (filters.entityType && !filters.entityType->isEmpty())
        query.add(QStringLiteral("entityType"), *filters.entityType);
    ApiResponse reply;
    try {
        reply = co_await m_api.get("/api/v1/audit-logs", std::move(query));
    } catch (const ApiError& e) {
        fail(e.message().isEmpty() ? QStringLiteral("Network error fetching audit logs") : e.message());
    }
    // Any status but 200 is a failure here, including other 2xx codes, and so is a null body.
    if (reply.statusCode != 200 || reply.data.is_null())
        fail(QStringLiteral("Failed to load audit logs"));
    AuditPage read = readPage(reply.data, Clock::now());
    co_return read;
}

} // namespace kelvora
