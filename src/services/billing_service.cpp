/*
 * Sends invoice and customer requests and gives each outcome back as a Result. The operations
 * share one pattern: build the body and path, await the shared client inside a try, turn an
 * accepted status into Success, and turn another status or a caught ApiError into a Failure. Both
 * failure routes take their text from extractErrorMessage, which prefers the server's own words,
 * then a sentence for the status or the kind of network error, then the operation's fallback. No
 * state is kept between calls.
 */
#include "services/billing_service.h"

#include <QRegularExpression>

namespace kelvora {

namespace {

// A status code of 0 becomes nullopt, so a Failure without an HTTP status doesn't carry a 0 that
// looks like one.
std::optional<int> statusOf(const ApiError& e)
{
    return e.statusCode() ? std::optional<int>(e.statusCode()) : std::nullopt;
}

} // namespace

// Callers pass either a reply with a null error, or an error alone. The steps run from the most
// specific text to the most general, and text that is blank after trimming counts as absent, so
// the next source gets its turn.
QString BillingService::extractErrorMessage(const ApiError* error, const QString& fallback,
                                            const std::optional<ApiResponse>& response)
{
    // A reply attached to the error wins over the one passed in.
    const std::optional<ApiResponse>& reply = (error && error->response()) ? error->response() : response;
    if (reply) {
        if (reply->isJson && reply->data.is_object()) {
            const json& body = reply->data;
            if (const QString t = readAnyText(body, "message").trimmed(); !t.isEmpty())
                return t;
            // Each field may hold a list of texts or a single value, and nulls are skipped. For
            // example {"name": ["Required", null], "phone": "Too short"} gives "Required; Too
            // short".
            if (const json* errors = jsonField(body, "errors"); errors && errors->is_object()) {
                QStringList texts;
                for (const auto& [key, value] : errors->items()) {
                    if (value.is_array()) {
                        for (const json& e : value) {
                            const QString t = e.is_null() ? QString() : jsonText(e).trimmed();
                            if (!t.isEmpty())
                                texts << t;
                        }
                    } else if (!value.is_null()) {
                        const QString t = jsonText(value).trimmed();
                        if (!t.isEmpty())
                            texts << t;
                    }
                }
                if (!texts.isEmpty())
                    return texts.join(QStringLiteral("; "));
            }
            // The first of these with text wins, in this order, so `title` is used only when
            // `detail` is missing or blank.
            for (const char* key : {"detail", "title", "error"})
                if (const QString t = readAnyText(body, key).trimmed(); !t.isEmpty())
                    return t;
        } else if (!reply->isJson && !reply->text().trimmed().isEmpty()) {
            // Tags become blanks instead of vanishing, so words on both sides stay apart:
            // "<b>Bad</b><i>Gateway</i>" gives "Bad  Gateway". A body of nothing but tags ends up
            // empty and falls through to the status texts.
            static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
            QString text = reply->text();
            text.replace(tags, QStringLiteral(" "));
            text = text.trimmed();
            if (!text.isEmpty())
                return text.size() <= 200 ? text : text.left(200) + QStringLiteral("...");
        }
        // Reached only when the body gave no text. A status without a sentence here, such as 400,
        // goes on to the fallback or the error's own message.
        const int status = reply->statusCode;
        if (status == 401)
            return QStringLiteral("Session expired / Unauthorized. Please log in again.");
        if (status == 403)
            return QStringLiteral("Access denied. You do not have permission for this action.");
        if (status == 404)
            return QStringLiteral("Resource or API endpoint not found (404).");
        if (status == 409)
            return QStringLiteral("Conflict detected on server (e.g., duplicate record).");
        if (status >= 500)
            return QStringLiteral("Server internal error (%1). Please try again later.").arg(status);
    }
    if (!error)
        return fallback;
    // These two kinds get fixed sentences, ahead of the error's own message.
    if (error->kind() == ApiError::Kind::Timeout)
        return QStringLiteral("Connection timed out. Server took too long to respond.");
    if (error->kind() == ApiError::Kind::Connection)
        return QStringLiteral("Cannot connect to server. Please check your network connection.");
    const QString own = error->message().trimmed();
    return own.isEmpty() ? fallback : own;
}

QCoro::Task<Result<json>> BillingService::submitInvoice(InvoiceRequestDto request)
{
    const json body = request.toJson();
    try {
        const ApiResponse r = co_await m_api.post(ApiPath("/api/invoice"), body);
        if (r.statusCode == 200 || r.statusCode == 201) {
            // A std::runtime_error is not caught by the ApiError handler below, so an accepted
            // status with an unusable body reaches the caller as an exception, not as a Failure.
            if (!r.data.is_object())
                throw std::runtime_error("The server's invoice is not an object");
            json data = r.data;
            co_return Success{std::move(data)};
        }
        co_return Failure(extractErrorMessage(nullptr, QStringLiteral("Failed to submit invoice"), r), r.statusCode);
    } catch (const ApiError& e) {
        co_return Failure(extractErrorMessage(&e, QStringLiteral("Network error submitting invoice")), statusOf(e));
    }
}

QCoro::Task<Result<json>> BillingService::updateInvoice(QString invoiceId, InvoiceRequestDto request)
{
    const json body = request.toJson();
    // The id joins as one encoded segment: "A/7" is sent as /api/invoice/A%2F7 and can't reach
    // another resource.
    const ApiPath path = ApiPath("/api/invoice") / invoiceId;
    try {
        const ApiResponse r = co_await m_api.put(path, body);
        if (r.statusCode == 200 || r.statusCode == 204) {
            // A 204 has no body, so Success then carries an empty object. Callers always get an
            // object but can't count on its fields.
            json data = r.data.is_object() ? r.data : json::object();
            co_return Success{std::move(data)};
        }
        co_return Failure(extractErrorMessage(nullptr, QStringLiteral("Failed to update invoice"), r), r.statusCode);
    } catch (const ApiError& e) {
        co_return Failure(extractErrorMessage(&e, QStringLiteral("Network error updating invoice")), statusOf(e));
    }
}

QCoro::Task<Result<void>> BillingService::updateInvoiceNumber(QString invoiceId, QString number)
{
    json body = json::object();
    body["invoiceNumber"] = number.toStdString();
    const ApiPath path = ApiPath("/api/invoice") / invoiceId / "invoice-number";
    try {
        const ApiResponse r = co_await m_api.patch(path, body);
        // Only 200 counts as done here, and the reply's body is not read.
        if (r.statusCode == 200)
            co_return Success();
        co_return Failure(extractErrorMessage(nullptr, QStringLiteral("Failed to update invoice number"), r), r.statusCode);
    } catch (const ApiError& e) {
        co_return Failure(extractErrorMessage(&e, QStringLiteral("Network error updating invoice number")), statusOf(e));
    }
}

QCoro::Task<Result<std::vector<Customer>>> BillingService::searchCustomers(QString query)
{
    ApiQuery q;
    // Asks for the first page of 20 only; further matches are not fetched. The typed text needs no
    // escaping beforehand, as ApiQuery encodes it.
    q.add(QStringLiteral("search"), query).add(QStringLiteral("page"), QStringLiteral("1")).add(QStringLiteral("pageSize"), QStringLiteral("20"));
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/customer"), q);
        if (r.statusCode == 200) {
            std::vector<Customer> list;
            // When `items` is absent or not an array, the result is a Success with an empty list,
            // the same as a search without matches.
            if (const json* items = jsonField(r.data, "items"); items && items->is_array())
                for (const json& item : *items)
                    list.push_back(Customer::fromJson(item));
            co_return Success{std::move(list)};
        }
        co_return Failure(extractErrorMessage(nullptr, QStringLiteral("Failed to search customers"), r), r.statusCode);
    } catch (const ApiError& e) {
        co_return Failure(extractErrorMessage(&e, QStringLiteral("Network error searching customers")), statusOf(e));
    }
}

QCoro::Task<Result<Customer>> BillingService::addCustomer(QString name, QString phoneNumber, QString address)
{
    // Every inner list is a pair that starts with a string, which is what makes the JSON library
    // build an object here and not an array. An empty phone number is not turned into null as an
    // empty address is.
    const json body{{"name", ss(name)},
                    {"phoneNumber", ss(phoneNumber)},
                    {"address", address.isEmpty() ? json(nullptr) : json(ss(address))}};
    try {
        const ApiResponse r = co_await m_api.post(ApiPath("/api/customer"), body);
        if (r.statusCode == 201 || r.statusCode == 200) {
            // Same rule as in submitInvoice: the new record has to come back as an object, else an
            // exception leaves the task.
            if (!r.data.is_object())
                throw std::runtime_error("The server's customer is not an object");
            co_return Success{Customer::fromJson(r.data)};
        }
        co_return Failure(extractErrorMessage(nullptr, QStringLiteral("Failed to add customer"), r), r.statusCode);
    } catch (const ApiError& e) {
        co_return Failure(extractErrorMessage(&e, QStringLiteral("Network error adding customer")), statusOf(e));
    }
}

} // namespace kelvora
