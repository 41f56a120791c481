#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/returns/models/sales_return.h"
#include "features/returns/services/note_calls.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

// The client of the sales-return calls: the invoice search and detail, the return itself and the
// credit-note history, each on its path with its texts.
class ReturnService {
public:
    using Calls = returns_replies::NoteCalls<InvoiceSearchItem, InvoiceDetail, CreditNoteResponse, CreateReturnRequest>;
    static constexpr int historyPageSize = Calls::historyPageSize;

    explicit ReturnService(ApiClient& api);

    QCoro::Task<Result<std::vector<InvoiceSearchItem>>> searchInvoices(QString query) { return m_calls.search(std::move(query)); }
    QCoro::Task<Result<InvoiceDetail>> getInvoiceDetail(QString invoiceId) { return m_calls.document(std::move(invoiceId)); }
    // Only a 201 reply is a credit note.
    QCoro::Task<Result<CreditNoteResponse>> processReturn(CreateReturnRequest request) { return m_calls.send(std::move(request)); }
    QCoro::Task<Result<std::vector<CreditNoteResponse>>> getReturns(int page) { return m_calls.notes(page); }

private:
    Calls m_calls;
};

inline const Provider<ReturnService> returnServiceProvider{
    QStringLiteral("returnService"), [](Ref& ref) { return std::make_unique<ReturnService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
