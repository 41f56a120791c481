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

AuditNotifier::AuditNotifier(AuditService& service, AuditFilters filters)
    : m_service(service), m_filters(std::move(filters))
{
    loadFirstPage();
}

AuditNotifier::~AuditNotifier()
{
    endGuards(this);
}

QCoro::Task<void> AuditNotifier::loadFirstPage()
{
    update([](AuditState& s) {
        s.isLoading = true;
        s.page = 1;
        s.error.reset();
    });
    co_await fetch();
}

QCoro::Task<void> AuditNotifier::nextPage()
{
    if (state().isLoading || !state().hasNextPage())
        co_return;
    update([](AuditState& s) {
        s.isLoading = true;
        s.page += 1;
        s.error.reset();
    });
    co_await fetch();
}

QCoro::Task<void> AuditNotifier::previousPage()
{
    if (state().isLoading || state().page <= 1)
        co_return;
    update([](AuditState& s) {
        s.isLoading = true;
        s.page -= 1;
        s.error.reset();
    });
    co_await fetch();
}

QCoro::Task<void> AuditNotifier::setPageSize(int size)
{
    if (size == state().pageSize)
        co_return;
    update([size](AuditState& s) {
        s.isLoading = true;
        s.pageSize = size;
        s.page = 1;
        s.error.reset();
    });
    co_await fetch();
}

QCoro::Task<void> AuditNotifier::fetch()
{
    const Guarded<AuditNotifier> self(this);
    const quint64 generation = m_generation.next();
    std::optional<AuditPage> received;
    QString failure;
    try {
        QCoro::Task<AuditPage> call = m_service.fetchAuditLogs(state().page, state().pageSize, m_filters);
        received = co_await std::move(call);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // A later request supersedes this one: its reply decides.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    update([&](AuditState& s) {
        s.isLoading = false;
        if (received) {
            s.items = std::move(received->items);
            s.total = received->total;
        } else {
            s.error = failure;
        }
    });
}

} // namespace kelvora
