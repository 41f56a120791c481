/*
 * Turns each accounting operation into one HTTP request and the reply into a Result. Most
 * operations pass through call, which separates refusals and transport failures from a usable
 * body, or through object, which also demands a JSON object; readArray and readObject then build
 * records from that body. A failure travels through those readers unchanged, so an operation need
 * not test for one before reading. The general ledger takes its own path: it asks for undecoded
 * text, makes matching checks and parses on the background pool. Between calls the service keeps
 * nothing but a reference to the API client, which it does not own.
 */
#include "features/accounting/services/accounting_service.h"

#include "core/background_jobs.h"
#include "core/date_text.h"
#include "core/exception_text.h"
#include "services/api_client.h"

#include <QStringList>

namespace kelvora {
namespace {

// Shared by object and the ledger path, so a body of the wrong shape reads the same from either.
const QString kNotObject = QStringLiteral("Unexpected reply from the server");

// Reads a body with `read`, turning a reader's refusal into a failure.
template <class T, class Read>
Result<T> readBody(const Result<json>& body, Read read)
{
    // An earlier failure passes through as it is; read runs only on a body that arrived.
    if (body.isFailure())
        return body.failure();
    // Readers report a bad record by throwing. Caught here, the exception's text becomes the
    // failure's message instead of leaving the coroutine.
    try {
        return Success<T>{read(body.data())};
    } catch (const std::exception& e) {
        return Failure(QString::fromUtf8(e.what()));
    }
}

// One element that cannot be read fails the whole list: the exception leaves the loop and the
// records gathered so far are dropped.
template <class T>
Result<std::vector<T>> readArray(const Result<json>& body)
{
    return readBody<std::vector<T>>(body, [](const json& j) {
        std::vector<T> out;
        // Anything but an array, null included, counts as no records rather than as a failure.
        if (!j.is_array())
            return out;
        out.reserve(j.size());
        for (const json& element : j)
            out.push_back(T::fromJson(element));
        return out;
    });
}

// Makes no shape check of its own: its callers pass the result of object, which has already
// refused anything but a JSON object.
template <class T>
Result<T> readObject(const Result<json>& body)
{
    return readBody<T>(body, [](const json& j) { return T::fromJson(j); });
}

// A value written out as text: an object as {key: value, ...}, a list as [a, b], a text bare.
QString writtenValue(const json& value)
{
    // Texts are taken out first because dump would put them in quotes and escape them.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_object()) {
        QStringList pairs;
        for (auto it = value.begin(); it != value.end(); ++it)
            pairs << QString::fromStdString(it.key()) + QStringLiteral(": ") + writtenValue(it.value());
        return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        QStringList elements;
        for (const json& element : value)
            elements << writtenValue(element);
        return QLatin1Char('[') + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Numbers, booleans and null end here. {"amount": 5, "tags": ["a", null]} is written as
    // {amount: 5, tags: [a, null]}.
    return QString::fromStdString(value.dump());
}

// A reply's body as text: a JSON body written out, any other as it came; absent when there is none.
std::optional<QString> writtenBody(const ApiResponse& r)
{
    // A body that decoded to null falls through and is judged by its raw bytes, like one that is
    // not JSON.
    if (r.isJson && !r.data.is_null())
        return writtenValue(r.data);
    if (r.body.trimmed().isEmpty())
        return std::nullopt;
    return r.text();
}

// The failure a reply outside 2xx stands for: the server's `message`, else "Request failed (<status>)".
std::optional<Failure> refusalOf(const ApiResponse& r)
{
    if (r.statusCode >= 200 && r.statusCode <= 299)
        return std::nullopt;
    // A message of blanks would show as an empty error, so it counts as absent: status 404 with
    // such a message gives "Request failed (404)".
    const QString fallback = QStringLiteral("Request failed (%1)").arg(r.statusCode);
    const std::optional<QString> message = readOptString(r.data, "message");
    Failure refused(message && !message->trimmed().isEmpty() ? *message : fallback, r.statusCode);
    refused.replyBody = writtenBody(r);
    refused.fromServerCall = true;
    return refused;
}

// A status of 0 becomes no status at all, so callers can tell a failure without an answer from one
// that has a status such as 503.
Failure transportFailure(const ApiError& e)
{
    Failure failed(e.message(), e.statusCode() ? std::optional(e.statusCode()) : std::nullopt);
    if (e.response())
        failed.replyBody = writtenBody(*e.response());
    failed.fromServerCall = true;
    return failed;
}

// A ledger read straight from its reply's text: the same record, and the same failures, as the reply
// decoded by the client and read by readObject.
Result<GeneralLedgerDto> readLedgerText(const QByteArray& body, int status)
{
    // As the client decodes: an empty body is no document.
    const QByteArray text = body.trimmed();
    // Tested before parsing, so a body of blanks is reported as a wrong shape and not as a syntax
    // error.
    if (text.isEmpty())
        return Failure(kNotObject);
    // The view borrows the bytes of text, which must stay alive and unchanged while the reader
    // runs.
    GeneralLedgerText read = readGeneralLedgerText(std::string_view(text.constData(), size_t(text.size())));
    // The checks follow the order of the ordinary path: syntax as in the client, then the object
    // test, then the record reader's refusal. Changing the order changes which message the user
    // sees.
    if (read.error != JsonParseResult::Error::None)
        return Failure(ApiClient::unreadableReplyMessage(status, read.error == JsonParseResult::Error::TooDeep), status);
    if (!read.isObject)
        return Failure(kNotObject);
    if (!read.ledger)
        return Failure(QString::fromStdString(read.refusal));
    return Success<GeneralLedgerDto>{std::move(*read.ledger)};
}

// For dates an operation requires. The ledger's dates are optional, so getGeneralLedger adds them
// itself.
ApiQuery dateQuery(std::initializer_list<std::pair<const char*, QDateTime>> dates)
{
    ApiQuery query;
    for (const auto& [key, moment] : dates)
        query.add(QString::fromLatin1(key), isoLocal(moment));
    return query;
}

} // namespace

// The arguments are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<Result<json>> AccountingService::call(QByteArray method, ApiPath path, ApiQuery query,
                                                  std::optional<json> body)
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    // There are two ways to fail here: an ApiError thrown by send, and a reply that did arrive but
    // lies outside 2xx, which refusalOf turns into a failure.
    try {
        const ApiResponse r = co_await m_api.send(std::move(request));
        if (std::optional<Failure> refused = refusalOf(r))
            co_return *refused;
        json data = r.data;
        co_return Success{std::move(data)};
    } catch (const ApiError& e) {
        co_return transportFailure(e);
    }
}

QCoro::Task<Result<json>> AccountingService::object(QByteArray method, ApiPath path, ApiQuery query,
                                                    std::optional<json> body)
{
    Result<json> reply = co_await call(std::move(method), std::move(path), std::move(query), std::move(body));
    // Null is no object either, so a 2xx reply without a body fails here. An operation whose reply
    // may be empty should use call, as seedAccounts does.
    if (reply.isSuccess() && !reply.data().is_object())
        co_return Failure(kNotObject);
    co_return reply;
}

// The counterpart of readArray for lists whose elements stay raw JSON.
QCoro::Task<Result<std::vector<json>>> AccountingService::objectList(ApiPath path)
{
    const Result<json> reply = co_await call("GET", std::move(path), {}, std::nullopt);
    co_return readBody<std::vector<json>>(reply, [](const json& j) {
        std::vector<json> out;
        if (!j.is_array())
            return out;
        for (const json& element : j) {
            // There is no fromJson to refuse a bad element, so its shape is tested here; readBody
            // catches the exception and makes its text the failure's message.
            if (!element.is_object())
                throw std::runtime_error("list element is not an object");
            out.push_back(element);
        }
        return out;
    });
}

// List operations use call because object would refuse an array.
QCoro::Task<Result<std::vector<AccountDto>>> AccountingService::getChartOfAccounts()
{
    const Result<json> reply = co_await call("GET", "/api/v1/accounting/chart-of-accounts", {}, std::nullopt);
    co_return readArray<AccountDto>(reply);
}

// Whatever a 2xx reply holds is ignored; the status alone decides success.
QCoro::Task<Result<void>> AccountingService::seedAccounts()
{
    const Result<json> reply = co_await call("POST", "/api/v1/accounting/seed-accounts", {}, std::nullopt);
    if (reply.isFailure())
        co_return reply.failure();
    co_return Success{};
}

// The account comes from the reply, not from the request. A 2xx reply that cannot be read is
// therefore a failure here, although the server may have created the account.
QCoro::Task<Result<AccountDto>> AccountingService::createAccount(CreateAccountRequest request)
{
    json body = request.toJson();
    const Result<json> reply = co_await object("POST", "/api/v1/accounting/accounts", {}, std::move(body));
    co_return readObject<AccountDto>(reply);
}

QCoro::Task<Result<JournalEntryDto>> AccountingService::createJournalEntry(CreateJournalEntryRequest request)
{
    json body = request.toJson();
    const Result<json> reply = co_await object("POST", "/api/v1/accounting/journal-entries", {}, std::move(body));
    co_return readObject<JournalEntryDto>(reply);
}

// The voucher is named by the path alone, so no body is sent.
QCoro::Task<Result<json>> AccountingService::reverseVoucher(QString id)
{
    ApiPath path = ApiPath("/api/v1/accounting/journal-entries") / id / "reverse";
    co_return co_await object("POST", std::move(path), {}, std::nullopt);
}

QCoro::Task<Result<json>> AccountingService::recordContra(json body)
{
    co_return co_await object("POST", "/api/v1/accounting/contra", {}, std::move(body));
}

QCoro::Task<Result<std::vector<DaybookEntryDto>>> AccountingService::getDaybook(QDateTime date)
{
    ApiQuery query = dateQuery({{"date", date}});
    const Result<json> reply = co_await call("GET", "/api/v1/accounting/daybook", std::move(query), std::nullopt);
    co_return readArray<DaybookEntryDto>(reply);
}

QCoro::Task<Result<std::vector<json>>> AccountingService::getExpenseCategories()
{
    co_return co_await objectList("/api/v1/accounting/expense-categories");
}

QCoro::Task<Result<json>> AccountingService::createExpenseCategory(json body)
{
    co_return co_await object("POST", "/api/v1/accounting/expense-categories", {}, std::move(body));
}

QCoro::Task<Result<json>> AccountingService::recordExpense(json body)
{
    co_return co_await object("POST", "/api/v1/accounting/expenses", {}, std::move(body));
}

QCoro::Task<Result<std::vector<TrialBalanceLineDto>>> AccountingService::getTrialBalance(QDateTime startDate,
                                                                                        QDateTime endDate)
{
    ApiQuery query = dateQuery({{"startDate", startDate}, {"endDate", endDate}});
    Result<json> reply = co_await call("GET", "/api/v1/accounting/trial-balance", std::move(query), std::nullopt);
    // An object is unwrapped to its list before reading: {"entries": [...]} becomes [...], and a
    // missing entries field becomes an empty list. A failure skips this step and reaches readArray
    // untouched.
    if (reply.isSuccess() && reply.data().is_object()) {
        const json* entries = jsonField(reply.data(), "entries");
        // The list is copied out before reply is assigned, because entries points into the data
        // that the assignment replaces.
        json list = entries && entries->is_array() ? *entries : json::array();
        reply = Success{std::move(list)};
    }
    co_return readArray<TrialBalanceLineDto>(reply);
}

QCoro::Task<Result<ProfitLossDto>> AccountingService::getProfitLoss(QDateTime startDate, QDateTime endDate)
{
    ApiQuery query = dateQuery({{"startDate", startDate}, {"endDate", endDate}});
    const Result<json> reply = co_await object("GET", "/api/v1/accounting/profit-loss", std::move(query), std::nullopt);
    co_return readObject<ProfitLossDto>(reply);
}

QCoro::Task<Result<BalanceSheetDto>> AccountingService::getBalanceSheet(QDateTime asOfDate)
{
    ApiQuery query = dateQuery({{"asOfDate", asOfDate}});
    const Result<json> reply =
        co_await object("GET", "/api/v1/accounting/balance-sheet", std::move(query), std::nullopt);
    co_return readObject<BalanceSheetDto>(reply);
}

QCoro::Task<Result<GeneralLedgerDto>> AccountingService::getGeneralLedger(QString accountId,
                                                                         std::optional<QDateTime> startDate,
                                                                         std::optional<QDateTime> endDate)
{
    ApiQuery query;
    // A missing bound is left out of the query rather than sent empty.
    if (startDate)
        query.add(QStringLiteral("startDate"), isoLocal(*startDate));
    if (endDate)
        query.add(QStringLiteral("endDate"), isoLocal(*endDate));
    // The method is not set, so the request goes out with ApiRequest's default. The request is
    // built here because call hands on only decoded data, never the text.
    ApiRequest request;
    request.path = ApiPath("/api/v1/accounting/accounts") / accountId / "ledger";
    request.query = std::move(query);
    // A ledger runs to tens of thousands of postings: its text is read straight into the record on the
    // background pool, without the document the client would build first.
    request.leaveJsonText = true;
    ApiResponse reply;
    try {
        reply = co_await m_api.send(std::move(request));
    } catch (const ApiError& e) {
        co_return transportFailure(e);
    }
    // Refusals are tested before the JSON check, so an error reply that is not JSON keeps its
    // status instead of ending as a wrong shape.
    if (std::optional<Failure> refused = refusalOf(reply))
        co_return *refused;
    if (!reply.isJson)
        co_return Failure(kNotObject);
    // The job owns the body, moved in, and a copy of the status, so the worker thread touches
    // neither this coroutine's reply nor the service.
    auto read = [body = std::move(reply.body), status = reply.statusCode] { return readLedgerText(body, status); };
    co_return co_await inBackground(std::move(read));
}

QCoro::Task<Result<std::vector<Budget>>> AccountingService::getBudgets()
{
    const Result<json> reply = co_await call("GET", "/api/v1/accounting/advanced/budgets", {}, std::nullopt);
    co_return readArray<Budget>(reply);
}

QCoro::Task<Result<BudgetComparison>> AccountingService::getBudgetVsActuals(QString id)
{
    ApiPath path = ApiPath("/api/v1/accounting/advanced/budgets") / id / "vs-actuals";
    const Result<json> reply = co_await object("GET", std::move(path), {}, std::nullopt);
    co_return readObject<BudgetComparison>(reply);
}

QCoro::Task<Result<std::vector<FixedAsset>>> AccountingService::getFixedAssets()
{
    const Result<json> reply = co_await call("GET", "/api/v1/accounting/advanced/fixed-assets", {}, std::nullopt);
    co_return readArray<FixedAsset>(reply);
}

// The reply stays raw JSON; getFixedAssets is the operation that reads assets into records.
QCoro::Task<Result<json>> AccountingService::createFixedAsset(json body)
{
    co_return co_await object("POST", "/api/v1/accounting/advanced/fixed-assets", {}, std::move(body));
}

QCoro::Task<Result<json>> AccountingService::depreciateAsset(QString id)
{
    ApiPath path = ApiPath("/api/v1/accounting/advanced/fixed-assets") / id / "depreciate";
    co_return co_await object("POST", std::move(path), {}, std::nullopt);
}

QCoro::Task<Result<AgingReport>> AccountingService::getAgingReceivable()
{
    const Result<json> reply =
        co_await object("GET", "/api/v1/accounting/advanced/aging/receivable", {}, std::nullopt);
    co_return readObject<AgingReport>(reply);
}

// The same record as for receivables with only the path differing, so a change to AgingReport's
// reader affects both.
QCoro::Task<Result<AgingReport>> AccountingService::getAgingPayable()
{
    const Result<json> reply = co_await object("GET", "/api/v1/accounting/advanced/aging/payable", {}, std::nullopt);
    co_return readObject<AgingReport>(reply);
}

} // namespace kelvora
