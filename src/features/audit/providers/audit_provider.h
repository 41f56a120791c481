#pragma once

// The audit log's filters (a value the screen replaces as a whole) and the log's holder, made anew with
// each new filters value and on the screen's refresh, which loads page 1 of 20 at once. Of overlapping
// loads (a page size chosen while a page loads) only the latest request's reply is applied.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "features/audit/models/audit_log.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

class AuditService;

// The rows are the page shown (page(), pageCount() and hasNextPage() are the paged list's).
struct AuditState : PagedListState<AuditLog> {};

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
