/*
 * Reads the server's reply about an import job into plain structs, field by field, so that a
 * missing field leaves a default instead of failing the whole reply.
 */
#include "features/bulk_import/models/bulk_import_models.h"

namespace kelvora {

namespace {

// A missing count becomes 0, so it can't be told from a real zero.
qint64 count(const json& object, std::string_view key)
{
    const json* v = jsonField(object, key);
    return v ? jsonInt(*v) : 0;
}

} // namespace

RowError RowError::fromJson(const json& o)
{
    RowError e;
    e.rowNumber = count(o, "rowNumber");
    e.field = readAnyText(o, "field");
    e.message = readAnyText(o, "message");
    return e;
}

BulkImportResult BulkImportResult::fromJson(const json& o)
{
    BulkImportResult r;
    r.jobId = readOptAnyText(o, "jobId");
    r.status = readOptAnyText(o, "status");
    r.message = readOptAnyText(o, "message");
    r.totalRows = count(o, "totalRows");
    r.processedRows = count(o, "processedRows");
    r.successCount = count(o, "successCount");
    r.errorCount = count(o, "errorCount");
    r.skippedCount = count(o, "skippedCount");
    // Anything but an array leaves the list empty, and elements that are not objects are skipped,
    // so its length may differ from errorCount.
    if (const json* errors = jsonField(o, "errors"); errors && errors->is_array())
        for (const json& e : *errors)
            if (e.is_object())
                r.errors.push_back(RowError::fromJson(e));
    return r;
}

} // namespace kelvora
