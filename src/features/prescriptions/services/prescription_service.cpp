/*
 * Sends the prescription requests through one shared ApiClient and folds each outcome into a
 * Result. A reply is first judged by its status and the shape of its JSON; an ApiError thrown on
 * the way is caught and becomes a Failure with the most telling text at hand. Other exceptions are
 * not caught here and reach the awaiting caller. The methods keep no state between calls, so they
 * need no particular order.
 */
#include "features/prescriptions/services/prescription_service.h"

#include "core/whole_file.h"
#include "services/api_client.h"

namespace kelvora {

const Provider<PrescriptionService> prescriptionServiceProvider{
    QStringLiteral("prescriptionService"),
    [](Ref& ref) { return std::make_unique<PrescriptionService>(ref.watch(httpClientProvider)); }};

namespace {

const QString kUploadNetworkError = QStringLiteral("Network error uploading prescription");

// The first of `message`, `error` and `title` of an object body that is not null, as text.
std::optional<QString> bodyMessage(const json& body)
{
    if (!body.is_object())
        return std::nullopt;
    // The order is the priority: a body with both `error` and `title` answers with `error`.
    for (const char* key : {"message", "error", "title"})
        if (auto text = readOptAnyText(body, key))
            return text;
    return std::nullopt;
}

std::optional<int> statusOf(const ApiError& e)
{
    // Without a response, as when the connection fails, there is no status to report.
    return e.response() ? std::optional(e.response()->statusCode) : std::nullopt;
}

} // namespace

QCoro::Task<Result<std::vector<PrescriptionResponse>>> PrescriptionService::getPrescriptions(int page)
{
    ApiQuery query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("pageSize"), QString::number(kPageSize));
    try {
        const ApiResponse r = co_await m_api.get("/api/prescription", std::move(query));
        // A 200 whose body is not an array is a failure too, and carries 200 as its status.
        if (r.statusCode != 200 || !r.data.is_array())
            co_return Failure(QStringLiteral("Failed to load prescriptions"), r.statusCode);
        std::vector<PrescriptionResponse> items;
        items.reserve(r.data.size());
        for (const json& item : r.data) {
            // One element that is not an object fails the whole page; the items already read are
            // dropped rather than shown as a partial list.
            if (!item.is_object())
                co_return Failure(QStringLiteral("Failed to load prescriptions"), r.statusCode);
            items.push_back(PrescriptionResponse::fromJson(item));
        }
        co_return Success{std::move(items)};
    } catch (const ApiError& e) {
        // This failure carries no status, even when the error holds a response.
        co_return Failure(e.message().isEmpty() ? QStringLiteral("Network error") : e.message());
    }
}

QCoro::Task<Result<PrescriptionResponse>> PrescriptionService::uploadPrescription(QString customerId,
                                                                                  QString doctorName,
                                                                                  QString fileName,
                                                                                  QString filePath, QString notes)
{
    const WholeFile file = co_await readWholeFileInBackground(filePath);
    // An unreadable file ends the upload before any request is built.
    if (!file.ok())
        co_return Failure(QStringLiteral("Error uploading prescription: ") + file.error);

    ApiRequest request;
    request.method = "POST";
    request.path = ApiPath("/api/prescription/upload");
    const QByteArray bytes = file.bytes;
    // The parts are built when this is called, not now, so the lambda captures copies of all it
    // needs. Calling it again builds the same form afresh.
    request.multipart = [customerId, doctorName, fileName, notes, bytes] {
        std::vector<MultipartPart> parts{MultipartPart::field(QStringLiteral("customerId"), customerId),
                                         MultipartPart::file(QStringLiteral("file"), bytes, fileName)};
        if (!doctorName.isEmpty())
            parts.push_back(MultipartPart::field(QStringLiteral("doctorName"), doctorName));
        if (!notes.isEmpty())
            parts.push_back(MultipartPart::field(QStringLiteral("notes"), notes));
        return parts;
    };
    request.sendTimeout = kUploadTimeout;
    request.receiveTimeout = kUploadTimeout;
    try {
        const ApiResponse r = co_await m_api.send(std::move(request));
        // Success needs the created prescription in the body. A 200 with an array, say, falls
        // through and ends as "Failed to upload prescription (200)".
        if ((r.statusCode == 200 || r.statusCode == 201) && r.data.is_object()) {
            PrescriptionResponse created = PrescriptionResponse::fromJson(r.data);
            co_return Success{std::move(created)};
        }
        if (auto message = bodyMessage(r.data))
            co_return Failure(*message, r.statusCode);
        co_return Failure(QStringLiteral("Failed to upload prescription (%1)").arg(r.statusCode), r.statusCode);
    } catch (const ApiError& e) {
        QString detail;
        // Points into the caught error, so it is valid only within this handler.
        const ApiResponse* reply = e.response() ? &*e.response() : nullptr;
        // A JSON object is never shown raw: without a usable field it gives the general network
        // text. A body of another kind is shown as it came, and the error's own message serves
        // only when the reply is absent or blank.
        if (reply && reply->data.is_object())
            detail = bodyMessage(reply->data).value_or(kUploadNetworkError);
        else if (reply && !reply->body.trimmed().isEmpty())
            detail = reply->text();
        else
            detail = e.message().isEmpty() ? kUploadNetworkError : e.message();
        co_return Failure(QStringLiteral("Error uploading prescription: ") + detail, statusOf(e));
    }
}

QCoro::Task<Result<void>> PrescriptionService::deletePrescription(QString id)
{
    ApiPath path = ApiPath("/api/prescription") / id;
    try {
        const ApiResponse r = co_await m_api.del(std::move(path));
        // The server answers a deletion with 200; any other status, 204 included, is none.
        if (r.statusCode == 200)
            co_return Success{};
        // Only `message` is looked up for a deletion, unlike the upload, which also tries `error`
        // and `title`.
        const std::optional<QString> message =
            r.data.is_object() ? readOptAnyText(r.data, "message") : std::optional<QString>();
        co_return Failure(message.value_or(QStringLiteral("Failed to delete prescription")), r.statusCode);
    } catch (const ApiError& e) {
        // The server's own message wins over the error's text; neither failure in this handler
        // carries a status.
        if (e.response() && e.response()->data.is_object())
            if (auto message = readOptAnyText(e.response()->data, "message"))
                co_return Failure(*message);
        co_return Failure(e.message().isEmpty() ? QStringLiteral("Network error") : e.message());
    }
}

} // namespace kelvora
