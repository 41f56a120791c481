#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/services/note_calls.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

// The client of the purchase-return calls: the purchase search and detail, the debit note itself and
// the debit-note history, each on its path with its texts.
class DebitNoteService {
public:
    using Calls = returns_replies::NoteCalls<PurchaseSearchItem, PurchaseDetail, DebitNoteResponse, CreateDebitNoteRequest>;
    static constexpr int historyPageSize = Calls::historyPageSize;

    explicit DebitNoteService(ApiClient& api);

    QCoro::Task<Result<std::vector<PurchaseSearchItem>>> searchPurchases(QString search) { return m_calls.search(std::move(search)); }
    QCoro::Task<Result<PurchaseDetail>> getPurchaseDetail(QString purchaseId) { return m_calls.document(std::move(purchaseId)); }
    // Only a 201 reply is a debit note.
    QCoro::Task<Result<DebitNoteResponse>> processDebitNote(CreateDebitNoteRequest request) { return m_calls.send(std::move(request)); }
    QCoro::Task<Result<std::vector<DebitNoteResponse>>> getDebitNotes(int page) { return m_calls.notes(page); }

private:
    Calls m_calls;
};

inline const Provider<DebitNoteService> debitNoteServiceProvider{
    QStringLiteral("debitNoteService"),
    [](Ref& ref) { return std::make_unique<DebitNoteService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
