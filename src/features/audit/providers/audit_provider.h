#pragma once

// The audit log's filters (a value the screen replaces as a whole) and the log's holder, made anew with
// each new filters value and on the screen's refresh, which loads page 1 of 20 at once. Of overlapping
// loads (a page size chosen while a page loads) only the latest request's reply is applied.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/audit/models/audit_log.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <optional>
#include <vector>

namespace kelvora {

class AuditService;

// The rows are the page shown.
struct AuditState : PagedListState<AuditLog> {
    // The page on its way, else the page shown.
    int page() const { return loadingPage > 0 ? loadingPage : currentPage; }
    // total / pageSize rounded up, at least 1.
    int pageCount() const { return int(std::max<qint64>(1, (total + pageSize - 1) / pageSize)); }
    bool hasNextPage() const { return page() < (total + pageSize - 1) / pageSize; }
};

// The page asked for is the page shown, also when it fails. loadNextPage and loadPreviousPage do nothing
// while a load runs, or past the last page / before the first; setPageSize goes back to page 1, the size
// in use doing nothing.
class AuditNotifier : public PagedList<AuditLog, AuditState> {
    Q_OBJECT
public:
    // Loads page 1 at once (not awaited).
    AuditNotifier(AuditService& service, AuditFilters filters);

    const AuditFilters& filters() const { return m_filters; }

private:
    AuditFilters m_filters;
};

using AuditFiltersHolder = StateController<AuditFilters>;

extern const Provider<AuditFiltersHolder> auditFiltersProvider;
extern const Provider<AuditNotifier> auditLogsProvider;

} // namespace kelvora
