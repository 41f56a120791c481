#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/returns/models/debit_note.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kelvora {

// The client of the purchase-return calls: the purchase search and detail, the debit note itself and
// the debit-note history. Holds nothing but the shared client.
class DebitNoteService {
public:
    static constexpr int historyPageSize = 50;

    explicit DebitNoteService(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<std::vector<PurchaseSearchItem>>> searchPurchases(QString search);
    QCoro::Task<Result<PurchaseDetail>> getPurchaseDetail(QString purchaseId);
    // Only a 201 reply is a debit note.
    QCoro::Task<Result<DebitNoteResponse>> processDebitNote(CreateDebitNoteRequest request);
    QCoro::Task<Result<std::vector<DebitNoteResponse>>> getDebitNotes(int page);

private:
    ApiClient& m_api;
};

inline const Provider<DebitNoteService> debitNoteServiceProvider{
    QStringLiteral("debitNoteService"),
    [](Ref& ref) { return std::make_unique<DebitNoteService>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
