/*
 * Sends a bill to the server for recognition and asks how many recognitions are pending. A scan
 * reads the whole file in the background, wraps it in a multipart request with its own time
 * limits, and parses the JSON reply. Every handled error becomes a Failure with a text for the
 * user, while the pending count mostly falls back to 0 instead.
 */
#include "services/ocr_service.h"

#include "core/whole_file.h"

#include <stdexcept>

namespace kelvora {

namespace {

const QString kScanFailed = QStringLiteral("Failed to scan invoice: ");

} // namespace

QString OcrRepository::uploadName(const QString& filePath)
{
    // lastIndexOf gives -1 when a separator is absent, so the later of the two wins and a bare
    // "bill.pdf" is taken from position 0, whole.
    const qsizetype cut = std::max(filePath.lastIndexOf(QLatin1Char('\\')), filePath.lastIndexOf(QLatin1Char('/')));
    return filePath.mid(cut + 1);
}

QCoro::Task<Result<OcrExtractResponse>> OcrRepository::scanInvoice(QString filePath)
{
    const WholeFile file = co_await readWholeFileInBackground(filePath);
    if (!file.error.isEmpty())
        co_return Failure(kScanFailed + file.error);

    ApiRequest request;
    request.method = "POST";
    request.path = ApiPath("/api/ocr/scan");
    const QByteArray bytes = file.bytes;
    const QString name = uploadName(filePath);
    // The closure owns the bytes and the name, so the part can be built whenever the client calls
    // it, without relying on this function's locals.
    request.multipart = [bytes, name] { return std::vector<MultipartPart>{MultipartPart::file(QStringLiteral("file"), bytes, name)}; };
    request.sendTimeout = m_timeouts.send;
    request.receiveTimeout = m_timeouts.receive;
    try {
        const ApiResponse r = co_await m_api.send(std::move(request));
        if (r.statusCode != 200 || !r.isJson || r.data.is_null())
            co_return Failure(QStringLiteral("OCR scan failed (%1)").arg(r.statusCode), r.statusCode);
        // Caught separately from ApiError: here the reply arrived, but its content does not fit
        // the expected bill.
        try {
            OcrExtractResponse scanned = OcrExtractResponse::fromJson(r.data);
            co_return Success{std::move(scanned)};
        } catch (const std::exception& e) {
            co_return Failure(kScanFailed + QString::fromUtf8(e.what()));
        }
    } catch (const ApiError& e) {
        switch (e.kind()) {
        case ApiError::Kind::Timeout:
            // Only a time-out while waiting for the reply blames the service; one in another phase
            // is reported as a connection problem.
            if (e.timeoutPhase() == ApiError::Phase::Receive)
                co_return Failure(QStringLiteral("OCR service took too long. Please try again."));
            co_return Failure(QStringLiteral("Connection timed out. Please try again."));
        case ApiError::Kind::Unreadable:
            co_return Failure(kScanFailed + e.message());
        default:
            break;
        }
        co_return Failure(e.message().isEmpty() ? QStringLiteral("Network error during OCR scan") : e.message());
    }
}

QCoro::Task<Result<int>> OcrRepository::getPendingCount()
{
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/ocr/pending/count"));
        if (r.statusCode != 200 || !r.isJson || r.data.is_null())
            co_return Success{0};
        if (!r.data.is_object())
            co_return Failure(QStringLiteral("The pending count reply is not an object"));
        try {
            const qint64 count = strictOptInt(r.data, "count").value_or(0);
            // Clamped as 64-bit before narrowing, so -3 becomes 0 and 3000000000 becomes
            // 2147483647 instead of wrapping.
            co_return Success{int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()))};
        } catch (const std::exception& e) {
            co_return Failure(QString::fromUtf8(e.what()));
        }
    } catch (const ApiError& e) {
        // A reply that came but could not be read is reported; other request errors count as
        // nothing pending.
        if (e.kind() == ApiError::Kind::Unreadable)
            co_return Failure(e.message());
        co_return Success{0};
    }
}

} // namespace kelvora
