/*
 * Builds each GST request from a path plus a query or JSON body, awaits it on the client and turns
 * the reply into a Result. A reply is judged by its status first, then, where its content matters,
 * by the shape of its data. An ApiError thrown by the client is caught in the same coroutine and
 * becomes a Failure, its text picked by the helpers at the top. Both kinds of settings run through
 * getSettings and putSettings, told apart only by their path, while the calls on one invoice share
 * actionError. No state is kept beyond the client reference, so the operations need no order among
 * themselves.
 */
#include "features/gst_compliance/services/gst_compliance_service.h"

#include "core/json_parse.h"
#include "services/api_client.h"

namespace kelvora {
namespace {

const QString kNetworkError = QStringLiteral("Network error");

// An empty message would leave a blank error, so the fallback stands in. exportGstr1Json passes
// its own text; the other callers take "Network error".
QString transportText(const ApiError& e, const QString& fallback = kNetworkError)
{
    return e.message().isEmpty() ? fallback : e.message();
}

// Returns a reference, so the case without a response needs an object that outlives the call: the
// static null json. Use the result only while `e` lives, as the callers do inside their catch
// blocks.
const json& errorBody(const ApiError& e)
{
    static const json none;
    return e.response() ? e.response()->data : none;
}

// The e-invoice actions: the server's `message`, else its `error`, else the transport text.
Failure actionError(const ApiError& e)
{
    const json& body = errorBody(e);
    // Without a response the body is null rather than an object, so both lookups are skipped and
    // the transport text is used.
    if (body.is_object()) {
        if (auto m = readOptAnyText(body, "message"))
            return Failure(*m);
        if (auto m = readOptAnyText(body, "error"))
            return Failure(*m);
    }
    return Failure(transportText(e));
}

// For a reply that did arrive, but with a status other than 200. Unlike actionError it reads
// `message` only, and it keeps the status code in the Failure.
Failure actionFailure(const ApiResponse& r, const QString& text)
{
    return Failure(readOptAnyText(r.data, "message").value_or(text), r.statusCode);
}

} // namespace

QString GstComplianceService::gstr1Period(QDate month)
{
    // The month is zero-padded, so March 2026 gives "032026", always month before year.
    return month.toString(QStringLiteral("MMyyyy"));
}

QString GstComplianceService::usagePeriod(QDate month)
{
    // Year first and with a dash: March 2026 gives "2026-03". The two period forms are not
    // interchangeable between the endpoints.
    return month.toString(QStringLiteral("yyyy-MM"));
}

QString GstComplianceService::gstr1FileName(QDate month)
{
    return QStringLiteral("GSTR1_%1.json").arg(gstr1Period(month));
}

QCoro::Task<Result<Gstr1PreviewResponse>> GstComplianceService::previewGstr1(QDate month)
{
    const QString failure = QStringLiteral("Failed to load GSTR-1 preview");
    ApiQuery query;
    query.add(QStringLiteral("period"), gstr1Period(month));
    try {
        const ApiResponse r = co_await m_api.get("/api/gst/gstr1/preview", std::move(query));
        if (r.statusCode != 200 || r.data.is_null())
            co_return Failure(failure, r.statusCode);
        auto preview = Gstr1PreviewResponse::fromJson(r.data);
        // A body that fromJson cannot read ends in the same failure as a bad status, so this
        // Failure can carry status 200.
        if (!preview)
            co_return Failure(failure, r.statusCode);
        Gstr1PreviewResponse value = *preview;
        co_return Success{value};
    } catch (const ApiError& e) {
        // This call looks for the server's text under `error` alone, where the invoice actions try
        // `message` first.
        if (auto m = readOptAnyText(errorBody(e), "error"))
            co_return Failure(*m);
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<QString>> GstComplianceService::exportGstr1Json(QDate month, FileSink sink)
{
    const QString failed = QStringLiteral("Download failed");
    ApiQuery query;
    query.add(QStringLiteral("period"), gstr1Period(month));
    query.add(QStringLiteral("gstin"), QString());
    try {
        const ApiResponse r = co_await m_api.download("/api/gst/gstr1/export", std::move(query));
        // Only the file itself is kept: an error page answered with another status is no GSTR-1 file.
        if (r.statusCode != 200) {
            // A download is handed on as raw bytes, so the error page has to be parsed here before
            // its `message` can be looked up.
            const json page = parseJson(r.body).value;
            co_return Failure(readOptAnyText(page, "message").value_or(failed), r.statusCode);
        }
        // Calling an empty std::function would throw, so a missing sink is skipped and the
        // download still succeeds. A sink that returns false gives a Failure without a status
        // code, since the server did its part.
        if (sink && !sink(r.body))
            co_return Failure(failed);
        co_return Success{QStringLiteral("Downloaded")};
    } catch (const ApiError& e) {
        co_return Failure(transportText(e, failed));
    }
}

QCoro::Task<Result<ApiUsageResponse>> GstComplianceService::getUsage(QDate month)
{
    const QString failure = QStringLiteral("Failed to load usage");
    ApiQuery query;
    query.add(QStringLiteral("period"), usagePeriod(month));
    try {
        const ApiResponse r = co_await m_api.get("/api/gst/usage", std::move(query));
        if (r.statusCode != 200 || r.data.is_null())
            co_return Failure(failure, r.statusCode);
        auto usage = ApiUsageResponse::fromJson(r.data);
        if (!usage)
            co_return Failure(failure, r.statusCode);
        ApiUsageResponse value = *usage;
        co_return Success{value};
    } catch (const ApiError& e) {
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<ComplianceSettings>> GstComplianceService::getSettings(ApiPath path)
{
    const QString failure = QStringLiteral("Failed to load settings");
    try {
        const ApiResponse r = co_await m_api.get(std::move(path));
        // The object check has to come first: this fromJson returns plain settings, not an
        // optional that could report an unreadable body.
        if (r.statusCode != 200 || !r.data.is_object())
            co_return Failure(failure, r.statusCode);
        ComplianceSettings settings = ComplianceSettings::fromJson(r.data);
        co_return Success{std::move(settings)};
    } catch (const ApiError& e) {
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<bool>> GstComplianceService::putSettings(ApiPath path, json settings)
{
    try {
        const ApiResponse r = co_await m_api.put(std::move(path), std::move(settings));
        // Any other status that comes back as a reply is Success(false); Failure is left for a
        // thrown ApiError. Callers must therefore check the Result and then its value.
        const bool accepted = r.statusCode == 200;
        co_return Success{accepted};
    } catch (const ApiError& e) {
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<ComplianceSettings>> GstComplianceService::getEinvoiceSettings()
{
    co_return co_await getSettings("/api/einvoice/settings");
}

QCoro::Task<Result<bool>> GstComplianceService::updateEinvoiceSettings(json settings)
{
    co_return co_await putSettings("/api/einvoice/settings", std::move(settings));
}

QCoro::Task<Result<ComplianceSettings>> GstComplianceService::getEwaybillSettings()
{
    co_return co_await getSettings("/api/ewaybill/settings");
}

QCoro::Task<Result<bool>> GstComplianceService::updateEwaybillSettings(json settings)
{
    co_return co_await putSettings("/api/ewaybill/settings", std::move(settings));
}

QCoro::Task<Result<bool>> GstComplianceService::testEinvoiceConnection()
{
    const QString failed = QStringLiteral("Connection test failed");
    try {
        const ApiResponse r = co_await m_api.post("/api/einvoice/test-connection", json());
        if (r.statusCode != 200 || !r.data.is_object())
            co_return Failure(failed);
        // Status 200 alone does not pass the test: `success` must be present and be the boolean
        // true, so the text "true" or the number 1 counts as failed. The type is checked before
        // get<bool>, which would throw on another type, and the catch below takes only ApiError.
        const json* success = jsonField(r.data, "success");
        if (success && success->is_boolean() && success->get<bool>())
            co_return Success{true};
        co_return Failure(readOptAnyText(r.data, "error").value_or(failed));
    } catch (const ApiError& e) {
        co_return Failure(transportText(e));
    }
}

QCoro::Task<Result<EInvoiceResult>> GstComplianceService::generateIrn(QString invoiceId)
{
    ApiPath path = ApiPath("/api/einvoice") / invoiceId / "generate";
    try {
        const ApiResponse r = co_await m_api.post(std::move(path), json());
        if (r.statusCode != 200)
            co_return actionFailure(r, QStringLiteral("Failed to generate IRN"));
        // Nothing is read from the reply: success means status 200, and the EInvoiceResult carries
        // only its default values.
        co_return Success{EInvoiceResult{}};
    } catch (const ApiError& e) {
        co_return actionError(e);
    }
}

QCoro::Task<Result<EInvoiceResult>> GstComplianceService::cancelIrn(QString invoiceId, QString reason)
{
    ApiPath path = ApiPath("/api/einvoice") / invoiceId / "cancel";
    json body = json::object();
    // The code is fixed and sent as text; only the free-text reason comes from the caller.
    body["reasonCode"] = "1";
    body["reason"] = ss(reason);
    try {
        const ApiResponse r = co_await m_api.post(std::move(path), std::move(body));
        if (r.statusCode != 200)
            co_return actionFailure(r, QStringLiteral("Failed to cancel IRN"));
        co_return Success{EInvoiceResult{}};
    } catch (const ApiError& e) {
        co_return actionError(e);
    }
}

QCoro::Task<Result<QString>> GstComplianceService::getEInvoicePdfUrl(QString invoiceId)
{
    ApiPath path = ApiPath("/api/einvoice") / invoiceId / "pdf";
    try {
        const ApiResponse r = co_await m_api.post(std::move(path), json());
        if (r.statusCode != 200)
            co_return Failure(QStringLiteral("PDF generation failed"), r.statusCode);
        const json* url = jsonField(r.data, "pdfUrl");
        // The order matters: presence, then type, then emptiness. get_ref throws on a value that
        // is not a string, and that exception would pass the catch below.
        if (!url || !url->is_string() || url->get_ref<const std::string&>().empty())
            co_return Failure(QStringLiteral("No PDF URL in response"));
        QString text = qs(url->get<std::string>());
        co_return Success{text};
    } catch (const ApiError& e) {
        co_return actionError(e);
    }
}

QCoro::Task<Result<json>> GstComplianceService::generateEwaybillByIrn(QString invoiceId, json data)
{
    const QString failure = QStringLiteral("E-Way Bill generation failed");
    ApiPath path = ApiPath("/api/einvoice") / invoiceId / "ewaybill";
    try {
        const ApiResponse r = co_await m_api.post(std::move(path), std::move(data));
        // A 200 whose body is not an object fails too. Otherwise the whole reply is handed back
        // for the caller to read.
        if (r.statusCode != 200 || !r.data.is_object())
            co_return Failure(failure, r.statusCode);
        json reply = r.data;
        co_return Success{reply};
    } catch (const ApiError& e) {
        co_return actionError(e);
    }
}

} // namespace kelvora
