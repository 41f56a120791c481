#pragma once

// An import job of the server, as the client follows it: the counts so far and the rejected rows.

#include "core/json_readers.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// One rejected row of the file (numbered as the file counts its rows).
struct RowError {
    qint64 rowNumber = 0;
    QString field;
    QString message;
    static RowError fromJson(const json& object);
};

struct BulkImportResult {
    std::optional<QString> jobId;
    std::optional<QString> status; // "Pending" and "Processing" run; "Completed", "Failed", ...
    std::optional<QString> message;
    qint64 totalRows = 0;
    qint64 processedRows = 0;
    qint64 successCount = 0;
    qint64 errorCount = 0;
    qint64 skippedCount = 0;
    std::vector<RowError> errors;

    // Every member may be missing: texts in the text form of any value, counts read leniently ("12" and
    // 12.0 are 12, "12.5" is 0).
    static BulkImportResult fromJson(const json& object);
};

// The four kinds of records a file can hold, as the server names them.
inline const QStringList& importTypes()
{
    static const QStringList types{QStringLiteral("supplier"), QStringLiteral("customer"), QStringLiteral("category"),
                                   QStringLiteral("medicine")};
    return types;
}

struct BulkImportState {
    std::optional<QString> selectedType;
    std::optional<QString> pickedFilePath;
    std::optional<QString> pickedFileName;
    bool isUploading = false; // an upload, or the following of its job
    bool isDownloading = false;
    std::optional<BulkImportResult> result; // the job as last known
    std::optional<QString> statusMessage;
    std::optional<QString> errorMessage;
};

} // namespace kelvora
