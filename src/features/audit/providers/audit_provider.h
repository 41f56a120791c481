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

struct AuditState {
    bool isLoading = false;
    std::optional<QString> error;
    std::vector<AuditLog> items; // the page shown
    qint64 total = 0;
    int page = 1;
    int pageSize = 20;

    // total / pageSize rounded up, at least 1.
    int pageCount() const { return int(std::max<qint64>(1, (total + pageSize - 1) / pageSize)); }
    bool hasNextPage() const { return page < (total + pageSize - 1) / pageSize; }
};

class AuditNotifier : public StateNotifier<AuditState> {
    Q_OBJECT
public:
    // Loads page 1 at once (not awaited).
    AuditNotifier(AuditService& service, AuditFilters filters);

    const AuditFilters& filters() const { return m_filters; }

    QCoro::Task<void> loadFirstPage();
    // Nothing while a load runs, or past the last page / before the first.
    QCoro::Task<void> nextPage();
    QCoro::Task<void> previousPage();
    // Another size goes back to page 1; the size in use does nothing.
    QCoro::Task<void> setPageSize(int size);

private:
    void showPages();

    AuditFilters m_filters;
    // The page asked for is the page shown, also when it fails.
    PagedList<AuditLog> m_pages;
};

using AuditFiltersHolder = StateController<AuditFilters>;

extern const Provider<AuditFiltersHolder> auditFiltersProvider;
extern const Provider<AuditNotifier> auditLogsProvider;

} // namespace kelvora
