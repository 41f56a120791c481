#pragma once

// The server's import of suppliers, customers, categories or medicines from a spreadsheet: the template
// of a kind, the upload of a filled-in file (which starts a job, or is done at once for a small file),
// and the job's status.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/bulk_import/models/bulk_import_models.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

namespace kelvora {

class ApiClient;

class BulkImportService {
public:
    explicit BulkImportService(ApiClient& api) : m_api(api) {}

    // The template's bytes; "Failed to download template" for any reply but a 200 with a body.
    QCoro::Task<Result<QByteArray>> downloadTemplate(QString type);
    // The file sent as the form part `file`, under the last piece of its path. A 200 or 202 with an
    // object body is the job (or the finished import); a refusal reads the server's `message`, else
    // "Import failed (HTTP 415: Unsupported Media Type)".
    QCoro::Task<Result<BulkImportResult>> uploadFile(QString filePath, QString type);
    // "Failed to fetch status" (with the status) for any reply but a 200 with an object body; no
    // status for a transport failure or a 5xx.
    QCoro::Task<Result<BulkImportResult>> checkStatus(QString jobId);

    // The last piece of a path split at "\" and then at "/": C:\data\imports/stock.xlsx -> stock.xlsx.
    static QString uploadName(const QString& path);

private:
    ApiClient& m_api;
};

extern const Provider<BulkImportService> bulkImportServiceProvider;

} // namespace kelvora
