#pragma once

// The client of the audit log: one page of entries with the filters. Throws on failure, with the text
// "Exception: " and the reason, which the log's holder shows.

#include "core/container/provider_container.h"
#include "features/audit/models/audit_log.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

class ApiClient;

struct AuditPage {
    std::vector<AuditLog> items;
    qint64 total = 0;
};

class AuditService {
public:
    explicit AuditService(ApiClient& api) : m_api(api) {}

    QCoro::Task<AuditPage> fetchAuditLogs(int page, int pageSize, AuditFilters filters);

    // The reply's entries and total: an array is every entry; an object has them under `data` (else
    // `items`) and the count under `totalCount` (else `TotalCount`, else 0). Throws as fetchAuditLogs.
    static AuditPage readPage(const json& body, const QDateTime& now);

private:
    ApiClient& m_api;
};

// Made over the shared client as it is when first read, and anew with it.
extern const Provider<AuditService> auditServiceProvider;

} // namespace kelvora
