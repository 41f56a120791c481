/*
 * Sends each invoice request through the shared ApiClient and turns the reply into a Result. The
 * methods follow one pattern: build the path or query, await the call inside a try, check the
 * reply, then return a Success with the value or a Failure with a text. An ApiError becomes a
 * Failure, while an exception of another type leaves the coroutine and reaches whoever awaits it.
 * The calls keep no state in the service, so they need no order among themselves.
 */
#include "services/invoice_service.h"

#include <stdexcept>

namespace kelvora {

namespace {

// The error's own message wins, and the fallback stands in only when that is empty. No status code
// is passed, unlike the Failure made from a reply that did arrive.
Failure networkFailure(const ApiError& e, const char* fallback)
{
    const QString own = e.message();
    return Failure(own.isEmpty() ? QString::fromUtf8(fallback) : own);
}

// A reply of status 200 with a body; the shape errors of a body are raised to the caller.
bool hasBody(const ApiResponse& r) { return r.statusCode == 200 && !r.body.isEmpty() && !r.data.is_null(); }

} // namespace

QCoro::Task<Result<json>> InvoiceService::getInvoices(int page, QString search)
{
    ApiQuery q;
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QStringLiteral("50"));
    if (!search.isEmpty())
        q.add(QStringLiteral("search"), search);
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/invoice"), q);
        // A 200 reply with an empty body fails here too, so the Failure can carry status 200; the
        // code alone does not tell a caller what went wrong.
        if (!hasBody(r))
            co_return Failure(QStringLiteral("Failed to load invoices"), r.statusCode);
        json items = requiredList(r.data, "items");
        co_return Success{std::move(items)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, "Network error fetching invoices");
    }
}

QCoro::Task<Result<InvoicePage>> InvoiceService::getInvoicesWithTotal(int page, int pageSize)
{
    ApiQuery q;
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(pageSize));
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/invoice"), q);
        if (!hasBody(r))
            co_return Failure(QStringLiteral("Failed to load invoices"), r.statusCode);
        InvoicePage result;
        result.items = requiredList(r.data, "items");
        // When no value comes back for a total, the page keeps the 0 and 1 that InvoicePage starts
        // from, so a total of 0 does not prove that the list is empty.
        result.total = strictOptInt(r.data, "total").value_or(0);
        result.totalPages = strictOptInt(r.data, "totalPages").value_or(1);
        co_return Success{std::move(result)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, "Network error fetching invoices");
    }
}

QCoro::Task<Result<json>> InvoiceService::getInvoiceById(QString id)
{
    const ApiPath path = ApiPath("/api/invoice") / id;
    try {
        const ApiResponse r = co_await m_api.get(path);
        if (!hasBody(r))
            co_return Failure(QStringLiteral("Failed to load invoice details"), r.statusCode);
        // The handler below does not catch a runtime_error, so a body such as a JSON array reaches
        // the caller as an exception and not as a Failure.
        if (!r.data.is_object())
            throw std::runtime_error("The invoice is not an object");
        json invoice = r.data;
        co_return Success{std::move(invoice)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, "Network error fetching invoice");
    }
}

QCoro::Task<Result<json>> InvoiceService::getInvoicesByMedicineId(QString medicineId, int pageSize)
{
    const ApiPath path = ApiPath("/api/invoice/by-medicine") / medicineId;
    ApiQuery q;
    // Only page 1 is asked for, so a caller who wants more rows raises pageSize.
    q.add(QStringLiteral("page"), QStringLiteral("1")).add(QStringLiteral("pageSize"), QString::number(pageSize));
    try {
        const ApiResponse r = co_await m_api.get(path, q);
        if (!hasBody(r))
            co_return Failure(QStringLiteral("Failed to load invoices"), r.statusCode);
        json items = requiredList(r.data, "items");
        co_return Success{std::move(items)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, "Network error fetching invoices");
    }
}

QCoro::Task<Result<bool>> InvoiceService::markInvoicePaid(QString invoiceId, QString paymentMode, double amount)
{
    const ApiPath path = ApiPath("/api/invoice") / invoiceId / "mark-paid";
    json body = json::object();
    body["amount"] = amount;
    body["paymentMode"] = paymentMode.toStdString();
    try {
        const ApiResponse r = co_await m_api.put(path, body);
        // Only the status counts here: a 200 without a body is a success, which hasBody would turn
        // down.
        if (r.statusCode != 200)
            co_return Failure(QStringLiteral("Failed to record payment"), r.statusCode);
        co_return Success{true};
    } catch (const ApiError& e) {
        co_return networkFailure(e, "Network error recording payment");
    }
}

QCoro::Task<Result<QString>> InvoiceService::deleteInvoice(QString invoiceId)
{
    const ApiPath path = ApiPath("/api/invoice") / invoiceId;
    try {
        const ApiResponse r = co_await m_api.del(path);
        // 204 is HTTP's success without content, so no body is required; the fixed text below then
        // serves as the message.
        if (r.statusCode != 200 && r.statusCode != 204)
            co_return Failure(QStringLiteral("Failed to delete invoice"), r.statusCode);
        const json* message = jsonField(r.data, "message");
        QString text = message && !message->is_null() ? jsonText(*message) : QStringLiteral("Invoice deleted successfully");
        co_return Success{std::move(text)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, "Network error deleting invoice");
    }
}

} // namespace kelvora
