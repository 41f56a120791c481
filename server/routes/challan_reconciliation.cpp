// The reconciliation of an incoming delivery challan with its bill, and its undoing (their routes are
// registered in challan.cpp).
//
// Rules the client relies on:
// - Reconciling records the bill (number, total, date, payment mode, due date, lines), makes a final
//   bill purchase PUR-nnnn (owed to the supplier unless the bill names a way it was paid), moves the
//   stock to what the bill says came (lines matched by name: more or less than the challan, challan
//   lines the bill leaves out, lines only the bill has), keeps on the challan what it moved of each
//   medicine, and sets "Matched" when the bill total is within 1 rupee of the challan's, else
//   "Discrepancy". Undoing it moves that stock back (listed under the challan's number), removes that
//   purchase and its vouchers and sets "Pending" again. Neither the undoing nor a delete is done while
//   debit notes or payments stand on a purchase it would remove (409 naming them).

#include "core/calc_engine/paise.h"
#include "core/document_store.h"
#include "core/server_context.h"
#include "routes/accounting_postings.h"
#include "routes/challan_shared.h"
#include "routes/document_helpers.h"
#include "routes/returns_shared.h"

#include <QSet>
#include <QStringList>

#include <cmath>
#include <vector>

namespace kelvora::server::challans {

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

namespace {

const QString kDebitNotes = QStringLiteral("debitNotes");

// Adds a move of a medicine's stock to a list of them (one entry per medicine).
void addMove(json& moves, const QString& medicineId, double delta, bool made)
{
    if (medicineId.isEmpty())
        return;
    for (json& move : moves)
        if (textField(move, "medicineId") == medicineId) {
            move["quantity"] = num(move, "quantity") + delta;
            move["made"] = flagOf(move, "made", false) || made;
            return;
        }
    moves.push_back(json{{"medicineId", toStd(medicineId)}, {"quantity", delta}, {"made", made}});
}

}  // namespace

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
        addMove(moves, textField(entry, "medicineId"), num(entry, "added"), flagOf(entry, "created", false));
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
        if (!flagOf(move, "made", false))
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

namespace {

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

}  // namespace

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

}  // namespace kelvora::server::challans
