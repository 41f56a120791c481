// Prescriptions: POST /api/prescription/upload (multipart: file, customerId, source), PATCH
// /api/prescription/{id}/link-invoice/{invoiceId}, GET /api/prescription (paging) and
// GET /api/prescription/{id}. The file's bytes are kept with the record.

#include "core/collection_routes.h"
#include "core/document_store.h"
#include "core/multipart.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace kelvora::server {

namespace {

const QString kPrescriptions = QStringLiteral("prescriptions");
const QString kInvoices = QStringLiteral("invoices");

json present(json doc)
{
    doc.erase("fileData");
    return doc;
}

void registerPrescriptionRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/prescription/upload"), Access::Tenant, [&ctx](Request& request) {
        const std::vector<MultipartPart> parts = multipartParts(request);
        const MultipartPart* file = nullptr;
        QString customerId, source;
        for (const MultipartPart& part : parts) {
            if (part.name == QLatin1String("file"))
                file = &part;
            else if (part.name == QLatin1String("customerId"))
                customerId = QString::fromUtf8(part.data);
            else if (part.name == QLatin1String("source"))
                source = QString::fromUtf8(part.data);
        }
        if (!file || file->data.isEmpty())
            return Response::error(400, QStringLiteral("A file is required"));
        json doc{{"fileName", toStd(file->fileName)},
                 {"contentType", file->contentType.toStdString()},
                 {"size", file->data.size()},
                 {"sha256", QCryptographicHash::hash(file->data, QCryptographicHash::Sha256).toHex().toStdString()},
                 {"customerId", toStd(customerId)},
                 {"source", toStd(source)},
                 {"invoiceIds", json::array()},
                 {"createdAt", toStd(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))},
                 {"fileData", file->data.toBase64().toStdString()}};
        json stored = ctx.store.insert(request.tenantId(), kPrescriptions, std::move(doc));
        stored["prescriptionId"] = stored["id"];
        return Response::ofJson(present(stored), 201);
    }, kUploadBodyLimit);

    ctx.router.add(QStringLiteral("PATCH"), QStringLiteral("/api/prescription/{id}/link-invoice/{invoiceId}"),
                   Access::Tenant, [&ctx](Request& request) {
                       const QString tenant = request.tenantId();
                       const QString id = request.param(QStringLiteral("id"));
                       const QString invoiceId = request.param(QStringLiteral("invoiceId"));
                       auto prescription = ctx.store.get(tenant, kPrescriptions, id);
                       if (!prescription)
                           return Response::error(404, QStringLiteral("Prescription not found"));
                       auto invoice = ctx.store.get(tenant, kInvoices, invoiceId);
                       if (!invoice)
                           return Response::error(404, QStringLiteral("Invoice not found"));
                       const auto addOnce = [](json& list, const QString& value) {
                           if (!list.is_array())
                               list = json::array();
                           for (const json& v : list)
                               if (v.is_string() && QString::fromStdString(v.get<std::string>()) == value)
                                   return;
                           list.push_back(toStd(value));
                       };
                       addOnce((*prescription)["invoiceIds"], invoiceId);
                       addOnce((*invoice)["prescriptionIds"], id);
                       ctx.store.transaction([&] {
                           ctx.store.put(tenant, kPrescriptions, id, *prescription);
                           ctx.store.put(tenant, kInvoices, invoiceId, *invoice);
                       });
                       return Response::message(QStringLiteral("Prescription linked to invoice"));
                   });

    CollectionOptions list;
    list.collection = kPrescriptions;
    list.defaultPageSize = 50;
    list.searchFields = {QStringLiteral("fileName"), QStringLiteral("customerId")};
    list.sortField = QStringLiteral("createdAt");
    list.sortDescending = true;
    list.present = [](const Request&, const json& doc) { return present(doc); };
    list.allowCreate = false;
    list.allowUpdate = false;
    addCollectionRoutes(ctx, QStringLiteral("/api/prescription"), list);
}

}  // namespace

KELVORA_ROUTE_FAMILY(prescription, registerPrescriptionRoutes, nullptr)

}  // namespace kelvora::server
