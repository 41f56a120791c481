/*
 * Carries out the supplier requests over HTTP and turns each reply, or the ApiError the client
 * raises, into a Result. The writes share two helpers: savedSupplier() judges a reply that came
 * back, and writeFailure() takes the message from an error. Loading the list is simpler and
 * reports a fixed text for a bad reply, whatever its body says.
 */
#include "features/suppliers/services/supplier_service.h"

#include <exception>

namespace kelvora {

const Provider<SupplierService> supplierServiceProvider{QStringLiteral("supplierService"), [](Ref& ref) {
    return std::make_unique<SupplierService>(ref.watch(httpClientProvider));
}};

namespace {

const QString kNetworkError = QStringLiteral("Network error");

QString errorText(const ApiError& e)
{
    return e.message().isEmpty() ? kNetworkError : e.message();
}

// A write's failure when the client raised: the reply's message or field errors, else the error's text.
Failure writeFailure(const ApiError& e)
{
    // An error without a response gives a null body, which is no object, so supplierErrorMessage()
    // falls back to the error's own text.
    const json body = e.response() ? e.response()->data : json();
    return Failure(supplierErrorMessage(body, errorText(e)));
}

// The supplier of a write's reply: `accepted` with an object body, or the failure the reply makes.
Result<SupplierResponse> savedSupplier(const ApiResponse& r, int accepted, const QString& fixed)
{
    // The status must match exactly: a create expects 201 and an update 200, and any other reply
    // is a failure that carries its status.
    if (r.statusCode != accepted)
        return Failure(supplierErrorMessage(r.data, fixed), r.statusCode);
    // Checked before reading, because fromJson() throws on anything but an object. Such a body
    // cannot hold a message either, so the fixed text is what results.
    if (!r.data.is_object())
        return Failure(supplierErrorMessage(r.data, fixed), r.statusCode);
    return Success{SupplierResponse::fromJson(r.data)};
}

} // namespace

QCoro::Task<Result<SupplierListResponse>> SupplierService::getSuppliers(int page, int pageSize, QString search)
{
    const QString fixed = QStringLiteral("Failed to load suppliers");
    ApiQuery q;
    // An empty search is left out of the query altogether, which asks for the unfiltered list.
    if (!search.isEmpty())
        q.add(QStringLiteral("search"), search);
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(pageSize));
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/supplier"), q);
        if (r.statusCode != 200 || r.data.is_null())
            co_return Failure(fixed, r.statusCode);
        // A reply of 200 can still have the wrong shape, for example `items` as a text. The inner
        // try turns the reader's exception into a failure that keeps the status, while the outer
        // one handles errors of the request itself.
        try {
            SupplierListResponse list = SupplierListResponse::fromJson(r.data);
            co_return Success{std::move(list)};
        } catch (const std::exception&) {
            co_return Failure(fixed, r.statusCode);
        }
    } catch (const ApiError& e) {
        co_return Failure(errorText(e));
    }
}

QCoro::Task<Result<SupplierResponse>> SupplierService::addSupplier(AddSupplierRequest request)
{
    const json body = request.toJson();
    try {
        const ApiResponse r = co_await m_api.post(ApiPath("/api/supplier"), body);
        co_return savedSupplier(r, 201, QStringLiteral("Failed to create supplier"));
    } catch (const ApiError& e) {
        co_return writeFailure(e);
    }
}

QCoro::Task<Result<SupplierResponse>> SupplierService::updateSupplier(QString id, UpdateSupplierRequest request)
{
    const json body = request.toJson();
    try {
        // PATCH fits the partial body: toJson() leaves out whatever the request does not carry.
        const ApiResponse r = co_await m_api.patch(ApiPath("/api/supplier") / id, body);
        co_return savedSupplier(r, 200, QStringLiteral("Failed to update supplier"));
    } catch (const ApiError& e) {
        co_return writeFailure(e);
    }
}

QCoro::Task<Result<void>> SupplierService::deleteSupplier(QString id)
{
    try {
        const ApiResponse r = co_await m_api.del(ApiPath("/api/supplier") / id);
        // Success depends on the status alone; the body is read only to explain a refusal.
        if (r.statusCode != 200)
            co_return Failure(supplierErrorMessage(r.data, QStringLiteral("Failed to delete supplier")), r.statusCode);
        co_return Success();
    } catch (const ApiError& e) {
        co_return writeFailure(e);
    }
}

} // namespace kelvora
