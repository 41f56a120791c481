#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/returns/models/sales_return.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

// The client of the sales-return calls: the invoice search and detail, the return itself and the
// credit-note history. Holds nothing but the shared client.
class ReturnService {
public:
    static constexpr int historyPageSize = 50;

    explicit ReturnService(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<std::vector<InvoiceSearchItem>>> searchInvoices(QString query);
    QCoro::Task<Result<InvoiceDetail>> getInvoiceDetail(QString invoiceId);
    // Only a 201 reply is a credit note.
    QCoro::Task<Result<CreditNoteResponse>> processReturn(CreateReturnRequest request);
    QCoro::Task<Result<std::vector<CreditNoteResponse>>> getReturns(int page);

private:
    ApiClient& m_api;
};

inline const Provider<ReturnService> returnServiceProvider{
    QStringLiteral("returnService"), [](Ref& ref) { return std::make_unique<ReturnService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
