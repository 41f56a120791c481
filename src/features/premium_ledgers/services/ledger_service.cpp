/*
 * Turns a ledger's path and period into an API request and the reply into a Result. The ledger
 * calls choose a path below kLedgers and a query and pass them to load(), which sends the request,
 * checks the status and parses the JSON in a background job. download() sends its request the same
 * way but returns the body unparsed. Both word a rejected reply through refusal(). Nothing is kept
 * between calls except the client reference, so the client must outlive a running call.
 */
#include "features/premium_ledgers/services/ledger_service.h"

#include "core/background_jobs.h"
#include "core/date_text.h"
#include "core/json_readers.h"
#include "services/api_client.h"

namespace kelvora {
namespace {

const ApiPath kLedgers("/api/v1/ledgers");

// The server's message is used only when the reply is JSON and the message is more than blanks;
// otherwise a 503 reads "Request failed (503)". The status travels with the failure in both cases.
Failure refusal(const ApiResponse& r)
{
    const std::optional<QString> message = r.isJson ? readOptString(r.data, "message") : std::nullopt;
    return Failure(message && !message->trimmed().isEmpty() ? *message
                                                            : QStringLiteral("Request failed (%1)").arg(r.statusCode),
                   r.statusCode);
}

} // namespace

// The conversion to local time comes before the date is taken, so 4 Jan 20:00 UTC goes out as
// 2025-01-05 on a machine at UTC+5:30. A missing bound adds no parameter.
ApiQuery LedgerService::dayQuery(const LedgerPeriod& period)
{
    ApiQuery query;
    if (period.start)
        query.add(QStringLiteral("startDate"), period.start->toLocalTime().date().toString(Qt::ISODate));
    if (period.end)
        query.add(QStringLiteral("endDate"), period.end->toLocalTime().date().toString(Qt::ISODate));
    return query;
}

ApiQuery LedgerService::momentQuery(const LedgerPeriod& period)
{
    ApiQuery query;
    if (period.start)
        query.add(QStringLiteral("startDate"), isoLocal(*period.start));
    if (period.end)
        query.add(QStringLiteral("endDate"), isoLocal(*period.end));
    return query;
}

template <class T>
QCoro::Task<Result<T>> LedgerService::load(ApiPath path, ApiQuery query)
{
    ApiRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    try {
        ApiResponse r = co_await m_api.send(std::move(request));
        if (r.statusCode < 200 || r.statusCode > 299)
            co_return refusal(r);
        // A ledger runs to thousands of lines: read and freed away from the window.
        auto read = [data = std::make_shared<json>(std::move(r.data))]() -> Result<T> {
            // Parse errors are caught inside the job, so a malformed reply becomes a failure
            // without a status code.
            try {
                return Success<T>{T::fromJson(*data)};
            } catch (const std::exception& e) {
                return Failure(QString::fromUtf8(e.what()));
            }
        };
        co_return co_await inBackground(std::move(read));
    } catch (const ApiError& e) {
        co_return Failure(e.message(), e.statusCode() ? std::optional(e.statusCode()) : std::nullopt);
    } catch (const std::exception& e) {
        co_return Failure(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<Result<CustomerLedgerResponse>> LedgerService::customer(QString id, LedgerPeriod period)
{
    co_return co_await load<CustomerLedgerResponse>(kLedgers / "customer" / id, dayQuery(period));
}

QCoro::Task<Result<SupplierLedgerResponse>> LedgerService::supplier(QString id, LedgerPeriod period)
{
    co_return co_await load<SupplierLedgerResponse>(kLedgers / "supplier" / id, dayQuery(period));
}

QCoro::Task<Result<SupplierLedgerResponse>> LedgerService::supplierManualInventory(QString id)
{
    // The empty query means that no period limits this list.
    co_return co_await load<SupplierLedgerResponse>(kLedgers / "supplier" / id / "manual-inventory", {});
}

QCoro::Task<Result<MasterDataLedgerResponse>> LedgerService::category(QString id, LedgerPeriod period)
{
    co_return co_await load<MasterDataLedgerResponse>(kLedgers / "category" / id, dayQuery(period));
}

QCoro::Task<Result<MasterDataLedgerResponse>> LedgerService::manufacturer(QString id, LedgerPeriod period)
{
    co_return co_await load<MasterDataLedgerResponse>(kLedgers / "manufacturer" / id, dayQuery(period));
}

QCoro::Task<Result<QByteArray>> LedgerService::download(ApiPath path, ApiQuery query)
{
    ApiRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    try {
        const ApiResponse r = co_await m_api.send(std::move(request));
        // Stricter than load(): a 204 passes there as a success but is refused here.
        if (r.statusCode != 200)
            co_return refusal(r);
        co_return Success<QByteArray>{r.body};
    } catch (const ApiError& e) {
        co_return Failure(e.message(), e.statusCode() ? std::optional(e.statusCode()) : std::nullopt);
    }
}

} // namespace kelvora
