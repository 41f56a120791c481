// Prescriptions: POST /api/prescription/upload (multipart: file, customerId, and optionally source,
// doctorName, notes), PATCH /api/prescription/{id}/link-invoice/{invoiceId}, GET /api/prescription
// (?page&pageSize: a bare array, newest first, each with customerName, doctorName, imageUrl, notes,
// invoiceNumber, uploadSource, uploadedAt), GET /api/prescription/{id}, GET /api/prescription/{id}/file
// (the file's bytes, behind the token) and DELETE /api/prescription/{id} (200). The file's bytes are kept
// apart from the record (in prescriptionFiles, under the record's id), so lists read only the records.
// A file is served as an attachment, with its type only when it is one of kServedTypes.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/multipart.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/sales_records.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace kelvora::server {

namespace {

const QString kPrescriptions = QStringLiteral("prescriptions");
const QString kInvoices = QStringLiteral("invoices");

const QString kCustomers = QStringLiteral("customers");
// Holds the bytes as base64 text under "data", since JSON text cannot carry raw bytes.
const QString kFiles = QStringLiteral("prescriptionFiles");

// The types a stored file is served as; any other is served as application/octet-stream, so that a
// file uploaded as a page (text/html, image/svg+xml) never comes back as one.
const char* const kServedTypes[] = {"image/jpeg", "image/png", "image/webp", "image/gif", "application/pdf"};

// The type a file was uploaded with, lower case and without parameters; nullopt for one that is no
// type/subtype of plain characters (control characters above all: the type goes into a header).
std::optional<std::string> uploadedType(const QByteArray& given)
{
    // Checked on the value as it was sent, before the cut at ";" and the trimming could hide a bad
    // character in a parameter or at the ends.
    if (!isSafeHeaderValue(given) || given.size() > 200)
        return std::nullopt;
    // "Image/PNG; name=x" becomes "image/png".
    const QByteArray type = given.split(';').value(0).trimmed().toLower();
    // A part sent without a type is accepted and stored with an empty one, which servedType later
    // answers as application/octet-stream. That differs from nullopt, which refuses the upload.
    if (type.isEmpty())
        return std::string();
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9!#$&^_.+-]+/[a-z0-9!#$&^_.+-]+$"));
    if (!plain.match(QString::fromLatin1(type)).hasMatch())
        return std::nullopt;
    return type.toStdString();
}

// An exact comparison is enough, because uploadedType has already lowered the case and dropped the
// parameters. The header gets the list's own constant and not the stored text.
QByteArray servedType(const std::string& stored)
{
    for (const char* type : kServedTypes)
        if (stored == type)
            return QByteArray(type);
    return QByteArrayLiteral("application/octet-stream");
}

// The file name of the attachment: the uploaded one when it is plain ASCII letters, digits, dots,
// hyphens and underscores, else "prescription".
QByteArray attachmentName(const QString& fileName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,100}$"));
    // "scan_01.pdf" is kept, while "my scan.pdf", ".pdf" and an empty name all become
    // "prescription".
    return plain.match(fileName).hasMatch() && !fileName.startsWith(QLatin1Char('.')) ? fileName.toLatin1()
                                                                                      : QByteArrayLiteral("prescription");
}

// The stored record as the client's list reads it.
json present(ServerContext& ctx, const QString& tenant, json doc)
{
    // Older records carry their bytes in this field, and they must not travel with every list.
    // `doc` is the caller's copy, so the stored record keeps them.
    doc.erase("fileData");
    const QString id = textField(doc, "id");
    const QString customerId = textField(doc, "customerId");
    QString customerName;
    // A record without a customer, or whose customer is no longer stored, gets an empty name
    // rather than an error. With the invoice below, this makes up to two more store reads per
    // record, so a page of 50 can cost 100.
    if (!customerId.isEmpty())
        if (auto customer = ctx.store.get(tenant, kCustomers, customerId))
            customerName = textField(*customer, "name");
    doc["customerName"] = toStd(customerName);
    // The key is put in as null, so that a reader finds it in every record.
    if (!doc.contains("doctorName"))
        doc["doctorName"] = nullptr;
    if (!doc.contains("notes"))
        doc["notes"] = nullptr;
    const QString source = textField(doc, "source");
    // "pos" in any case becomes "POS"; anything else, an empty source included, is shown as
    // "Direct". The text as sent stays in `source`.
    doc["uploadSource"] = source.compare(QLatin1String("POS"), Qt::CaseInsensitive) == 0 ? "POS" : "Direct";
    doc["imageUrl"] = toStd(QStringLiteral("/api/prescription/%1/file").arg(id));
    doc["uploadedAt"] = doc.value("createdAt", json());
    json invoiceNumber = nullptr;
    const auto linked = doc.find("invoiceIds");
    // Shows the invoice linked last, as new links are appended at the end. A record without links,
    // or whose last invoice is no longer stored, shows null.
    if (linked != doc.end() && linked->is_array() && !linked->empty() && linked->back().is_string())
        if (auto invoice = ctx.store.get(tenant, kInvoices, QString::fromStdString(linked->back().get<std::string>())))
            invoiceNumber = invoice->value("invoiceNumber", json());
    doc["invoiceNumber"] = std::move(invoiceNumber);
    return doc;
}

// A whole number of the query within bounds, else the fallback.
int queryNumber(const Request& request, const QString& key, int fallback, int low, int high)
{
    // A missing value, text such as "2x" or a number too large for an int fails to parse and gives
    // the fallback, while a readable number is pulled within the bounds: with a fallback of 50 and
    // a range of 1 to 500, "abc" gives 50 and "900" gives 500.
    bool ok = false;
    const int value = request.queryValue(key).toInt(&ok);
    return ok ? std::clamp(value, low, high) : fallback;
}

void registerPrescriptionRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/prescription/upload"), Access::Tenant, BodyRule::upload(kPrescriptionUploadFields),
                    [&ctx](Request& request) {
        // `file` points into this vector, so it has to live until the bytes have been stored.
        const std::vector<MultipartPart> parts = multipartParts(request);
        const MultipartPart* file = nullptr;
        QString customerId, source;
        // Optional, to tell a field not sent from one sent empty: the first is not stored and is
        // shown as null, the second is stored as "".
        std::optional<QString> doctorName, notes;
        // When a name comes more than once the last part wins; parts of other names are ignored.
        for (const MultipartPart& part : parts) {
            if (part.name == QLatin1String("file"))
                file = &part;
            else if (part.name == QLatin1String("customerId"))
                customerId = QString::fromUtf8(part.data);
            else if (part.name == QLatin1String("source"))
                source = QString::fromUtf8(part.data);
            else if (part.name == QLatin1String("doctorName"))
                doctorName = QString::fromUtf8(part.data);
            else if (part.name == QLatin1String("notes"))
                notes = QString::fromUtf8(part.data);
        }
        if (!file || file->data.isEmpty())
            return Response::error(400, QStringLiteral("A file is required"));
        const std::optional<std::string> type = uploadedType(file->contentType);
        if (!type)
            return Response::error(400, QStringLiteral("The file's Content-Type is not valid"));
        // The size and the hash are those of the raw bytes, before the base64 encoding makes them
        // about a third longer.
        json doc{{"fileName", toStd(file->fileName)},
                 {"contentType", *type},
                 {"size", file->data.size()},
                 {"sha256", QCryptographicHash::hash(file->data, QCryptographicHash::Sha256).toHex().toStdString()},
                 {"customerId", toStd(customerId)},
                 {"source", toStd(source)},
                 {"invoiceIds", json::array()},
                 {"createdAt", toStd(serverNowUtc().toString(Qt::ISODateWithMs))}};
        if (doctorName)
            doc["doctorName"] = toStd(*doctorName);
        if (notes)
            doc["notes"] = toStd(*notes);
        // The record goes in first because the insert gives the id the bytes are kept under. Both
        // writes share a transaction, so that a failure between them does not leave a record
        // without its file.
        const json stored = ctx.store.transaction([&] {
            json record = ctx.store.insert(request.tenantId(), kPrescriptions, std::move(doc));
            ctx.store.put(request.tenantId(), kFiles, textField(record, "id"),
                          json{{"data", file->data.toBase64().toStdString()}});
            return record;
        });
        json answer = present(ctx, request.tenantId(), stored);
        answer["prescriptionId"] = answer["id"];
        return Response::ofJson(answer, 201);
    }, kUploadBodyLimit);

    ctx.router.add(QStringLiteral("PATCH"), QStringLiteral("/api/prescription/{id}/link-invoice/{invoiceId}"),
                   Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
                       const QString tenant = request.tenantId();
                       const QString id = request.param(QStringLiteral("id"));
                       const QString invoiceId = request.param(QStringLiteral("invoiceId"));
                       auto prescription = ctx.store.get(tenant, kPrescriptions, id);
                       // Both documents are looked up before either is changed, so a 404 for the
                       // one leaves the other as it was.
                       if (!prescription)
                           return Response::error(404, QStringLiteral("Prescription not found"));
                       auto invoice = ctx.store.get(tenant, kInvoices, invoiceId);
                       if (!invoice)
                           return Response::error(404, QStringLiteral("Invoice not found"));
                       // Appends a value only if the list lacks it, so repeating the request
                       // changes nothing: ["a"] with "a" stays ["a"]. Indexing a missing key below
                       // yields null, which is turned into an empty list here first.
                       const auto addOnce = [](json& list, const QString& value) {
                           if (!list.is_array())
                               list = json::array();
                           for (const json& v : list)
                               if (v.is_string() && QString::fromStdString(v.get<std::string>()) == value)
                                   return;
                           list.push_back(toStd(value));
                       };
                       // The link is kept on both sides, the invoice's id in the prescription and
                       // the prescription's id in the invoice.
                       addOnce((*prescription)["invoiceIds"], invoiceId);
                       addOnce((*invoice)["prescriptionIds"], id);
                       // One transaction for both, so that neither side is left naming the other
                       // alone.
                       ctx.store.transaction([&] {
                           ctx.store.put(tenant, kPrescriptions, id, *prescription);
                           ctx.store.put(tenant, kInvoices, invoiceId, *invoice);
                       });
                       return Response::message(QStringLiteral("Prescription linked to invoice"));
                   });

    ctx.router.get(QStringLiteral("/api/prescription"), Access::Tenant, [&ctx](Request& request) {
        const int page = queryNumber(request, QStringLiteral("page"), 1, 1, 1'000'000);
        const int pageSize = queryNumber(request, QStringLiteral("pageSize"), 50, 1, 500);
        ListQuery query;
        // createdAt is written in UTC with milliseconds in one fixed form, so its text order is
        // also its time order.
        query.sortField = QStringLiteral("createdAt");
        query.descending = true;
        // Page 3 of 50 starts at offset 100. The paging is left to the store, so only the page's
        // own records are looked up and presented.
        query.offset = qint64(page - 1) * pageSize;
        query.limit = pageSize;
        json items = json::array();
        // Taken by non-const reference so that each record can be moved into present instead of
        // copied.
        for (json& doc : ctx.store.list(request.tenantId(), kPrescriptions, query).items)
            items.push_back(present(ctx, request.tenantId(), std::move(doc)));
        return Response::ofJson(items);
    });

    ctx.router.get(QStringLiteral("/api/prescription/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kPrescriptions, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Prescription not found"));
        return Response::ofJson(present(ctx, request.tenantId(), std::move(*doc)));
    });

    ctx.router.get(QStringLiteral("/api/prescription/{id}/file"), Access::Tenant, [&ctx](Request& request) {
        // The record is needed even when the bytes are kept apart, since the type and the file
        // name stand only in it.
        auto doc = ctx.store.get(request.tenantId(), kPrescriptions, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Prescription not found"));
        // Records stored before the files were kept apart hold their bytes themselves.
        const QString id = request.param(QStringLiteral("id"));
        const auto kept = ctx.store.get(request.tenantId(), kFiles, id);
        // Picks the document that has the bytes, and with it the key they stand under: "data" in
        // the separate one, "fileData" in the record. If that key is missing too, the body is
        // empty.
        const json& holder = kept ? *kept : *doc;
        Response file;
        file.body = QByteArray::fromBase64(QByteArray::fromStdString(holder.value(kept ? "data" : "fileData", std::string())));
        file.contentType = servedType(textOf(*doc, "contentType"));
        // "attachment" has a browser download the file instead of showing it as a page, and
        // "nosniff" keeps it from guessing another type than the one given.
        file.headers = {{"Content-Disposition", "attachment; filename=\"" + attachmentName(textField(*doc, "fileName")) + '"'},
                        {"X-Content-Type-Options", "nosniff"}};
        return file;
    });

    ctx.router.del(QStringLiteral("/api/prescription/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString id = request.param(QStringLiteral("id"));
        // The answer depends on the record alone: the result of removing the bytes is ignored,
        // because an older record has no separate document. The shared transaction keeps the bytes
        // and the record from being removed one without the other.
        const bool removed = ctx.store.transaction([&] {
            ctx.store.remove(request.tenantId(), kFiles, id);
            return ctx.store.remove(request.tenantId(), kPrescriptions, id);
        });
        if (!removed)
            return Response::error(404, QStringLiteral("Prescription not found"));
        return Response::message(QStringLiteral("Prescription deleted"));
    });
}

}  // namespace

// No demo prescriptions are seeded, hence the nullptr.
KELVORA_ROUTE_FAMILY(prescription, registerPrescriptionRoutes, nullptr)

}  // namespace kelvora::server
