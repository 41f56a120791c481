// Spreadsheet import: GET /api/import/template?type=supplier|customer|category|medicine (an .xlsx of the
// kind's headings), POST /api/import/bulk?type= (multipart part `file`, a .csv, .xlsx or .xls) and
// GET /api/import/bulk/status/{jobId}. A cell longer than its field's form takes (server/records/master_records.h)
// refuses the file with 400 naming its row, column and limit. Each row is checked by its kind's rules; good rows are stored, rows
// equal to a stored record are counted as skipped, and every refused row is listed as {rowNumber, field,
// message}. Up to 50 rows are imported at once (200, no jobId); a longer file starts a job (202) that
// moves on by a share of its rows at each status request: "Pending", "Processing", then "Completed". An
// unknown job is 404; a file of another kind is 415 with a text body.

#include "core/server_clock.h"
#include "routes/bulk_import.h"

#include "core/document_store.h"
#include "core/multipart.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "core/workbook.h"
#include "records/master_records.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <map>
#include <mutex>

namespace kelvora::server {

namespace {

constexpr int kAtOnce = 50;   // rows imported within the upload's own answer
constexpr int kLeastStep = 40; // rows a job moves on by at each status request, at least

enum class Kind { Text, Number, Whole, Date };
struct Column {
    const char* heading;
    const char* key;
    Kind kind = Kind::Text;
    bool required = false;
};

const std::vector<Column>& columnsOf(const QString& type)
{
    static const std::map<QString, std::vector<Column>> kinds{
        {QStringLiteral("supplier"),
         {{"name", "name", Kind::Text, true}, {"contactPerson", "contactPerson"}, {"phone", "phone"}, {"email", "email"},
          {"address", "address"}, {"city", "city"}, {"state", "state"}, {"gstNumber", "gstNumber"}}},
        {QStringLiteral("customer"),
         {{"name", "name", Kind::Text, true}, {"phoneNumber", "phoneNumber"}, {"email", "email"}, {"address", "address"},
          {"gstNumber", "gstNumber"}, {"creditLimit", "creditLimit", Kind::Number}}},
        {QStringLiteral("category"), {{"name", "name", Kind::Text, true}, {"description", "description"}}},
        {QStringLiteral("medicine"),
         {{"name", "name", Kind::Text, true}, {"batchNumber", "batchNumber"}, {"genericName", "genericName"}, {"unit", "unit"},
          {"packSize", "packSize"}, {"hsnCode", "hsnCode"}, {"mrpPrice", "mrpPrice", Kind::Number, true},
          {"purchasePrice", "purchasePrice", Kind::Number}, {"sellingPrice", "sellingPrice", Kind::Number},
          {"stockQuantity", "stockQuantity", Kind::Number}, {"gstPercent", "gstPercent", Kind::Number},
          {"minStockLevel", "minStockLevel", Kind::Number}, {"expiryDate", "expiryDate", Kind::Date}}},
    };
    static const std::vector<Column> none;
    const auto it = kinds.find(type);
    return it == kinds.end() ? none : it->second;
}

QString collectionOf(const QString& type)
{
    if (type == QLatin1String("supplier"))
        return QStringLiteral("suppliers");
    if (type == QLatin1String("customer"))
        return QStringLiteral("customers");
    if (type == QLatin1String("category"))
        return QStringLiteral("categories");
    return QStringLiteral("medicines");
}

// The key a stored record is found by: the name, and for a medicine its batch too (letter case and
// blanks aside).
QString keyOf(const QString& type, const json& record)
{
    QString key = textField(record, "name").trimmed().toLower();
    if (type == QLatin1String("medicine"))
        key += QLatin1Char('\n') + textField(record, "batchNumber").trimmed().toLower();
    return key;
}

// A date cell: ISO (2027-05-31), day/month/year (31/05/2027) or a spreadsheet's day count.
std::optional<QString> dateCell(const QString& text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) {
        bool ok = false;
        const double serial = text.toDouble(&ok);
        if (ok && serial > 0 && serial < 200000)
            date = QDate(1899, 12, 30).addDays(qint64(serial));
    }
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs);
}

// The members of the records a kind's rows make.
RecordShape shapeOf(const QString& type)
{
    if (type == QLatin1String("supplier"))
        return kSupplierMembers;
    if (type == QLatin1String("customer"))
        return kCustomerMembers;
    if (type == QLatin1String("category"))
        return kCategoryMembers;
    return kMedicineMembers;
}

// The longest cell a column takes: what the kind's form lets a user type in that field.
qsizetype limitOf(const QString& type, const Column& column)
{
    return textLimitOf(shapeOf(type), column.key);
}

// Which cell of a row holds each of the kind's columns (-1: none), by the headings in the first row.
std::vector<int> cellsOfColumns(const std::vector<Column>& columns, const SheetRows& rows)
{
    std::vector<int> at(columns.size(), -1);
    for (size_t c = 0; c < columns.size(); ++c)
        for (int h = 0; h < int(rows[0].size()); ++h)
            if (rows[0][h].trimmed().compare(QLatin1String(columns[c].heading), Qt::CaseInsensitive) == 0)
                at[c] = h;
    return at;
}

// "Row 2: name must be at most 32,767 characters" for the first cell of a known column past its limit
// (rows numbered as the file numbers them); none when every cell is within.
std::optional<QString> cellPastItsLimit(const QString& type, const SheetRows& rows)
{
    const std::vector<Column>& columns = columnsOf(type);
    if (rows.empty())
        return std::nullopt;
    const std::vector<int> at = cellsOfColumns(columns, rows);
    for (size_t r = 1; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            if (at[c] < 0 || at[c] >= rows[r].size())
                continue;
            const QString& cell = rows[r][at[c]];
            const qsizetype limit = limitOf(type, columns[c]);
            if (cell.size() > limit && cell.trimmed().size() > limit)
                return QStringLiteral("Row %1: %2 must be at most %3 characters")
                    .arg(r + 1)
                    .arg(QLatin1String(columns[c].heading), characters(limit));
        }
    return std::nullopt;
}

// Every value of `row` stands in `stored` as it is (numbers by value).
bool sameAsStored(const json& row, const json& stored)
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        const auto at = stored.find(it.key());
        if (at == stored.end() || *at != *it)
            return false;
    }
    return true;
}

struct Job {
    QString tenant;
    QString type;
    std::vector<ImportRow> rows;
    size_t done = 0;
    int success = 0, errors = 0, skipped = 0;
    json errorList = json::array();
    bool started = false;
};

// Stores rows [job.done, end) and counts them.
void applyRows(ServerContext& ctx, Job& job, size_t end)
{
    const QString collection = collectionOf(job.type);
    for (; job.done < end && job.done < job.rows.size(); ++job.done) {
        const ImportRow& row = job.rows[job.done];
        switch (row.outcome) {
        case ImportRow::Outcome::Store:
            ctx.store.insert(job.tenant, collection, row.record);
            ++job.success;
            break;
        case ImportRow::Outcome::Update:
            ctx.store.put(job.tenant, collection, row.existingId, row.record);
            ++job.success;
            break;
        case ImportRow::Outcome::Skip:
            ++job.skipped;
            break;
        case ImportRow::Outcome::Error:
            ++job.errors;
            job.errorList.push_back(json{{"rowNumber", row.rowNumber}, {"field", toStd(row.field)}, {"message", toStd(row.message)}});
            break;
        }
    }
}

json jobJson(const Job& job, const QString& status, const QString& jobId = {})
{
    json j = json::object();
    if (!jobId.isEmpty())
        j["jobId"] = toStd(jobId);
    j["status"] = toStd(status);
    j["importType"] = toStd(job.type);
    j["totalRows"] = job.rows.size();
    j["processedRows"] = job.done;
    j["successCount"] = job.success;
    j["errorCount"] = job.errors;
    j["skippedCount"] = job.skipped;
    j["errors"] = job.errorList;
    return j;
}

struct Jobs {
    std::mutex lock;
    std::map<QString, Job> byId;
};

Jobs& jobs()
{
    static Jobs all;
    return all;
}

Response textReply(int status, const QString& text)
{
    Response r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text.toUtf8();
    return r;
}

void registerImportRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/import/template"), Access::Tenant, [](Request& request) {
        const QString type = request.queryValue(QStringLiteral("type"));
        const std::vector<QString> headings = importHeadings(type);
        if (headings.empty())
            return Response::error(400, QStringLiteral("Unknown import type"));
        return workbookReply(type, headings, {});
    });

    // The sheet is the part `file`; its cells are held to their records' tables as they are read.
    ctx.router.post(QStringLiteral("/api/import/bulk"), Access::Tenant, BodyRule::upload(), [&ctx](Request& request) {
        const QString type = request.queryValue(QStringLiteral("type"));
        if (columnsOf(type).empty())
            return Response::error(400, QStringLiteral("Unknown import type"));
        const std::vector<MultipartPart> parts = multipartParts(request);
        const MultipartPart* file = findPart(parts, QStringLiteral("file"));
        if (!file || file->data.isEmpty())
            return Response::error(400, QStringLiteral("A file is required"));
        const QString extension = QFileInfo(file->fileName).suffix().toLower();
        std::optional<SheetRows> read;
        SheetError why;
        if (extension == QLatin1String("csv"))
            read = readCsv(file->data, &why);
        else if (extension == QLatin1String("xlsx"))
            read = readXlsx(file->data, &why);
        else if (extension == QLatin1String("xls"))
            read = readXls(file->data, &why);
        else
            return textReply(415, QStringLiteral("Only .csv, .xlsx and .xls files can be imported"));
        if (!read && why.kind == SheetError::Kind::TooLarge)
            return Response::error(413, QStringLiteral("The file is too large to import: ") + why.message);
        if (!read)
            return Response::error(400, QStringLiteral("The workbook could not be read: ") + why.message);
        const SheetRows rows = std::move(*read);
        if (rows.empty())
            return Response::error(400, QStringLiteral("The file is empty"));
        if (const auto why = cellPastItsLimit(type, rows))
            return Response::error(400, *why);
        Job job;
        job.tenant = request.tenantId();
        job.type = type;
        job.rows = checkImportRows(ctx.store, job.tenant, type, rows);
        if (job.rows.size() <= size_t(kAtOnce)) {
            ctx.store.transaction([&] { applyRows(ctx, job, job.rows.size()); });
            return Response::ofJson(jobJson(job, QStringLiteral("Completed")));
        }
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        json answer = jobJson(job, QStringLiteral("Pending"), id);
        std::lock_guard guard(jobs().lock);
        jobs().byId.emplace(id, std::move(job));
        return Response::ofJson(answer, 202);
    }, kUploadBodyLimit);  // 50,000 rows of a sheet: a CSV of them runs to megabytes

    ctx.router.get(QStringLiteral("/api/import/bulk/status/{jobId}"), Access::Tenant, [&ctx](Request& request) {
        const QString id = request.param(QStringLiteral("jobId"));
        std::lock_guard guard(jobs().lock);
        const auto it = jobs().byId.find(id);
        if (it == jobs().byId.end() || it->second.tenant != request.tenantId())
            return Response::error(404, QStringLiteral("Import job not found"));
        Job& job = it->second;
        // Each look moves the job on by a share of its rows (three looks for most files).
        const size_t step = std::max<size_t>(kLeastStep, (job.rows.size() + 2) / 3);
        ctx.store.transaction([&] { applyRows(ctx, job, job.done + step); });
        const bool finished = job.done >= job.rows.size();
        return Response::ofJson(jobJson(job, finished ? QStringLiteral("Completed") : QStringLiteral("Processing"), id));
    });
}

} // namespace

std::vector<QString> importHeadings(const QString& type)
{
    std::vector<QString> headings;
    for (const Column& c : columnsOf(type))
        headings.push_back(QString::fromLatin1(c.heading));
    return headings;
}

std::vector<ImportRow> checkImportRows(DocumentStore& store, const QString& tenant, const QString& type, const SheetRows& rows)
{
    std::vector<ImportRow> out;
    const std::vector<Column>& columns = columnsOf(type);
    if (rows.empty() || columns.empty())
        return out;
    const std::vector<int> at = cellsOfColumns(columns, rows);
    // The stored records by key.
    std::map<QString, json> stored;
    for (json& doc : store.list(tenant, collectionOf(type)).items)
        stored.emplace(keyOf(type, doc), std::move(doc));
    std::map<QString, std::pair<int, json>> fromFile; // the rows taken so far, by key

    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList& cells = rows[r];
        if (std::all_of(cells.begin(), cells.end(), [](const QString& cell) { return cell.trimmed().isEmpty(); }))
            continue;
        ImportRow row;
        row.rowNumber = int(r) + 1;
        json record = json::object();
        for (size_t c = 0; c < columns.size() && row.message.isEmpty(); ++c) {
            const Column& column = columns[c];
            const QString text = at[c] >= 0 && at[c] < cells.size() ? cells[at[c]].trimmed() : QString();
            if (text.isEmpty()) {
                if (column.required) {
                    row.field = QString::fromLatin1(column.key);
                    row.message = QStringLiteral("%1 is required").arg(QLatin1String(column.heading));
                }
                continue;
            }
            switch (column.kind) {
            case Kind::Text:
                record[column.key] = toStd(text);
                break;
            case Kind::Number:
            case Kind::Whole: {
                bool ok = false;
                const double value = text.toDouble(&ok);
                if (!ok || !std::isfinite(value) || value < 0) {
                    row.field = QString::fromLatin1(column.key);
                    row.message = QStringLiteral("%1 must be a number of 0 or more").arg(QLatin1String(column.heading));
                } else if (QLatin1String(column.key) == QLatin1String("gstPercent") && value > 100) {
                    row.field = QString::fromLatin1(column.key);
                    row.message = QStringLiteral("gstPercent must be between 0 and 100");
                } else {
                    record[column.key] = value;
                }
                break;
            }
            case Kind::Date:
                if (const std::optional<QString> date = dateCell(text)) {
                    record[column.key] = toStd(*date);
                } else {
                    row.field = QString::fromLatin1(column.key);
                    row.message = QStringLiteral("%1 is not a date (YYYY-MM-DD)").arg(QLatin1String(column.heading));
                }
                break;
            }
        }
        if (!row.message.isEmpty()) {
            out.push_back(std::move(row));
            continue;
        }
        const QString key = keyOf(type, record);
        // A row repeating an earlier row of the file: skipped when equal, refused otherwise.
        if (const auto earlier = fromFile.find(key); earlier != fromFile.end()) {
            if (sameAsStored(record, earlier->second.second)) {
                row.outcome = ImportRow::Outcome::Skip;
            } else {
                row.field = QStringLiteral("name");
                row.message = QStringLiteral("Repeats row %1 with other values").arg(earlier->second.first);
            }
            out.push_back(std::move(row));
            continue;
        }
        fromFile.emplace(key, std::make_pair(row.rowNumber, record));
        const auto existing = stored.find(key);
        if (existing != stored.end()) {
            if (sameAsStored(record, existing->second)) {
                row.outcome = ImportRow::Outcome::Skip;
            } else {
                row.outcome = ImportRow::Outcome::Update;
                row.existingId = textField(existing->second, "id");
                json merged = existing->second;
                for (auto it = record.begin(); it != record.end(); ++it)
                    merged[it.key()] = it.value();
                merged["updatedAt"] = toStd(serverNowUtc().toString(Qt::ISODateWithMs));
                row.record = std::move(merged);
            }
        } else {
            row.outcome = ImportRow::Outcome::Store;
            if (type == QLatin1String("medicine")) {
                for (const char* key : {"mrpPrice", "purchasePrice", "sellingPrice", "stockQuantity", "gstPercent"})
                    if (!record.contains(key))
                        record[key] = 0.0;
                if (!record.contains("minStockLevel"))
                    record["minStockLevel"] = 10.0;
                if (!record.contains("unit"))
                    record["unit"] = "Strip";
            }
            record["isActive"] = true;
            const std::string now = toStd(serverNowUtc().toString(Qt::ISODateWithMs));
            record["createdAt"] = now;
            record["updatedAt"] = now;
            row.record = std::move(record);
        }
        out.push_back(std::move(row));
    }
    return out;
}

KELVORA_ROUTE_FAMILY(bulk_import, registerImportRoutes, nullptr)

}  // namespace kelvora::server
