// Bill recognition: POST /api/ocr/scan (multipart, the bill in the part `file`) and
// GET /api/ocr/pending/count ({"count": n}).
//
// No recognition happens here: the answer is one of the recorded replies in server/demo/ocr/, chosen by
// the uploaded file's name. A name whose part before the first "." is the name of a recorded reply gets
// that reply (low_confidence.jpg: a blurred bill read with little confidence, a count written as text and
// an impossible date; broken_item.pdf: a bill whose second line is a text instead of an object); every
// other name gets clean_bill. Recorded for reconciling challans: three_lines (three lines read with 0.923
// confidence), crocin_bill ("crocin advance" before "CROCIN"), empty_bill (a bill without lines); and
// long_bill, made here: 200 lines named "Long Bill Medicine 001 Tablet" and so on. The pending count is the number of documents in the tenant's
// "ocr_pending" collection (two for the demo pharmacy).

#include "core/document_store.h"
#include "core/json_parse.h"
#include "core/multipart.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDir>
#include <QFile>

namespace kelvora::server {

namespace {

const QString kPending = QStringLiteral("ocr_pending");

QString fixtureFor(const QString& fileName)
{
    const QString stem = fileName.section(QLatin1Char('.'), 0, 0).toLower();
    for (const char* known : {"clean_bill", "low_confidence", "broken_item", "three_lines", "crocin_bill", "empty_bill", "long_bill"}) {
        if (stem == QLatin1String(known))
            return stem;
    }
    return QStringLiteral("clean_bill");
}

// A bill of 200 lines, each 1 to 20 units at 5 to 104 rupees with 12 % GST.
json longBill()
{
    json items = json::array();
    for (int i = 1; i <= 200; ++i) {
        items.push_back(json{{"medicine_name", toStd(QStringLiteral("Long Bill Medicine %1 Tablet").arg(i, 3, 10, QLatin1Char('0')))},
                             {"batch_no", toStd(QStringLiteral("LB%1").arg(i, 4, 10, QLatin1Char('0')))},
                             {"quantity", 1 + i % 20},
                             {"free_qty", 0},
                             {"mrp", 10.0 + i % 100 * 1.5},
                             {"rate", 5.0 + i % 100},
                             {"gst_pct", 12}});
    }
    return json{{"scan_id", "scan-long-001"},
                {"status", "completed"},
                {"invoice_data", json{{"supplier_name", "MedSupply Distributors"}, {"invoice_number", "MSD/2425/0200"}, {"items", std::move(items)}}},
                {"confidence", 0.81},
                {"extraction_method", "recorded"}};
}

Response scan(Request& request)
{
    const std::vector<MultipartPart> parts = multipartParts(request);
    const MultipartPart* file = findPart(parts, QStringLiteral("file"));
    if (!file || file->data.isEmpty())
        return Response::error(400, QStringLiteral("A file is required"));
    if (fixtureFor(file->fileName) == QLatin1String("long_bill"))
        return Response::ofJson(longBill());
    QFile fixture(QDir(QStringLiteral(KELVORA_SERVER_OCR_FIXTURES)).filePath(fixtureFor(file->fileName) + QStringLiteral(".json")));
    if (!fixture.open(QIODevice::ReadOnly))
        return Response::error(500, QStringLiteral("The recorded reply is missing"));
    JsonParseResult reply = parseJson(fixture.readAll());
    if (!reply.ok())
        return Response::error(500, QStringLiteral("The recorded reply cannot be read"));
    return Response::ofJson(reply.value);
}

void registerOcrRoutes(ServerContext& ctx)
{
    // The bill's image or PDF is the part `file`; the scan stores no text of the form.
    ctx.router.post(QStringLiteral("/api/ocr/scan"), Access::Tenant, BodyRule::upload(), scan, kUploadBodyLimit);
    ctx.router.get(QStringLiteral("/api/ocr/pending/count"), Access::Tenant, [&ctx](Request& request) {
        return Response::ofJson(json{{"count", ctx.store.list(request.tenantId(), kPending).total}});
    });
}

void seedOcrDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kPending).total > 0)
        return;
    for (const char* name : {"IMG_2041.jpg", "IMG_2042.jpg"})
        ctx.store.insert(tenant, kPending, json{{"fileName", name}});
}

}  // namespace

KELVORA_ROUTE_FAMILY(ocr, registerOcrRoutes, seedOcrDemo)

}  // namespace kelvora::server
