// Delivery challans.
//
// Outgoing: GET /api/challan (page, pageSize 25, search over number and recipient, status; a page object
// {"items", ...}, newest first), GET /api/challan/{id} (incoming ones too), POST /api/challan (201),
// PUT /api/challan/{id} (200), PATCH /api/challan/{id}/cancel (200, no body needed), DELETE (200).
// Incoming: GET /api/challan/incoming (?status=Pending|Matched|Discrepancy; a bare list, newest first),
// GET/PUT/DELETE /api/challan/incoming/{id}, POST .../{id}/reconcile and .../{id}/unreconcile.
//
// This file holds the outgoing challans, the registration of every challan route and the demo challans;
// the incoming challans are incoming_challans.cpp's, their reconciliation and its undoing
// challan_reconciliation.cpp's (what the three share: challan_shared.h).
//
// Rules the client relies on:
// - An outgoing challan is numbered DC-0001, ... per tenant; the server computes every line's discount,
//   taxable value, CGST, SGST and total, each to the paisa as the client works a bill's line (CGST + SGST
//   is the line's GST), and the challan's subTotal, gstAmount and totalValue as the sums of its lines
//   (incoming challans' lines likewise); a new challan is "Active", a cancelled one "Cancelled". recipientName and at least one line with a name
//   and a quantity above 0 are required (400 {"message"}).

#include "core/calc_engine/paise.h"
#include "core/calc_engine/tax_engine.h"
#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/purchase_records.h"
#include "records/sales_records.h"
#include "routes/challan_shared.h"
#include "routes/document_helpers.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace kelvora::server {

namespace challans {

// A stored line with its money worked out as the client works a bill's line: the value after the trade
// discount to the paisa, its GST to the paisa on that value, split into CGST and SGST that add up to it
// (the odd paisa where the client puts it), and the total their sum.
json pricedLine(json line)
{
    const kelvora::TaxResult tax = kelvora::TaxEngine::computeLine(kelvora::TaxSpec{num(line, "gstPercent")}, num(line, "quantity"),
                                                                   num(line, "unitPrice"), num(line, "tradeDiscountPct"));
    line["cgstAmount"] = tax.cgst;
    line["sgstAmount"] = tax.sgst;
    line["totalPrice"] = tax.total;
    line["taxableValue"] = tax.taxable;
    return line;
}

// Sets the challan's totals from its lines, added in paise.
void total(json& challan)
{
    long long sub = 0, gst = 0;
    for (const json& line : challan["items"]) {
        sub += kelvora::toPaise(num(line, "taxableValue"));
        gst += kelvora::toPaise(num(line, "cgstAmount")) + kelvora::toPaise(num(line, "sgstAmount"));
    }
    challan["subTotal"] = double(sub) / 100.0;
    challan["gstAmount"] = double(gst) / 100.0;
    challan["totalValue"] = double(sub + gst) / 100.0;
}

}  // namespace challans

namespace {

using namespace challans;

const QString kSuppliers = QStringLiteral("suppliers");

std::optional<Response> checkLines(const json& items)
{
    if (!items.is_array() || items.empty())
        return Response::error(400, QStringLiteral("At least one item is required"));
    for (const json& line : items) {
        if (!line.is_object() || textField(line, "medicineName").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("Every item needs a name"));
        for (const char* key : {"quantity", "freeQuantity", "unitPrice", "gstPercent", "mrpPrice", "tradeDiscountPct"})
            if (line.contains(key) && !line[key].is_number())
                return Response::error(400, QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
        if (num(line, "quantity") <= 0)
            return Response::error(400, QStringLiteral("Every item needs a quantity above 0"));
    }
    return std::nullopt;
}

// An outgoing challan from a create or update body over `doc` (the stored one on an update).
std::optional<Response> fillOutgoing(json& doc, const json& body)
{
    if (textField(body, "recipientName").trimmed().isEmpty())
        return Response::error(400, QStringLiteral("recipientName is required"));
    if (auto refused = checkLines(body.value("items", json())))
        return refused;
    for (const char* key : {"recipientName", "recipientGstin", "recipientAddress", "recipientState", "recipientStateCode",
                            "recipientPhone", "transportMode", "vehicleNumber", "transporterId", "transporterName",
                            "reasonForTransport", "otherReason", "notes", "challanDate"})
        doc[key] = body.value(key, json(nullptr));
    if (!doc["reasonForTransport"].is_string())
        doc["reasonForTransport"] = "Supply";
    if (!doc["challanDate"].is_string())
        doc["challanDate"] = nowIso();
    json lines = json::array();
    for (const json& line : body["items"]) {
        json stored = line;
        if (!stored.contains("unit") || !stored["unit"].is_string())
            stored["unit"] = "Strip";
        lines.push_back(pricedLine(std::move(stored)));
    }
    doc["items"] = std::move(lines);
    total(doc);
    doc["updatedAt"] = nowIso();
    return std::nullopt;
}

void registerChallanRoutes(ServerContext& ctx)
{
    Router& r = ctx.router;

    r.get(QStringLiteral("/api/challan"), Access::Tenant, [&ctx](Request& request) {
        const int page = positive(request.queryValue(QStringLiteral("page")), 1);
        const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 25), 500);
        ListQuery query;
        query.equals = {{QStringLiteral("challanType"), QStringLiteral("Outgoing")}};
        const QString status = request.queryValue(QStringLiteral("status")).trimmed();
        if (!status.isEmpty())
            query.equals.emplace_back(QStringLiteral("status"), status);
        query.search = request.queryValue(QStringLiteral("search"));
        query.searchFields = {QStringLiteral("challanNumber"), QStringLiteral("recipientName")};
        query.sortField = QStringLiteral("createdAt");
        query.descending = true;
        query.offset = qint64(page - 1) * pageSize;
        query.limit = pageSize;
        const ListResult found = ctx.store.list(request.tenantId(), kChallans, query);
        json items = json::array();
        for (json doc : found.items) {
            doc["totalItemsCount"] = doc["items"].size();
            doc.erase("items");
            items.push_back(std::move(doc));
        }
        return Response::ofJson(json{{"items", std::move(items)}, {"totalCount", found.total}, {"page", page},
                                     {"pageSize", pageSize}, {"totalPages", (found.total + pageSize - 1) / pageSize}});
    });

    r.post(QStringLiteral("/api/challan"), Access::Tenant, BodyRule::record(kOutgoingChallanMembers), [&ctx](Request& request) {
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        const QString tenant = request.tenantId();
        json doc{{"challanType", "Outgoing"}, {"status", "Active"}, {"createdAt", nowIso()}};
        if (auto refused = fillOutgoing(doc, *body))
            return *refused;
        return ctx.store.transaction([&]() -> Response {
            const int n = nextInSeries(ctx, QStringLiteral("challan-seq:%1").arg(tenant));
            doc["challanNumber"] = toStd(QStringLiteral("DC-%1").arg(n, 4, 10, QLatin1Char('0')));
            return Response::ofJson(ctx.store.insert(tenant, kChallans, std::move(doc)), 201);
        });
    });

    r.get(QStringLiteral("/api/challan/{id}"), Access::Tenant, [&ctx](Request& request) {
        adoptChallanPurchases(ctx, request.tenantId());
        auto doc = ctx.store.get(request.tenantId(), kChallans, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Challan not found"));
        return Response::ofJson(*doc);
    });

    r.put(QStringLiteral("/api/challan/{id}"), Access::Tenant, BodyRule::record(kOutgoingChallanMembers), [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kChallans, request.param(QStringLiteral("id")));
        if (!doc || isIncoming(*doc))
            return Response::error(404, QStringLiteral("Challan not found"));
        if (textField(*doc, "status") != QLatin1String("Active"))
            return Response::error(400, QStringLiteral("A cancelled challan cannot be edited"));
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        if (auto refused = fillOutgoing(*doc, *body))
            return *refused;
        return Response::ofJson(ctx.store.put(request.tenantId(), kChallans, textField(*doc, "id"), *doc));
    });

    r.patch(QStringLiteral("/api/challan/{id}/cancel"), Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kChallans, request.param(QStringLiteral("id")));
        if (!doc || isIncoming(*doc))
            return Response::error(404, QStringLiteral("Challan not found"));
        (*doc)["status"] = "Cancelled";
        (*doc)["updatedAt"] = nowIso();
        return Response::ofJson(ctx.store.put(request.tenantId(), kChallans, textField(*doc, "id"), *doc));
    });

    r.del(QStringLiteral("/api/challan/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kChallans, request.param(QStringLiteral("id")));
        if (!doc || isIncoming(*doc))
            return Response::error(404, QStringLiteral("Challan not found"));
        ctx.store.remove(request.tenantId(), kChallans, textField(*doc, "id"));
        return Response::ofJson(json{{"message", "Challan deleted"}});
    });

    r.get(QStringLiteral("/api/challan/incoming"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        adoptChallanPurchases(ctx, tenant);
        ListQuery query;
        query.equals = {{QStringLiteral("challanType"), QStringLiteral("Incoming")}};
        query.sortField = QStringLiteral("challanDate");
        query.descending = true;
        const QString status = request.queryValue(QStringLiteral("status")).trimmed();
        json rows = json::array();
        for (const json& doc : ctx.store.list(tenant, kChallans, query).items)
            if (status.isEmpty() || status.compare(textField(doc, "reconciliationStatus"), Qt::CaseInsensitive) == 0)
                rows.push_back(incomingRow(doc));
        return Response::ofJson(rows);
    });

    r.get(QStringLiteral("/api/challan/incoming/{id}"), Access::Tenant, [&ctx](Request& request) {
        return onIncoming(ctx, request, [](json doc) { return Response::ofJson(doc); });
    });

    r.put(QStringLiteral("/api/challan/incoming/{id}"), Access::Tenant, BodyRule::record(kIncomingChallanMembers), [&ctx](Request& request) {
        return onIncomingWithBody(ctx, request, [&](json doc, const json& body) {
            return updateIncoming(ctx, request.tenantId(), std::move(doc), body);
        });
    });

    r.del(QStringLiteral("/api/challan/incoming/{id}"), Access::Tenant, [&ctx](Request& request) {
        return onIncoming(ctx, request, [&](json doc) { return deleteIncoming(ctx, request.tenantId(), doc); });
    });

    r.post(QStringLiteral("/api/challan/incoming/{id}/reconcile"), Access::Tenant, BodyRule::record(kChallanReconciliationMembers),
           [&ctx](Request& request) {
        return onIncomingWithBody(ctx, request, [&](json doc, const json& body) {
            return reconcile(ctx, request.tenantId(), std::move(doc), body);
        });
    });

    r.post(QStringLiteral("/api/challan/incoming/{id}/unreconcile"), Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
        return onIncoming(ctx, request, [&](json doc) { return unreconcile(ctx, request.tenantId(), std::move(doc)); });
    });
}

// Incoming challans of four suppliers (one of them not registered), two lines each, over the past weeks;
// the third is reconciled. They add no stock of their own: the demo medicines already hold it.
void seedChallanDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kChallans).total > 0)
        return;
    std::vector<json> suppliers = ctx.store.list(tenant, kSuppliers).items;
    suppliers.resize(std::min<size_t>(suppliers.size(), 3));
    suppliers.push_back(json{{"id", nullptr}, {"name", "Metro Medical Traders"}});
    ListQuery firstMedicines;
    firstMedicines.limit = 8;
    const std::vector<json> medicines = ctx.store.list(tenant, kMedicines, firstMedicines).items;
    if (medicines.size() < 2)
        return;
    const QDate today = serverToday();
    int n = 0;
    for (size_t s = 0; s < suppliers.size(); ++s) {
        for (int k = 0; k < 2; ++k, ++n) {
            json lines = json::array();
            for (size_t m = 0; m < 2; ++m) {
                const json& medicine = medicines[(size_t(n) + m) % medicines.size()];
                json line{{"medicineId", medicine.at("id")},
                          {"medicineName", medicine.value("name", json(""))},
                          {"hsnCode", medicine.value("hsnCode", json(nullptr))},
                          {"packSize", medicine.value("packSize", json(nullptr))},
                          {"batchNumber", medicine.value("batchNumber", json(nullptr))},
                          {"expiryDate", medicine.value("expiryDate", json(nullptr))},
                          {"quantity", double(10 * (k + 1))},
                          {"freeQuantity", m == 0 ? 1.0 : 0.0},
                          {"unit", "Strip"},
                          {"unitPrice", std::max(1.0, num(medicine, "purchasePrice"))},
                          {"gstPercent", num(medicine, "gstPercent")},
                          {"tradeDiscountPct", 0.0},
                          {"mrpPrice", num(medicine, "mrpPrice")}};
                lines.push_back(pricedLine(std::move(line)));
            }
            const QDateTime day = QDateTime(today.addDays(-3 * n - 1), QTime(11, 0), Qt::UTC);
            json challan{{"challanNumber", toStd(QStringLiteral("IC/%1/D%2").arg(today.year()).arg(n + 1))},
                         {"challanDate", toStd(day.toString(Qt::ISODateWithMs))},
                         {"challanType", "Incoming"},
                         {"supplierId", suppliers[s].value("id", json(nullptr))},
                         {"supplierName", suppliers[s].value("name", json(""))},
                         {"recipientName", suppliers[s].value("name", json(""))},
                         {"status", "Active"},
                         {"reconciliationStatus", "Pending"},
                         {"stockAdded", true},
                         {"items", std::move(lines)},
                         {"createdAt", toStd(day.toString(Qt::ISODateWithMs))}};
            total(challan);
            if (n == 2 && ctx.controls) {
                // A server run by the tests keeps its purchases to the three demo bills: the challan is
                // only marked matched.
                challan["reconciliationStatus"] = "Matched";
                challan["billNumber"] = "B-7741";
                challan["billTotal"] = challan["totalValue"];
                challan["reconciledAt"] = toStd(day.addDays(1).toString(Qt::ISODateWithMs));
            }
            const json stored = ctx.store.insert(tenant, kChallans, std::move(challan));
            if (n == 2 && !ctx.controls) {
                // Matched with its bill the day after, as the reconcile screen does it: the bill is a
                // purchase owed to the supplier.
                json bill = json::array();
                for (const json& line : stored["items"])
                    bill.push_back(json{{"itemName", line.value("medicineName", json(""))},
                                        {"quantity", num(line, "quantity")},
                                        {"freeQuantity", num(line, "freeQuantity")},
                                        {"unitCost", num(line, "unitPrice")},
                                        {"gstPercent", num(line, "gstPercent")},
                                        {"mrpPrice", num(line, "mrpPrice")},
                                        {"batchNumber", line.value("batchNumber", json(nullptr))}});
                reconcile(ctx, tenant, stored,
                          json{{"billNumber", "B-7741"},
                               {"billTotal", stored["totalValue"]},
                               {"billDate", toStd(day.addDays(1).toString(Qt::ISODateWithMs))},
                               {"items", std::move(bill)}});
            }
        }
    }
    // Two outgoing challans (goods sent to a branch and on approval), for the store a person runs; a
    // server run by the tests keeps its outgoing list empty.
    if (ctx.controls)
        return;
    const char* recipients[] = {"GreenLife Branch, Sector 14", "Ravi Medicals"};
    const char* reasons[] = {"Branch Transfer", "Approval"};
    for (int k = 0; k < 2; ++k) {
        json items = json::array();
        for (size_t m = 0; m < 2; ++m) {
            const json& medicine = medicines[(size_t(k) * 2 + m) % medicines.size()];
            items.push_back(json{{"medicineId", medicine.at("id")},
                                 {"medicineName", medicine.value("name", json(""))},
                                 {"batchNumber", medicine.value("batchNumber", json(nullptr))},
                                 {"expiryDate", medicine.value("expiryDate", json(nullptr))},
                                 {"quantity", double(5 * (k + 1))},
                                 {"unitPrice", std::max(1.0, num(medicine, "sellingPrice"))},
                                 {"gstPercent", num(medicine, "gstPercent")},
                                 {"mrpPrice", num(medicine, "mrpPrice")}});
        }
        const QDateTime day = QDateTime(today.addDays(-2 * k - 1), QTime(15, 0), Qt::UTC);
        json doc{{"challanType", "Outgoing"}, {"status", "Active"}, {"createdAt", toStd(day.toString(Qt::ISODateWithMs))}};
        const json body{{"recipientName", recipients[k]}, {"reasonForTransport", reasons[k]}, {"transportMode", "Road"},
                        {"challanDate", toStd(day.toString(Qt::ISODateWithMs))}, {"items", std::move(items)}};
        if (fillOutgoing(doc, body))
            continue;
        const int number = nextInSeries(ctx, QStringLiteral("challan-seq:%1").arg(tenant));
        doc["challanNumber"] = toStd(QStringLiteral("DC-%1").arg(number, 4, 10, QLatin1Char('0')));
        ctx.store.insert(tenant, kChallans, std::move(doc));
    }
}

}  // namespace

// Seeded after the suppliers and medicines it draws on (families are seeded in the order of their names).
KELVORA_ROUTE_FAMILY(supply_challans, registerChallanRoutes, seedChallanDemo)

}  // namespace kelvora::server
