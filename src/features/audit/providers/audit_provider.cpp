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

AuditNotifier::AuditNotifier(AuditService& service, AuditFilters filters)
    : m_filters(std::move(filters)),
      m_pages([&service, filters = m_filters](PagedList<AuditLog>::Ask ask) {
          return pageOf(service, ask.page, ask.pageSize, filters);
      },
              {.pageSize = 20, .end = PageEnd::total, .appends = false, .failedPageStays = true})
{
    connect(&m_pages, &StateNotifierBase::changed, this, &AuditNotifier::showPages);
    showPages();
}

void AuditNotifier::showPages()
{
    const PagedListState<AuditLog>& pages = m_pages.state();
    update([&](AuditState& s) {
        s.isLoading = pages.isLoading;
        s.error = pages.errorMessage;
        s.items = pages.items;
        s.total = pages.total;
        s.page = pages.loadingPage > 0 ? pages.loadingPage : pages.currentPage;
        s.pageSize = pages.pageSize;
    });
}

QCoro::Task<void> AuditNotifier::loadFirstPage()
{
    return m_pages.loadFirstPage();
}

QCoro::Task<void> AuditNotifier::nextPage()
{
    return m_pages.loadNextPage();
}

QCoro::Task<void> AuditNotifier::previousPage()
{
    return m_pages.loadPreviousPage();
}

QCoro::Task<void> AuditNotifier::setPageSize(int size)
{
    return m_pages.setPageSize(size);
}

} // namespace kelvora
