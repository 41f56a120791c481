/*
 * Turns the HTTP exchanges for customers into Result values, so a refused status or an ApiError
 * reaches the caller as a Failure instead of an exception. Reads check the status and hand the
 * body to recordOf; creating and updating share writeCustomer, and deletion follows the same
 * pattern without a body. Reads answer a refused status with a fixed text, while writes prefer the
 * server's own message and fall back to the fixed one.
 */
#include "features/customers/services/customer_service.h"

#include <exception>

namespace kelvora {

// The service holds the client by reference, so the client has to outlive it.
const Provider<CustomerService> customerServiceProvider{QStringLiteral("customerService"), [](Ref& ref) {
    return std::make_unique<CustomerService>(ref.watch(httpClientProvider));
}};

namespace {

const QString kNetworkError = QStringLiteral("Network error");

// A record of a reply the call accepted, or `fixed` with the reply's status when the body is absent or
// cannot be read as one.
template <class T>
Result<T> recordOf(const ApiResponse& reply, const QString& fixed)
{
    // Tested before parsing, so an absent body is a failure whatever fromJson would make of a
    // null.
    if (reply.data.is_null())
        return Failure(fixed, reply.statusCode);
    try {
        // A parse error keeps the reply's status: an unreadable body sent with 200 becomes
        // Failure(fixed, 200).
        return Success{T::fromJson(reply.data)};
    } catch (const std::exception&) {
        return Failure(fixed, reply.statusCode);
    }
}

// The `message` of a JSON object body, as text; nothing when there is none.
std::optional<QString> bodyMessage(const json& body)
{
    // An array, a plain text or a null body has no fields to look up, so it counts as having no
    // message.
    if (!body.is_object())
        return std::nullopt;
    const json* message = jsonField(body, "message");
    if (!message || message->is_null())
        return std::nullopt;
    return jsonText(*message);
}

// For a write the server answered with another status than the accepted one: 409 with the message
// "Phone in use" gives that text and 409, and without a message `fixed` and 409.
Failure refusal(const ApiResponse& reply, const QString& fixed)
{
    return Failure(bodyMessage(reply.data).value_or(fixed), reply.statusCode);
}

Failure networkFailure(const ApiError& e)
{
    // No status is passed on, which is how a caller can tell this from a refused reply.
    return Failure(e.message().isEmpty() ? kNetworkError : e.message());
}

// For writes: the server's own message in the error's reply, when it sent one.
Failure writeFailure(const ApiError& e)
{
    // An error can arrive without a reply, or with one that has no message; both fall through to
    // the error's own text.
    if (e.response())
        if (auto message = bodyMessage(e.response()->data))
            return Failure(*message);
    return networkFailure(e);
}

} // namespace

QCoro::Task<Result<CustomerListResponse>> CustomerService::getCustomers(int page, QString search)
{
    const QString fixed = QStringLiteral("Failed to load customers");
    ApiQuery q;
    if (!search.isEmpty())
        q.add(QStringLiteral("search"), search);
    // Page 2 with the search "asha" sends search=asha, page=2 and pageSize=50; with an empty
    // search the first key is left out.
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(pageSize));
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/customer"), q);
        if (r.statusCode != 200)
            co_return Failure(fixed, r.statusCode);
        co_return recordOf<CustomerListResponse>(r, fixed);
    } catch (const ApiError& e) {
        co_return networkFailure(e);
    }
}

QCoro::Task<Result<Customer>> CustomerService::writeCustomer(QByteArray method, ApiPath path, json body, int accepted,
                                                             QString fixed)
{
    try {
        ApiResponse r;
        // Anything but "POST" is sent as a PUT. The body is moved in just one of the two branches,
        // so it is not used after the move.
        if (method == "POST")
            r = co_await m_api.post(path, std::move(body));
        else
            r = co_await m_api.put(path, std::move(body));
        if (r.statusCode != accepted)
            co_return refusal(r, fixed);
        // An accepted status is not enough: the written customer must come back as an object, or
        // the call fails with the fixed text.
        if (!r.data.is_object())
            co_return Failure(fixed, r.statusCode);
        co_return Success{Customer::fromJson(r.data)};
    } catch (const ApiError& e) {
        co_return writeFailure(e);
    }
}

QCoro::Task<Result<Customer>> CustomerService::addCustomer(AddCustomerRequest request)
{
    // The task is returned without being awaited here; the JSON is made before that, so the task
    // does not depend on this function's `request`.
    return writeCustomer("POST", ApiPath("/api/customer"), request.toJson(), 201,
                         QStringLiteral("Failed to create customer"));
}

QCoro::Task<Result<Customer>> CustomerService::updateCustomer(QString id, AddCustomerRequest request)
{
    return writeCustomer("PUT", ApiPath("/api/customer") / id, request.toJson(), 200,
                         QStringLiteral("Failed to update customer"));
}

QCoro::Task<Result<void>> CustomerService::deleteCustomer(QString id)
{
    try {
        const ApiResponse r = co_await m_api.del(ApiPath("/api/customer") / id);
        if (r.statusCode != 200)
            co_return refusal(r, QStringLiteral("Failed to delete customer"));
        // Success rests on the status alone; the body of a 200 is not read.
        co_return Success();
    } catch (const ApiError& e) {
        co_return writeFailure(e);
    }
}

QCoro::Task<Result<CustomerHistoryResponse>> CustomerService::getHistory(QString id)
{
    const QString fixed = QStringLiteral("Failed to load history");
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/customer") / id / "history");
        if (r.statusCode != 200)
            co_return Failure(fixed, r.statusCode);
        co_return recordOf<CustomerHistoryResponse>(r, fixed);
    } catch (const ApiError& e) {
        co_return networkFailure(e);
    }
}

} // namespace kelvora
