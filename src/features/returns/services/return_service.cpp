#include "features/returns/services/return_service.h"

#include "features/returns/services/reply_reading.h"

namespace kelvora {

using namespace returns_replies;

namespace {

std::vector<InvoiceSearchItem> readHits(const json& body)
{
    return readRecords<InvoiceSearchItem>(requiredList(body, "items"), "items");
}

InvoiceDetail readInvoice(const json& body)
{
    if (!body.is_object())
        throw JsonKindError("invoice", "an object");
    return InvoiceDetail::fromJson(body);
}

CreditNoteResponse readCreditNote(const json& body)
{
    if (!body.is_object())
        throw JsonKindError("credit note", "an object");
    return CreditNoteResponse::fromJson(body);
}

std::vector<CreditNoteResponse> readCreditNotes(const json& body)
{
    return readRecords<CreditNoteResponse>(body, "credit notes");
}

} // namespace

QCoro::Task<Result<std::vector<InvoiceSearchItem>>> ReturnService::searchInvoices(QString query)
{
    ApiQuery q;
    q.add(QStringLiteral("search"), query).add(QStringLiteral("page"), QStringLiteral("1")).add(QStringLiteral("pageSize"), QStringLiteral("10"));
    co_return co_await readReply(m_api.get(ApiPath("/api/invoice"), q), 200, QStringLiteral("Search failed"), &readHits);
}

QCoro::Task<Result<InvoiceDetail>> ReturnService::getInvoiceDetail(QString invoiceId)
{
    co_return co_await readReply(m_api.get(ApiPath("/api/invoice") / invoiceId), 200,
                                 QStringLiteral("Failed to load invoice"), &readInvoice);
}

QCoro::Task<Result<CreditNoteResponse>> ReturnService::processReturn(CreateReturnRequest request)
{
    co_return co_await readReply(m_api.post(ApiPath("/api/return"), request.toJson()), 201,
                                 QStringLiteral("Failed to process return"), &readCreditNote, true);
}

QCoro::Task<Result<std::vector<CreditNoteResponse>>> ReturnService::getReturns(int page)
{
    ApiQuery q;
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(historyPageSize));
    co_return co_await readReply(m_api.get(ApiPath("/api/return"), q), 200, QStringLiteral("Failed to load returns"),
                                 &readCreditNotes);
}

} // namespace kelvora
