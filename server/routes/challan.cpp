// Delivery challans.
//
// Outgoing: GET /api/challan (page, pageSize 25, search over number and recipient, status; a page object
// {"items", ...}, newest first), GET /api/challan/{id} (incoming ones too), POST /api/challan (201),
// PUT /api/challan/{id} (200), PATCH /api/challan/{id}/cancel (200, no body needed), DELETE (200).
// Incoming: GET /api/challan/incoming (?status=Pending|Matched|Discrepancy; a bare list, newest first),
// GET/PUT/DELETE /api/challan/incoming/{id}, POST .../{id}/reconcile and .../{id}/unreconcile.
//
// Rules the client relies on:
// - An outgoing challan is numbered DC-0001, ... per tenant; the server computes every line's discount,
//   taxable value, CGST, SGST and total, each to the paisa as the client works a bill's line (CGST + SGST
//   is the line's GST), and the challan's subTotal, gstAmount and totalValue as the sums of its lines
//   (incoming challans' lines likewise); a new challan is "Active", a cancelled one "Cancelled". recipientName and at least one line with a name
//   and a quantity above 0 are required (400 {"message"}).
// - A purchase saved as a "Delivery Challan" is an incoming challan too (made the first time the incoming
//   challans are read), linked to that purchase, which holds the stock it added.
// - Updating an incoming challan moves the stock of its lines' medicines by the change (below 0 when
//   units were sold since), writes the lines' batch and expiry onto those medicines, and rewrites the
//   linked purchase's lines and totals. Deleting one takes its stock back (and what a reconciliation
//   moved) and removes the linked purchases with it. Both list each medicine's net change in the stock
//   adjustments.
// - Reconciling records the bill (number, total, date, payment mode, due date, lines), makes a final
//   bill purchase PUR-nnnn (owed to the supplier unless the bill names a way it was paid), moves the
//   stock to what the bill says came (lines matched by name: more or less than the challan, challan
//   lines the bill leaves out, lines only the bill has), keeps on the challan what it moved of each
//   medicine, and sets "Matched" when the bill total is within 1 rupee of the challan's, else
//   "Discrepancy". Undoing it moves that stock back (listed under the challan's number), removes that
//   purchase and its vouchers and sets "Pending" again. Neither the undoing nor a delete is done while
//   debit notes or payments stand on a purchase it would remove (409 naming them).

#include "core/calc_engine/paise.h"
#include "core/calc_engine/tax_engine.h"
#include "core/server_clock.h"
#include "core/tenant_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/purchase_records.h"
#include "records/sales_records.h"
#include "routes/accounting_postings.h"
#include "routes/returns_shared.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kelvora::server {

namespace {

const QString kChallans = QStringLiteral("challans");
const QString kPurchases = QStringLiteral("purchases");
const QString kMedicines = QStringLiteral("medicines");
const QString kSuppliers = QStringLiteral("suppliers");
const QString kDebitNotes = QStringLiteral("debitNotes");

double num(const json& doc, const char* key)
{
    auto it = doc.find(key);
    return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
}

double money(double v) { return std::round(v * 100.0) / 100.0; }

std::string nowIso() { return toStd(serverNowUtc().toString(Qt::ISODateWithMs)); }

int positive(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

bool isIncoming(const json& doc) { return textField(doc, "challanType") == QLatin1String("Incoming"); }

int nextInSeries(ServerContext& ctx, const QString& key)
{
    const int next = ctx.store.meta(key).toInt() + 1;
    ctx.store.setMeta(key, QString::number(next));
    return next;
}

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

// --- Incoming challans ---------------------------------------------------------------------------------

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

std::optional<json> findIncoming(ServerContext& ctx, const QString& tenant, const QString& id)
{
    adoptChallanPurchases(ctx, tenant);
    auto doc = ctx.store.get(tenant, kChallans, id);
    if (doc && isIncoming(*doc))
        return doc;
    return std::nullopt;
}

// Moves a medicine's stock by `units`, whatever it holds (units sold since the challan came may leave it
// below 0).
void moveStock(ServerContext& ctx, const QString& tenant, const QString& medicineId, double units, const json* line = nullptr)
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

// The medicine a reconciled bill's line that no challan line has goes to: the stored one of its name
// (letter case and blanks aside), else a new one with the line's figures and no stock yet (`made` then
// says so).
QString medicineNamed(ServerContext& ctx, const QString& tenant, const json& billLine, bool& made)
{
    made = false;
    const QString name = textField(billLine, "itemName").simplified();
    if (name.isEmpty())
        return {};
    ListQuery query;
    query.search = name;
    query.searchFields = {QStringLiteral("name")};
    for (const json& doc : ctx.store.list(tenant, kMedicines, query).items)
        if (textField(doc, "name").simplified().compare(name, Qt::CaseInsensitive) == 0)
            return textField(doc, "id");
    const std::string now = nowIso();
    json medicine{{"name", toStd(name)},
                  {"mrpPrice", num(billLine, "mrpPrice")},
                  {"purchasePrice", num(billLine, "unitCost")},
                  {"gstPercent", num(billLine, "gstPercent")},
                  {"stockQuantity", 0.0},
                  {"minStockLevel", 10},
                  {"isActive", true},
                  {"createdAt", now},
                  {"updatedAt", now}};
    for (const char* key : {"batchNumber", "expiryDate", "hsnCode", "unit"})
        if (billLine.contains(key) && billLine[key].is_string())
            medicine[key] = billLine[key];
    made = true;
    return textField(ctx.store.insert(tenant, kMedicines, std::move(medicine)), "id");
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

// --- What a reconciliation moved ----------------------------------------------------------------------

bool isReconciled(const json& challan)
{
    return QLatin1String("pending") != textField(challan, "reconciliationStatus").toLower();
}

// The purchase a reconciliation made of the challan's bill: the challan's linked purchase when that is
// not its own (the purchase saved as a delivery challan); empty when there is none.
QString billPurchaseOf(const json& challan)
{
    const QString linked = textField(challan, "linkedPurchaseId");
    return linked == textField(challan, "challanPurchaseId") ? QString() : linked;
}

// Adds a move of a medicine's stock to a list of them (one entry per medicine).
void addMove(json& moves, const QString& medicineId, double delta, bool made)
{
    if (medicineId.isEmpty())
        return;
    for (json& move : moves)
        if (textField(move, "medicineId") == medicineId) {
            move["quantity"] = num(move, "quantity") + delta;
            move["made"] = move.value("made", false) || made;
            return;
        }
    moves.push_back(json{{"medicineId", toStd(medicineId)}, {"quantity", delta}, {"made", made}});
}

// What the reconciliation of `challan` moved of each medicine's stock: a list of {medicineId, quantity
// (up; below 0 down), made (the reconciliation made the medicine)}. A reconciliation keeps it on the
// challan (`reconciledStock`). For a challan reconciled before that was kept it is worked out as the
// reconciliation moved it: each line of the bill's purchase moved what its stock entry says it added
// (the bill line's units less those of the challan's lines of its name), and each challan line of a
// name no bill line has was taken back whole; a medicine is one the reconciliation made when the bill's
// line says it created it. Nothing when there is no bill's purchase (a challan only marked as matched).
json reconciledStock(ServerContext& ctx, const QString& tenant, const json& challan)
{
    if (challan.contains("reconciledStock") && challan["reconciledStock"].is_array())
        return challan["reconciledStock"];
    json moves = json::array();
    const QString billId = billPurchaseOf(challan);
    const auto bill = billId.isEmpty() ? std::nullopt : ctx.store.get(tenant, kPurchases, billId);
    if (!bill)
        return moves;
    QSet<QString> billedNames;
    for (const json& line : bill->value("items", json::array())) {
        if (!line.is_object())
            continue;
        billedNames.insert(textField(line, "itemName").trimmed().toCaseFolded());
        const json entry = line.value("stockEntry", json::object());
        addMove(moves, textField(entry, "medicineId"), num(entry, "added"), entry.value("created", false));
    }
    for (const json& line : challan.value("items", json::array()))
        if (!billedNames.contains(textField(line, "medicineName").trimmed().toCaseFolded()))
            addMove(moves, textField(line, "medicineId"), -units(line), false);
    return moves;
}

// Moves each medicine's stock back by what the reconciliation moved (`moves` of reconciledStock),
// whatever it holds now (units sold since may leave it below 0).
void undoReconciledStock(ServerContext& ctx, const QString& tenant, const json& moves)
{
    for (const json& move : moves)
        if (num(move, "quantity") != 0)
            moveStock(ctx, tenant, textField(move, "medicineId"), -num(move, "quantity"));
}

// A medicine the reconciliation made goes once its stock is back at 0, as a purchase's does (one sold
// from since keeps the stock below 0 that its sales left).
void dropMadeMedicines(ServerContext& ctx, const QString& tenant, const json& moves)
{
    for (const json& move : moves) {
        if (!move.value("made", false))
            continue;
        const QString id = textField(move, "medicineId");
        if (auto medicine = ctx.store.get(tenant, kMedicines, id); medicine && std::abs(num(*medicine, "stockQuantity")) < 1e-9)
            ctx.store.remove(tenant, kMedicines, id);
    }
}

// The refusal to remove purchases (an unreconcile the bill's, a delete the challan's own too) while
// documents stand on one of them that would be left on a purchase that is no more: debit notes raised
// against it (their goods went back, their vouchers stand) and payments recorded on it (money paid to
// the supplier). `action` is what is refused: "unreconciled", "deleted".
std::optional<Response> refusedWhileSettled(ServerContext& ctx, const QString& tenant, const QStringList& purchaseIds,
                                            const QString& action)
{
    for (const QString& id : purchaseIds) {
        const auto purchase = id.isEmpty() ? std::nullopt : ctx.store.get(tenant, kPurchases, id);
        if (!purchase)
            continue;
        const QString number = textField(*purchase, "purchaseNumber");
        ListQuery query;
        query.equals = {{QStringLiteral("originalPurchaseId"), id}};
        QStringList notes;
        for (const json& note : ctx.store.list(tenant, kDebitNotes, query).items)
            notes << textField(note, "debitNoteNumber");
        if (!notes.isEmpty())
            return Response::error(409, QStringLiteral("The challan cannot be %1 while debit notes stand against purchase %2: %3")
                                            .arg(action, number, notes.join(QStringLiteral(", "))));
        long long paid = 0;
        for (const json& payment : purchase->value("payments", json::array()))
            paid += kelvora::toPaise(num(payment, "amount"));
        if (paid > 0)
            return Response::error(409, QStringLiteral("The challan cannot be %1 while payments of ₹%2 are recorded on purchase %3")
                                            .arg(action, QString::number(double(paid) / 100.0, 'f', 2), number));
    }
    return std::nullopt;
}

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

Response reconcile(ServerContext& ctx, const QString& tenant, json challan, const json& body)
{
    if (isReconciled(challan))
        return Response::error(400, QStringLiteral("This challan is already reconciled"));
    if (textField(body, "billNumber").trimmed().isEmpty() || !body.contains("billTotal") || !body["billTotal"].is_number())
        return Response::error(400, QStringLiteral("billNumber and billTotal are required"));
    const json bill = body.value("items", json::array());
    if (!bill.is_array())
        return Response::error(400, QStringLiteral("items must be a list"));
    const double billTotal = num(body, "billTotal");
    const double challanTotal = num(challan, "totalValue");
    const bool match = std::abs(billTotal - challanTotal) <= 1.0;
    return ctx.store.transaction([&]() -> Response {
        // The stock moves to what the bill says came: up for more than the challan, down for less, down
        // by the whole line for a challan line the bill leaves out, and a line only the bill has adds
        // its units (to the medicine of that name, made when there is none). What moved of each medicine
        // is kept on the challan (`reconciledStock`), so that undoing the reconciliation moves back
        // exactly that.
        const QString reference = textField(body, "billNumber").trimmed();
        json moved = json::array();
        const auto moveRecorded = [&](const QString& medicineId, double delta, bool made = false) {
            auto medicine = ctx.store.get(tenant, kMedicines, medicineId);
            if (!medicine || (delta == 0 && !made))
                return;
            addMove(moved, medicineId, delta, made);
            if (delta == 0)
                return;
            const double before = num(*medicine, "stockQuantity");
            moveStock(ctx, tenant, medicineId, delta);
            if (auto after = ctx.store.get(tenant, kMedicines, medicineId))
                recordStockMovement(ctx, tenant, *after, delta > 0 ? StockMovement::Purchase : StockMovement::Correction,
                                    before, num(*after, "stockQuantity"), QStringLiteral("Challan reconciled"), reference);
        };
        std::vector<bool> billed(challan["items"].size(), false);
        json lines = json::array();
        double subTotal = 0, totalGst = 0;
        for (const json& b : bill) {
            if (!b.is_object())
                continue;
            const QString name = textField(b, "itemName").trimmed();
            // The challan's lines of the bill line's name; their units count once, against the first bill
            // line of that name (a bill may give one medicine in two lines, two batches of it).
            double onChallan = 0;
            QString medicineId;
            for (size_t i = 0; i < challan["items"].size(); ++i) {
                const json& line = challan["items"][i];
                if (textField(line, "medicineName").trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                    if (!billed[i])
                        onChallan += units(line);
                    medicineId = textField(line, "medicineId");
                    billed[i] = true;
                }
            }
            bool made = false;
            if (medicineId.isEmpty() || !ctx.store.get(tenant, kMedicines, medicineId))
                medicineId = medicineNamed(ctx, tenant, b, made);
            const double extra = num(b, "quantity") + num(b, "freeQuantity") - onChallan;
            moveRecorded(medicineId, extra, made);
            json p = b;
            pricePurchaseLine(p);
            subTotal += num(p, "taxableAmount");
            totalGst += num(p, "gstAmount");
            p["medicineId"] = toStd(medicineId);
            p["stockEntry"] = json{{"medicineId", toStd(medicineId)}, {"added", extra}, {"created", made}};
            lines.push_back(std::move(p));
        }
        for (size_t i = 0; i < challan["items"].size(); ++i)
            if (!billed[i])
                moveRecorded(textField(challan["items"][i], "medicineId"), -units(challan["items"][i]));
        // Paid only when the bill says how: a bill without a payment mode is owed to the supplier.
        const QString mode = textField(body, "paymentMode").trimmed().isEmpty() ? QStringLiteral("Credit")
                                                                               : textField(body, "paymentMode").trimmed();
        const int n = nextInSeries(ctx, QStringLiteral("purchase-seq:%1").arg(tenant));
        const QString number = QStringLiteral("PUR-%1").arg(n, 4, 10, QLatin1Char('0'));
        const std::string now = nowIso();
        json purchase{{"purchaseNumber", toStd(number)},
                      {"documentType", "Final Bill"},
                      {"supplierId", challan.value("supplierId", json(nullptr))},
                      {"supplierName", challan.value("supplierName", json(""))},
                      {"invoiceReference", body["billNumber"]},
                      {"purchaseDate", body.value("billDate", json(now))},
                      {"dueDate", body.value("dueDate", json(nullptr))},
                      {"paymentMode", toStd(mode)},
                      {"notes", toStd(QStringLiteral("Reconciled with challan %1").arg(textField(challan, "challanNumber")))},
                      {"items", std::move(lines)},
                      // The bill's value before GST and its GST, as every purchase bill carries them (the
                      // GST returns read them); the total is the bill's own.
                      {"subTotal", money(subTotal)},
                      {"totalGst", money(totalGst)},
                      {"totalAmount", billTotal},
                      {"amountPaid", mode.compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0 ? 0.0 : billTotal},
                      {"payments", json::array()},
                      {"createdAt", now},
                      {"updatedAt", now}};
        const json stored = ctx.store.insert(tenant, kPurchases, std::move(purchase));
        postPurchase(ctx, tenant, stored);
        challan["reconciliationStatus"] = match ? "Matched" : "Discrepancy";
        challan["billNumber"] = body["billNumber"];
        challan["billTotal"] = billTotal;
        challan["reconciledAt"] = now;
        challan["reconciliation"] = body;
        challan["reconciledStock"] = std::move(moved);
        challan["linkedPurchaseId"] = stored.at("id");
        ctx.store.put(tenant, kChallans, textField(challan, "id"), challan);
        return Response::ofJson(json{{"isMatch", match},
                                     {"challanTotal", challanTotal},
                                     {"billTotal", billTotal},
                                     {"difference", money(billTotal - challanTotal)},
                                     {"status", challan["reconciliationStatus"]},
                                     {"purchaseId", stored.at("id")},
                                     {"purchaseNumber", toStd(number)}});
    });
}

Response unreconcile(ServerContext& ctx, const QString& tenant, json challan)
{
    if (!isReconciled(challan))
        return Response::error(400, QStringLiteral("This challan is not reconciled"));
    const QString billPurchase = billPurchaseOf(challan);
    if (auto refused = refusedWhileSettled(ctx, tenant, {billPurchase}, QStringLiteral("unreconciled")))
        return *refused;
    return ctx.store.transaction([&]() -> Response {
        // The stock goes back to what the challan brought: each medicine moves back by what the
        // reconciliation moved of it, listed under the challan's number.
        const json moves = reconciledStock(ctx, tenant, challan);
        const auto before = stockOfLines(ctx, tenant, {&moves});
        undoReconciledStock(ctx, tenant, moves);
        recordMovementsSince(ctx, tenant, before, StockMovement::Purchase, StockMovement::Correction,
                             QStringLiteral("Challan unreconciled"), textField(challan, "challanNumber"));
        dropMadeMedicines(ctx, tenant, moves);
        if (!billPurchase.isEmpty()) {
            ctx.store.remove(tenant, kPurchases, billPurchase);
            unpostDocuments(ctx, tenant, QStringLiteral("purchase:%1").arg(billPurchase));
        }
        challan["reconciliationStatus"] = "Pending";
        challan["reconciledAt"] = nullptr;
        challan["billNumber"] = nullptr;
        challan["billTotal"] = nullptr;
        challan.erase("reconciliation");
        challan.erase("reconciledStock");
        challan["linkedPurchaseId"] = challan.value("challanPurchaseId", json(nullptr));
        return Response::ofJson(ctx.store.put(tenant, kChallans, textField(challan, "id"), challan));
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
    row["stockAdded"] = doc.value("stockAdded", true);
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
