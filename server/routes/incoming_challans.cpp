// Incoming delivery challans (their routes are registered in challan.cpp): the rows of their list,
// reading one, its edit and its delete, and the incoming challan of each purchase saved as a delivery
// challan.
//
// Rules the client relies on:
// - A purchase saved as a "Delivery Challan" is an incoming challan too (made the first time the incoming
//   challans are read), linked to that purchase, which holds the stock it added.
// - Updating an incoming challan moves the stock of its lines' medicines by the change (below 0 when
//   units were sold since), writes the lines' batch and expiry onto those medicines, and rewrites the
//   linked purchase's lines and totals; an edit of that purchase while the challan is pending rewrites
//   the challan the same way (followOwnPurchase), so the two always say the same goods. Deleting one
//   takes its stock back (and what a reconciliation moved) and removes the linked purchases with it.
//   Both list each medicine's net change in the stock adjustments.

#include "core/document_store.h"
#include "core/server_clock.h"
#include "core/server_context.h"
#include "core/tenant_clock.h"
#include "routes/accounting_postings.h"
#include "routes/challan_shared.h"
#include "routes/document_helpers.h"
#include "routes/returns_shared.h"

#include <QDateTime>

#include <algorithm>

namespace kelvora::server::challans {

namespace {

// The challan line of a purchase line.
json lineOfPurchase(const json& p)
{
    json line{{"medicineId", p.value("stockEntry", json::object()).value("medicineId", p.value("medicineId", json(nullptr)))},
              {"medicineName", p.value("itemName", json(""))},
              {"quantity", num(p, "quantity")},
              {"freeQuantity", num(p, "freeQuantity")},
              {"unit", p.value("unit", json("Strip"))},
              {"unitPrice", num(p, "unitCost")},
              {"gstPercent", num(p, "gstPercent")},
              {"tradeDiscountPct", num(p, "tradeDiscountPct")},
              {"mrpPrice", num(p, "mrpPrice")}};
    for (const char* key : {"hsnCode", "batchNumber", "expiryDate", "packSize"})
        line[key] = p.contains(key) && p[key].is_string() ? p[key] : json(nullptr);
    return pricedLine(std::move(line));
}

std::optional<json> findIncoming(ServerContext& ctx, const QString& tenant, const QString& id)
{
    adoptChallanPurchases(ctx, tenant);
    auto doc = ctx.store.get(tenant, kChallans, id);
    if (doc && isIncoming(*doc))
        return doc;
    return std::nullopt;
}

// The stored line of an incoming update's line (batchNo, freeQty, rate, mrp, discountPct, gstPct).
json lineOfIncomingBody(const json& b)
{
    json line{{"medicineId", b.value("medicineId", json(nullptr))},
              {"medicineName", b.value("medicineName", json(""))},
              {"hsnCode", b.value("hsnCode", json(nullptr))},
              {"packSize", b.value("packSize", json(nullptr))},
              {"batchNumber", b.value("batchNo", json(nullptr))},
              {"expiryDate", b.value("expiryDate", json(nullptr))},
              {"quantity", num(b, "quantity")},
              {"freeQuantity", num(b, "freeQty")},
              {"unit", b.value("unit", json("Strip"))},
              {"unitPrice", num(b, "rate")},
              {"gstPercent", num(b, "gstPct")},
              {"tradeDiscountPct", num(b, "discountPct")},
              {"mrpPrice", num(b, "mrp")}};
    return pricedLine(std::move(line));
}

// The purchase line of a challan line, with the stock it stands for.
json purchaseLineOf(const json& line)
{
    json p{{"medicineId", line.value("medicineId", json(nullptr))},
           {"itemName", line.value("medicineName", json(""))},
           {"quantity", num(line, "quantity")},
           {"freeQuantity", num(line, "freeQuantity")},
           {"unitCost", num(line, "unitPrice")},
           {"gstPercent", num(line, "gstPercent")},
           {"tradeDiscountPct", num(line, "tradeDiscountPct")},
           {"mrpPrice", num(line, "mrpPrice")},
           {"unit", line.value("unit", json("Strip"))},
           {"taxableAmount", num(line, "taxableValue")},
           {"gstAmount", num(line, "cgstAmount") + num(line, "sgstAmount")},
           {"totalAmount", num(line, "totalPrice")},
           {"stockEntry", json{{"medicineId", line.value("medicineId", json(nullptr))}, {"added", units(line)}, {"created", false}}}};
    for (const char* key : {"hsnCode", "batchNumber", "expiryDate", "packSize"})
        if (line.contains(key) && line[key].is_string())
            p[key] = line[key];
    return p;
}

}  // namespace

// Every purchase saved as a delivery challan has its incoming challan.
void adoptChallanPurchases(ServerContext& ctx, const QString& tenant)
{
    ListQuery query;
    query.equals = {{QStringLiteral("documentType"), QStringLiteral("Delivery Challan")}};
    for (const json& purchase : ctx.store.list(tenant, kPurchases, query).items) {
        const QString purchaseId = textField(purchase, "id");
        if (ctx.store.findOne(tenant, kChallans, QStringLiteral("challanPurchaseId"), purchaseId))
            continue;
        json challan{{"challanNumber", purchase.value("purchaseNumber", json(""))},
                     {"challanDate", purchase.value("purchaseDate", json(nowIso()))},
                     {"challanType", "Incoming"},
                     {"supplierId", purchase.value("supplierId", json(nullptr))},
                     {"supplierName", purchase.value("supplierName", json(""))},
                     {"recipientName", purchase.value("supplierName", json(""))},
                     {"notes", purchase.value("notes", json(nullptr))},
                     {"status", "Active"},
                     {"reconciliationStatus", "Pending"},
                     {"stockAdded", true},
                     {"challanPurchaseId", toStd(purchaseId)},
                     {"linkedPurchaseId", toStd(purchaseId)},
                     {"createdAt", purchase.value("createdAt", json(nowIso()))}};
        json lines = json::array();
        for (const json& p : purchase.value("items", json::array()))
            lines.push_back(lineOfPurchase(p));
        challan["items"] = std::move(lines);
        total(challan);
        ctx.store.insert(tenant, kChallans, std::move(challan));
    }
}

void followOwnPurchase(ServerContext& ctx, const QString& tenant, json challan, const json& purchase)
{
    json lines = json::array();
    for (const json& p : purchase.value("items", json::array()))
        lines.push_back(lineOfPurchase(p));
    challan["items"] = std::move(lines);
    total(challan);
    challan["challanDate"] = purchase.value("purchaseDate", challan.value("challanDate", json(nowIso())));
    challan["supplierId"] = purchase.value("supplierId", json(nullptr));
    challan["supplierName"] = purchase.value("supplierName", json(""));
    challan["recipientName"] = challan["supplierName"];
    challan["updatedAt"] = nowIso();
    ctx.store.put(tenant, kChallans, textField(challan, "id"), challan);
}

// Moves a medicine's stock by `units`, whatever it holds (units sold since the challan came may leave it
// below 0).
void moveStock(ServerContext& ctx, const QString& tenant, const QString& medicineId, double units, const json* line)
{
    auto medicine = ctx.store.get(tenant, kMedicines, medicineId);
    if (!medicine)
        return;
    (*medicine)["stockQuantity"] = num(*medicine, "stockQuantity") + units;
    if (line)
        for (const char* key : {"batchNumber", "expiryDate"})
            if (line->contains(key) && (*line)[key].is_string())
                (*medicine)[key] = (*line)[key];
    (*medicine)["updatedAt"] = nowIso();
    ctx.store.put(tenant, kMedicines, medicineId, *medicine);
}

double units(const json& line) { return num(line, "quantity") + num(line, "freeQuantity"); }

Response updateIncoming(ServerContext& ctx, const QString& tenant, json challan, const json& body)
{
    for (const char* key : {"quantity", "freeQty", "rate", "mrp", "discountPct", "gstPct"})
        for (const json& line : body.value("items", json::array()))
            if (line.is_object() && line.contains(key) && !line[key].is_number())
                return Response::error(400, QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    json lines = json::array();
    for (const json& given : body.value("items", json::array())) {
        if (!given.is_object() || textField(given, "medicineName").trimmed().isEmpty() || num(given, "quantity") <= 0)
            return Response::error(400, QStringLiteral("Every item needs a name and a quantity above 0"));
        lines.push_back(lineOfIncomingBody(given));
    }
    if (lines.empty())
        return Response::error(400, QStringLiteral("At least one item is required"));
    if (textField(body, "supplierName").trimmed().isEmpty())
        return Response::error(400, QStringLiteral("supplierName is required"));
    return ctx.store.transaction([&]() -> Response {
        // A reconciled challan keeps what its reconciliation moved, worked out from the lines it had then.
        if (isReconciled(challan))
            challan["reconciledStock"] = reconciledStock(ctx, tenant, challan);
        const auto before = stockOfLines(ctx, tenant, {&challan["items"], &lines});
        for (const json& old : challan["items"])
            moveStock(ctx, tenant, textField(old, "medicineId"), -units(old));
        for (const json& line : lines)
            moveStock(ctx, tenant, textField(line, "medicineId"), units(line), &line);
        recordMovementsSince(ctx, tenant, before, StockMovement::Purchase, StockMovement::Correction,
                             QStringLiteral("Challan edited"), textField(challan, "challanNumber"));
        for (const char* key : {"supplierName", "supplierId", "challanDate", "notes", "transportMode", "vehicleNumber",
                                "billNumber", "billTotal"})
            if (body.contains(key))
                challan[key] = body[key];
        challan["items"] = lines;
        total(challan);
        challan["updatedAt"] = nowIso();
        if (auto purchase = ctx.store.get(tenant, kPurchases, textField(challan, "challanPurchaseId"))) {
            json purchaseLines = json::array();
            for (const json& line : lines)
                purchaseLines.push_back(purchaseLineOf(line));
            (*purchase)["items"] = std::move(purchaseLines);
            (*purchase)["supplierName"] = challan["supplierName"];
            (*purchase)["subTotal"] = challan["subTotal"];
            (*purchase)["totalGst"] = challan["gstAmount"];
            (*purchase)["totalAmount"] = challan["totalValue"];
            (*purchase)["updatedAt"] = nowIso();
            ctx.store.put(tenant, kPurchases, textField(*purchase, "id"), *purchase);
        }
        return Response::ofJson(ctx.store.put(tenant, kChallans, textField(challan, "id"), challan));
    });
}

Response deleteIncoming(ServerContext& ctx, const QString& tenant, const json& challan)
{
    if (auto refused = refusedWhileSettled(ctx, tenant, {textField(challan, "challanPurchaseId"), billPurchaseOf(challan)},
                                           QStringLiteral("deleted")))
        return *refused;
    return ctx.store.transaction([&]() -> Response {
        // What a reconciliation moved goes back with the challan's own stock.
        const json moves = isReconciled(challan) ? reconciledStock(ctx, tenant, challan) : json::array();
        const auto before = stockOfLines(ctx, tenant, {&challan["items"], &moves});
        undoReconciledStock(ctx, tenant, moves);
        for (const json& line : challan["items"])
            moveStock(ctx, tenant, textField(line, "medicineId"), -units(line));
        recordMovementsSince(ctx, tenant, before, StockMovement::Purchase, StockMovement::Correction,
                             QStringLiteral("Challan deleted"), textField(challan, "challanNumber"));
        dropMadeMedicines(ctx, tenant, moves);
        for (const char* key : {"challanPurchaseId", "linkedPurchaseId"}) {
            ctx.store.remove(tenant, kPurchases, textField(challan, key));
            if (!textField(challan, key).isEmpty())
                unpostDocuments(ctx, tenant, QStringLiteral("purchase:%1").arg(textField(challan, key)));
        }
        ctx.store.remove(tenant, kChallans, textField(challan, "id"));
        return Response::ofJson(json{{"message", "Challan deleted"}});
    });
}

json incomingRow(const json& doc)
{
    const auto date = QDateTime::fromString(textField(doc, "challanDate"), Qt::ISODateWithMs);
    const bool pending = textField(doc, "reconciliationStatus").toLower() == QLatin1String("pending");
    json row = json::object();
    for (const char* key : {"id", "challanNumber", "challanDate", "supplierName", "totalValue", "reconciliationStatus",
                            "billNumber", "billTotal", "reconciledAt"})
        row[key] = doc.value(key, json(nullptr));
    row["itemsCount"] = doc.value("items", json::array()).size();
    row["stockAdded"] = flagOf(doc, "stockAdded", true);
    row["daysPending"] = pending && date.isValid() ? std::max<qint64>(0, tenantDay(date).daysTo(serverToday())) : 0;
    return row;
}

// A request on the incoming challan named in the path: 404 when the tenant has none of that id.
Response onIncoming(ServerContext& ctx, Request& request, const std::function<Response(json)>& then)
{
    auto doc = findIncoming(ctx, request.tenantId(), request.param(QStringLiteral("id")));
    if (!doc)
        return Response::error(404, QStringLiteral("Challan not found"));
    return then(std::move(*doc));
}

// The same with a JSON object as the body: 400 without one (looked at once the challan is found).
Response onIncomingWithBody(ServerContext& ctx, Request& request, const std::function<Response(json, const json&)>& then)
{
    return onIncoming(ctx, request, [&](json doc) {
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        return then(std::move(doc), *body);
    });
}

}  // namespace kelvora::server::challans
