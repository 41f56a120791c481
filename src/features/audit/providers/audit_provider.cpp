/*
 * Supplies the filters' holder and the log's holder. The log's provider watches the filters, so a
 * new filters value builds a new AuditNotifier, and the pages it asks for are read through
 * pageOf().
 */
#include "features/audit/providers/audit_provider.h"

#include "core/exception_text.h"
#include "core/guarded.h"
#include "features/audit/services/audit_service.h"

namespace kelvora {

const Provider<AuditFiltersHolder> auditFiltersProvider{
    QStringLiteral("auditFilters"), [](Ref&) { return std::make_unique<AuditFiltersHolder>(); }, Lifetime::signedIn};

const Provider<AuditNotifier> auditLogsProvider{
    QStringLiteral("auditLogs"),
    [](Ref& ref) {
        const AuditFilters filters = ref.watchState(auditFiltersProvider).state();
        return std::make_unique<AuditNotifier>(ref.watch(auditServiceProvider), filters);
    },
    Lifetime::signedIn};

namespace {

// Turns an exception of the service into a Failure with its text. The filters come by value
// because the coroutine keeps them while suspended; the service is a reference and must outlive
// the call.
QCoro::Task<Result<PageReply<AuditLog>>> pageOf(AuditService& service, int page, int size, AuditFilters filters)
{
    Result<PageReply<AuditLog>> read = Failure(QString());
    try {
        QCoro::Task<AuditPage> call = service.fetchAuditLogs(page, size, filters);
        AuditPage received = co_await std::move(call);
        read = Success{PageReply<AuditLog>{.items = std::move(received.items), .total = received.total}};
    } catch (...) {
        read = Failure(exceptionText(std::current_exception()));
    }
    co_return read;
}

} // namespace

// The base is built before m_filters, so the lambda has its own copy of the filters before they
// are moved.
AuditNotifier::AuditNotifier(AuditService& service, AuditFilters filters)
    : PagedList([&service, filters](Ask ask) { return pageOf(service, ask.page, ask.pageSize, filters); },
                {.pageSize = 20, .end = PageEnd::total, .appends = false, .failedPageStays = true}),
      m_filters(std::move(filters))
{
}

} // namespace kelvora
