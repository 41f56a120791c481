#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/ocr_invoice.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace kelvora {

// The server's bill recognition: uploads a supplier bill (image or PDF) and reads the recognised bill;
// asks how many recognitions are still pending. Keeps nothing between calls; calls may overlap.
class OcrRepository {
public:
    // Reading a bill takes the server a while: longer than the shared client's own limits.
    struct Timeouts {
        std::chrono::milliseconds send{60000};
        std::chrono::milliseconds receive{120000};
    };

    explicit OcrRepository(ApiClient& api) : m_api(api) {}
    OcrRepository(ApiClient& api, Timeouts timeouts) : m_api(api), m_timeouts(timeouts) {}

    // Uploads the file at `filePath` as the part `file`, named after the last "\" or "/" of the path.
    // Failure texts: "OCR scan failed (404)" with the status for a refused reply; "Connection timed
    // out. Please try again." / "OCR service took too long. Please try again." for time-outs; the shared
    // client's text for other failures ("Network error during OCR scan" when it has none); "Failed to scan
    // invoice: " and the cause when the file cannot be read or the reply does not fit.
    QCoro::Task<Result<OcrExtractResponse>> scanInvoice(QString filePath);

    // The server's `count`; 0 for a refused reply, a reply without a count, or no reply at all. A reply
    // that cannot be read (no object, a count that is not an integer) is a Failure.
    QCoro::Task<Result<int>> getPendingCount();

    // The name the file is uploaded under: the path after its last "\" or "/".
    static QString uploadName(const QString& filePath);

private:
    ApiClient& m_api;
    Timeouts m_timeouts;
};

inline const Provider<OcrRepository> ocrRepositoryProvider{
    QStringLiteral("ocrRepository"),
    [](Ref& ref) { return std::make_unique<OcrRepository>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
