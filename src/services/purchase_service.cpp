/*
 * Translates purchase operations into HTTP requests and their replies into Result values. A form's
 * lines pass one filter, used both to decide whether a request is worth sending and to build its
 * body. Creating and updating share a single path that differs in verb, address and fallback
 * texts. Replies with an unwanted status are explained from their own content, while calls that
 * end in an ApiError are explained from the error, with a fixed text per operation as the last
 * resort.
 */
#include "services/purchase_service.h"
#include "services/master_data_service.h"

#include "core/clock.h"
#include "core/date_text.h"

namespace kelvora {

namespace {

const QString kNoValidItems = QStringLiteral("No valid items to submit");

// A JSON null counts as no body, so callers need not test for it separately before reading fields.
bool hasBody(const ApiResponse& r)
{
    return r.isJson && !r.data.is_null();
}

// The text of a reply below 500 that was not accepted: the body's `message`, `title` or `error` (the
// first present as text), else a body of plain text, else "Server error " and the status.
QString replyErrorText(const ApiResponse& r)
{
    // A field that is present but not text is passed over: {"message": 5, "title": "Bad input"}
    // yields "Bad input". An object with none of the three as text ends at the status text, such
    // as "Server error 400".
    if (r.isJson && r.data.is_object()) {
        for (const char* key : {"message", "title", "error"}) {
            if (const json* v = jsonField(r.data, key); v && v->is_string())
                return qs(v->get<std::string>());
        }
    } else if (r.isJson && r.data.is_string() && !r.data.get_ref<const std::string&>().empty()) {
        return qs(r.data.get<std::string>());
    } else if (!r.isJson && !r.body.isEmpty()) {
        return r.text();
    }
    return QStringLiteral("Server error %1").arg(r.statusCode);
}

// The text of a call that ended without a usable reply: the error reply's `message`, else the client's
// description of the error, else the operation's fixed text.
QString errorText(const ApiError& e, const QString& fallback)
{
    // The response may be absent, for instance when no reply arrived, so it is tested before its
    // data is touched.
    if (e.response() && e.response()->isJson) {
        if (const json* v = jsonField(e.response()->data, "message"); v && v->is_string())
            return qs(v->get<std::string>());
    }
    return e.message().isEmpty() ? fallback : e.message();
}

} // namespace

bool qualifiesForPurchase(const PurchaseFormItem& line, const QString& documentType)
{
    // The document type is compared exactly, and any type other than kFinalBill is let through
    // without a cost. A valid line costing 0 is thus dropped from a "Final Bill" but kept on a
    // "Delivery Challan".
    return line.isValid() && (documentType != kFinalBill || line.unitCost > 0);
}

// Must apply the same test as toJson(); if the two drifted apart, save() could send a purchase
// with an empty item list or refuse one that has items.
bool PurchaseSubmission::hasQualifyingLine() const
{
    for (const PurchaseFormItemPtr& line : items) {
        if (line && qualifiesForPurchase(*line, documentType))
            return true;
    }
    return false;
}

json PurchaseSubmission::toJson() const
{
    // Starts as an explicit array so that a submission without qualifying lines serialises as []
    // and not as null.
    json lines = json::array();
    for (const PurchaseFormItemPtr& line : items) {
        if (line && qualifiesForPurchase(*line, documentType))
            lines.push_back(line->toRequestJson());
    }
    json j = json::object();
    j["supplierId"] = ss(supplier.id);
    j["invoiceReference"] = ss(invoiceReference);
    j["purchaseDate"] = ss(isoUtcText(purchaseDate));
    // A due date that is set but invalid is sent as null, just like a missing one.
    j["dueDate"] = dueDate && dueDate->isValid() ? json(ss(isoUtcText(*dueDate))) : json(nullptr);
    j["paymentMode"] = ss(paymentMode);
    j["amountPaid"] = amountPaid;
    j["notes"] = ss(notes);
    j["documentType"] = ss(documentType);
    j["items"] = std::move(lines);
    return j;
}

// The texts are taken by value because the coroutine can be suspended at co_await after the
// caller's own strings are gone.
QCoro::Task<Result<std::vector<PurchaseSummary>>> PurchaseRepository::getPurchases(int page, QString search,
                                                                                   QString status)
{
    const QString failed = QStringLiteral("Failed to fetch purchases");
    ApiQuery query{{QStringLiteral("page"), QString::number(page)},
                   {QStringLiteral("pageSize"), QString::number(pageSize)}};
    if (!search.isEmpty())
        query.add(QStringLiteral("search"), search);
    // "All" is the choice that means no filter, so it is left out of the query instead of being
    // sent as a status to match.
    if (status != QLatin1String("All"))
        query.add(QStringLiteral("status"), status);
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/purchase"), query);
        if (r.statusCode != 200 || !hasBody(r))
            co_return Failure(replyErrorText(r));
        // Reading the rows has its own handler so that a malformed row is reported with its reason
        // after the "Failed to fetch purchases" prefix, apart from errors of the call itself.
        try {
            std::vector<PurchaseSummary> rows = readRecordList<PurchaseSummary>(r.data, "purchases");
            co_return Success{std::move(rows)};
        } catch (const std::exception& e) {
            co_return Failure(failed + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    } catch (const ApiError& e) {
        co_return Failure(errorText(e, failed));
    }
}

QCoro::Task<Result<PurchaseDetailResponse>> PurchaseRepository::getPurchaseById(QString id)
{
    const QString failed = QStringLiteral("Failed to fetch purchase details");
    const ApiPath path = ApiPath("/api/purchase") / id;
    try {
        const ApiResponse r = co_await m_api.get(path);
        if (r.statusCode != 200 || !hasBody(r))
            co_return Failure(replyErrorText(r));
        // Valid JSON can still be a list or a bare text; those are turned away before fromJson
        // looks for fields.
        if (!r.data.is_object())
            co_return Failure(failed + QStringLiteral(": the reply is not a purchase"));
        PurchaseDetailResponse detail = PurchaseDetailResponse::fromJson(r.data);
        co_return Success{std::move(detail)};
    } catch (const ApiError& e) {
        co_return Failure(errorText(e, failed));
    }
}

// Not a coroutine itself: it hands back the task of save(), whose frame owns the moved arguments.
// The missing id is what selects creation.
QCoro::Task<Result<PurchaseResponse>> PurchaseRepository::create(PurchaseSubmission purchase)
{
    return save(std::nullopt, std::move(purchase));
}

QCoro::Task<Result<PurchaseResponse>> PurchaseRepository::updatePurchase(QString id, PurchaseSubmission purchase)
{
    return save(std::move(id), std::move(purchase));
}

QCoro::Task<Result<PurchaseResponse>> PurchaseRepository::save(std::optional<QString> id, PurchaseSubmission purchase)
{
    // Checked before the body is built, so a form without usable lines costs no request.
    if (!purchase.hasQualifyingLine())
        co_return Failure(kNoValidItems);
    const json body = purchase.toJson();
    const QString failed = id ? QStringLiteral("Network error updating purchase")
                              : QStringLiteral("Network error creating purchase");
    try {
        ApiResponse r;
        if (id)
            r = co_await m_api.put(ApiPath("/api/purchase") / *id, body);
        else
            r = co_await m_api.post(ApiPath("/api/purchase"), body);
        // Both codes are accepted for both verbs. The status travels with the failure so that a
        // caller can tell a refusal by the server from a call that ended in ApiError, which
        // carries no status here.
        if (r.statusCode != 200 && r.statusCode != 201)
            co_return Failure(replyErrorText(r), r.statusCode);
        if (hasBody(r)) {
            PurchaseResponse saved = PurchaseResponse::fromJson(r.data);
            co_return Success{std::move(saved)};
        }
        // Accepted without a body: what the form knows stands in for the server's answer.
        PurchaseResponse placeholder;
        // An update can repeat the id and the supplier's name it was given. A creation has no id
        // to offer, so the caller must expect a success whose id was not supplied by the server.
        if (id) {
            placeholder.id = *id;
            placeholder.supplierName = purchase.supplier.name;
            placeholder.status = QStringLiteral("Updated");
        } else {
            placeholder.status = QStringLiteral("Created");
        }
        co_return Success{std::move(placeholder)};
    } catch (const ApiError& e) {
        co_return Failure(errorText(e, failed));
    }
}

QCoro::Task<Result<PurchaseDetailResponse>> PurchaseRepository::recordPayment(QString id, QString paymentMode,
                                                                              QString notes, double amount)
{
    const QString failed = QStringLiteral("Network error recording payment");
    json body = json::object();
    body["amount"] = amount;
    body["paymentMode"] = ss(paymentMode);
    // The payment is dated at the moment of the call, in UTC; the caller has no say in it.
    body["paymentDate"] = ss(isoUtcText(Clock::nowUtc()));
    body["notes"] = ss(notes);
    const ApiPath path = ApiPath("/api/purchase") / id / "payment";
    try {
        const ApiResponse r = co_await m_api.post(path, body);
        if (r.statusCode != 200 || !hasBody(r))
            co_return Failure(replyErrorText(r));
        if (!r.data.is_object())
            co_return Failure(failed + QStringLiteral(": the reply is not a purchase"));
        PurchaseDetailResponse detail = PurchaseDetailResponse::fromJson(r.data);
        co_return Success{std::move(detail)};
    } catch (const ApiError& e) {
        co_return Failure(errorText(e, failed));
    }
}

QCoro::Task<Result<bool>> PurchaseRepository::deletePurchase(QString id, bool deleteInventory)
{
    const ApiPath path = ApiPath("/api/purchase") / id;
    // The flag is spelled out in both cases, so the request states the choice even when the stock
    // is to be kept.
    const ApiQuery query{{QStringLiteral("deleteInventory"), deleteInventory ? QStringLiteral("true")
                                                                             : QStringLiteral("false")}};
    try {
        const ApiResponse r = co_await m_api.del(path, query);
        // 204 is success without content, so the body is not consulted for either code.
        if (r.statusCode == 200 || r.statusCode == 204)
            co_return Success{true};
        co_return Failure(replyErrorText(r));
    } catch (const ApiError& e) {
        co_return Failure(errorText(e, QStringLiteral("Network error deleting purchase")));
    }
}

} // namespace kelvora
