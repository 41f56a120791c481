#include "features/returns/services/debit_note_service.h"

#include "features/returns/services/reply_reading.h"

namespace kelvora {

using namespace returns_replies;

namespace {

std::vector<PurchaseSearchItem> readHits(const json& body)
{
    return readRecords<PurchaseSearchItem>(requiredList(body, "items"), "items");
}

PurchaseDetail readPurchase(const json& body)
{
    if (!body.is_object())
        throw JsonKindError("purchase", "an object");
    return PurchaseDetail::fromJson(body);
}

DebitNoteResponse readDebitNote(const json& body)
{
    if (!body.is_object())
        throw JsonKindError("debit note", "an object");
    return DebitNoteResponse::fromJson(body);
}

std::vector<DebitNoteResponse> readDebitNotes(const json& body)
{
    return readRecords<DebitNoteResponse>(body, "debit notes");
}

} // namespace

QCoro::Task<Result<std::vector<PurchaseSearchItem>>> DebitNoteService::searchPurchases(QString search)
{
    ApiQuery q;
    q.add(QStringLiteral("search"), search).add(QStringLiteral("page"), QStringLiteral("1")).add(QStringLiteral("pageSize"), QStringLiteral("10"));
    co_return co_await readReply(m_api.get(ApiPath("/api/purchase"), q), 200, QStringLiteral("Search failed"), &readHits);
}

QCoro::Task<Result<PurchaseDetail>> DebitNoteService::getPurchaseDetail(QString purchaseId)
{
    co_return co_await readReply(m_api.get(ApiPath("/api/purchase") / purchaseId), 200,
                                 QStringLiteral("Failed to load purchase"), &readPurchase);
}

QCoro::Task<Result<DebitNoteResponse>> DebitNoteService::processDebitNote(CreateDebitNoteRequest request)
{
    co_return co_await readReply(m_api.post(ApiPath("/api/debitnote"), request.toJson()), 201,
                                 QStringLiteral("Failed to process debit note"), &readDebitNote, true);
}

QCoro::Task<Result<std::vector<DebitNoteResponse>>> DebitNoteService::getDebitNotes(int page)
{
    ApiQuery q;
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(historyPageSize));
    co_return co_await readReply(m_api.get(ApiPath("/api/debitnote"), q), 200, QStringLiteral("Failed to load debit notes"),
                                 &readDebitNotes);
}

} // namespace kelvora
