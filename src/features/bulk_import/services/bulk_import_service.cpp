/*
 * Makes the three server requests of an import: fetching a template, sending a file and asking how
 * a job stands. Each is a coroutine that turns an ApiError into a Failure, so callers read one
 * Result instead of catching that exception. The upload and the status check parse their replies
 * with the same fromJson and so yield the same type. A Failure made from a returned reply carries
 * its HTTP status, while one made from an ApiError has only text.
 */
#include "features/bulk_import/services/bulk_import_service.h"

#include "core/whole_file.h"
#include "services/api_client.h"

#include <chrono>

namespace kelvora {

namespace {

// A big file goes up slowly and the server reads it before answering.
constexpr std::chrono::milliseconds kUploadTimeout{300'000};

QString failureText(const ApiError& e)
{
    return e.message().isEmpty() ? QStringLiteral("Network error") : e.message();
}

// The object test comes first because a body may also be an array or no JSON at all, which has no
// member to read.
std::optional<QString> bodyMessage(const ApiResponse& r)
{
    return r.data.is_object() ? readOptAnyText(r.data, "message") : std::nullopt;
}

// The reason phrase of the statuses a refused upload comes with (the reply's own is not kept).
QString reasonPhrase(int status)
{
    // 200 and 202 belong here although they mean success: uploadFile also reaches its failure text
    // when such a reply's body is not a JSON object.
    switch (status) {
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 409: return QStringLiteral("Conflict");
    case 413: return QStringLiteral("Payload Too Large");
    case 415: return QStringLiteral("Unsupported Media Type");
    case 422: return QStringLiteral("Unprocessable Entity");
    case 429: return QStringLiteral("Too Many Requests");
    case 200: return QStringLiteral("OK");
    case 202: return QStringLiteral("Accepted");
    default: return QString();
    }
}

} // namespace

const Provider<BulkImportService> bulkImportServiceProvider{QStringLiteral("bulkImportService"), [](Ref& ref) {
    return std::make_unique<BulkImportService>(ref.watch(httpClientProvider));
}};

QString BulkImportService::uploadName(const QString& path)
{
    // Cuts at both separators on any platform: C:\data/new\a.csv gives a.csv. split returns at
    // least one piece, so last() is valid even for an empty path; a path ending in a separator
    // gives an empty name.
    const QString lastPiece = path.split(QLatin1Char('\\')).last();
    return lastPiece.split(QLatin1Char('/')).last();
}

QCoro::Task<Result<QByteArray>> BulkImportService::downloadTemplate(QString type)
{
    ApiQuery query;
    query.add(QStringLiteral("type"), type);
    try {
        const ApiResponse r = co_await m_api.download(ApiPath("/api/import/template"), std::move(query));
        // An empty body counts as a failure even with status 200, so no empty template is passed
        // on for saving.
        if (r.statusCode != 200 || r.body.isEmpty())
            co_return Failure(QStringLiteral("Failed to download template"), r.statusCode);
        QByteArray bytes = r.body;
        co_return Success{std::move(bytes)};
    } catch (const ApiError& e) {
        co_return Failure(failureText(e));
    }
}

// The path and type are taken by value, as the coroutine still needs them after it has suspended
// and the caller's own strings may be gone.
QCoro::Task<Result<BulkImportResult>> BulkImportService::uploadFile(QString filePath, QString type)
{
    const WholeFile file = co_await readWholeFileInBackground(filePath);
    if (!file.ok())
        co_return Failure(QStringLiteral("Import failed: ") + file.error);
    ApiRequest request;
    request.method = "POST";
    request.path = ApiPath("/api/import/bulk");
    request.query.add(QStringLiteral("type"), type);
    const QByteArray bytes = file.bytes;
    const QString name = uploadName(filePath);
    // Captures by value because the function travels with the request and builds its parts when
    // called; copying a QByteArray shares its data rather than duplicating the file.
    request.multipart = [bytes, name] { return std::vector<MultipartPart>{MultipartPart::file(QStringLiteral("file"), bytes, name)}; };
    request.sendTimeout = kUploadTimeout;
    request.receiveTimeout = kUploadTimeout;
    try {
        const ApiResponse r = co_await m_api.send(std::move(request));
        if ((r.statusCode == 200 || r.statusCode == 202) && r.data.is_object()) {
            BulkImportResult result = BulkImportResult::fromJson(r.data);
            co_return Success{std::move(result)};
        }
        if (std::optional<QString> message = bodyMessage(r))
            co_return Failure(*message, r.statusCode);
        // Reached when the reply has no message of its own; a 413 reads "Import failed (HTTP 413:
        // Payload Too Large)".
        co_return Failure(QStringLiteral("Import failed (HTTP %1: %2)").arg(r.statusCode).arg(reasonPhrase(r.statusCode)), r.statusCode);
    } catch (const ApiError& e) {
        // The server's own message, if the error came with a reply, wins over the transport's
        // text. With neither a reply nor a text, the result is "Network error: null (HTTP null)".
        if (e.response())
            if (std::optional<QString> message = bodyMessage(*e.response()))
                co_return Failure(*message);
        const QString status = e.response() ? QString::number(e.response()->statusCode) : QStringLiteral("null");
        const QString message = e.message().isEmpty() ? QStringLiteral("null") : e.message();
        co_return Failure(QStringLiteral("Network error: %1 (HTTP %2)").arg(message, status));
    }
}

QCoro::Task<Result<BulkImportResult>> BulkImportService::checkStatus(QString jobId)
{
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/import/bulk/status") / jobId);
        if (r.statusCode != 200 || !r.data.is_object())
            co_return Failure(QStringLiteral("Failed to fetch status"), r.statusCode);
        BulkImportResult result = BulkImportResult::fromJson(r.data);
        co_return Success{std::move(result)};
    } catch (const ApiError& e) {
        co_return Failure(failureText(e));
    }
}

} // namespace kelvora
