// Purchase returns: POST /api/debitnote (201 with the debit note), GET /api/debitnote (a bare list,
// newest first, page and pageSize 50), GET /api/debitnote/{id} (the note with its lines and the purchase
// as originalPurchase, with the supplier's GSTIN as supplierGst).
//
// Rules the client relies on:
// - A request line names the purchase line by purchaseItemId (purchaseLineId), else by a medicineId
//   that is not all zeros (of several lines of that medicine, the first with enough left); quantities are numbers of 0 or more, not both 0, and at most what is left
//   after earlier debit notes and at most what the line's batch still holds in stock (400 {"message"}
//   otherwise; 404 for an unknown purchase). Empty `items` returns everything still left on the purchase.
// - A unit goes back at what the purchase line cost (discounts and GST included); the note's GST is the
//   line's GST in the same share. The goods leave the stock, the lines' returned
//   quantities rise, and the purchase's debitNoteAmount grows by the note (debitNoteRefund by what of it
//   the supplier pays back, past what was still owed). Numbered DN-0001, ... per tenant.
// - A purchase saved as a delivery challan takes none (409 naming it): goods not yet billed go back by an
//   edit of the challan, or by a note on the bill it is reconciled with.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/purchase_records.h"
#include "routes/accounting_postings.h"
#include "routes/note_requests.h"
#include "routes/returns_shared.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <optional>
#include <variant>
#include <vector>
#include <cmath>

namespace kelvora::server {

namespace {

using namespace note_requests;

const QString kPurchases = QStringLiteral("purchases");
const QString kSuppliers = QStringLiteral("suppliers");
const QString kMedicines = QStringLiteral("medicines");
const QString kDebitNotes = QStringLiteral("debitNotes");
const QString kZeroId = QStringLiteral("00000000-0000-0000-0000-000000000000");

struct Take {
    size_t index;
    double qty, free;
};

// The lines and quantities a request takes, or the refusal.
std::variant<std::vector<Take>, Response> takesOf(const json& purchase, const json& requested)
{
    const json& lines = purchase.at("items");
    std::vector<Take> takes;
    if (requested.empty()) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (leftPaid(lines[i]) > 0 || leftFree(lines[i]) > 0)
                takes.push_back({i, leftPaid(lines[i]), leftFree(lines[i])});
        if (takes.empty())
            return Response::error(400, QStringLiteral("This purchase has already been fully returned"));
        return takes;
    }
    for (const json& item : requested) {
        if (auto refusal = refusedItem(item))
            return *refusal;
        const double qty = num(item, "quantityToReturn"), free = num(item, "freeQuantityToReturn");
        // What the lines asked for earlier in this request take counts as returned already.
        const auto alreadyTaken = [&takes](size_t index) {
            std::pair<double, double> sum{0, 0};
            for (const Take& t : takes)
                if (t.index == index) {
                    sum.first += t.qty;
                    sum.second += t.free;
                }
            return sum;
        };
        const QString lineId = textField(item, "purchaseItemId");
        const QString medicineId = textField(item, "medicineId");
        const auto names = [&](size_t i) {
            return !lineId.isEmpty() ? purchaseLineId(purchase, i) == lineId
                                     : medicineId != kZeroId && !medicineId.isEmpty() &&
                                           (textField(lines[i], "medicineId") == medicineId ||
                                            textField(lines[i].value("stockEntry", json::object()), "medicineId") == medicineId);
        };
        const auto fits = [&](size_t i) {
            const auto [paid, freeTaken] = alreadyTaken(i);
            return fitsIn(qty + paid, free + freeTaken, leftPaid(lines[i]), leftFree(lines[i]));
        };
        const std::optional<size_t> found = namedLine(lines.size(), names, fits);
        if (!found)
            return Response::error(400, QStringLiteral("The purchase has no item %1").arg(lineId.isEmpty() ? medicineId : lineId));
        const auto [paid, freeTaken] = alreadyTaken(*found);
        const json& line = lines[*found];
        if (auto refusal = refusedBeyondLeft(qty + paid, free + freeTaken, leftPaid(line), leftFree(line), textField(line, "itemName")))
            return *refusal;
        takes.push_back({*found, qty, free});
    }
    return takes;
}

// The batch a purchase line's goods went into.
QString stockIdOf(const json& line)
{
    const QString id = textField(line.value("stockEntry", json::object()), "medicineId");
    return id.isEmpty() ? textField(line, "medicineId") : id;
}

// The refusal of goods sent back beyond what their batch still holds (the rest was sold or written
// off): the note charges the supplier only for what leaves the stock.
std::optional<Response> refusedBeyondStock(ServerContext& ctx, const QString& tenant, const json& purchase,
                                           const std::vector<Take>& takes)
{
    std::map<QString, double> leaving;
    for (const Take& t : takes)
        leaving[stockIdOf(purchase.at("items").at(t.index))] += t.qty + t.free;
    for (const auto& [id, units] : leaving) {
        const auto medicine = id.isEmpty() ? std::nullopt : ctx.store.get(tenant, kMedicines, id);
        if (!medicine)
            continue;
        const double stock = std::max(0.0, num(*medicine, "stockQuantity"));
        if (units > stock + 1e-9) {
            QString name = textField(*medicine, "name");
            if (const QString batch = textField(*medicine, "batchNumber"); !batch.isEmpty())
                name += QStringLiteral(" (batch %1)").arg(batch);
            return Response::error(400, QStringLiteral("Only %1 of %2 in stock can be returned")
                                            .arg(QString::number(stock, 'g', 10), name));
        }
    }
    return std::nullopt;
}

void takeFromStock(ServerContext& ctx, const QString& tenant, const json& line, double units, const QString& reference)
{
    const QString id = stockIdOf(line);
    auto medicine = ctx.store.get(tenant, kMedicines, id);
    if (!medicine)
        return;
    // What the note sends back, all of it: refusedBeyondStock has already refused more than the batch holds.
    const double before = num(*medicine, "stockQuantity");
    (*medicine)["stockQuantity"] = before - units;
    ctx.store.put(tenant, kMedicines, id, *medicine);
    recordStockMovement(ctx, tenant, *medicine, StockMovement::Correction, before, num(*medicine, "stockQuantity"),
                        QStringLiteral("Returned to the supplier"), reference);
}

// Records the debit note `body` asks for, made at `when` (now when empty), or refuses it with nothing changed.
Response recordDebitNote(ServerContext& ctx, const QString& tenant, const json* body, const QString& when = {})
{
    if (!body)
        return Response::error(400, QStringLiteral("A JSON object is required"));
    auto purchase = ctx.store.get(tenant, kPurchases, textField(*body, "originalPurchaseId"));
    if (!purchase)
        return Response::error(404, QStringLiteral("Purchase not found"));
    // Goods received on a challan are not yet billed: what goes back of them comes off the challan (its
    // edit), or off its bill once it is reconciled.
    if (textField(*purchase, "documentType") == QLatin1String("Delivery Challan"))
        return Response::error(409, QStringLiteral("Delivery challan %1 is not a bill: edit the challan for goods sent back, "
                                                   "or raise the debit note on the bill it is reconciled with")
                                        .arg(textField(*purchase, "purchaseNumber")));
    if (!purchase->contains("items") || !(*purchase)["items"].is_array())
        return Response::error(400, QStringLiteral("The purchase has no items"));
    const json requested = body->value("items", json::array());
    if (!requested.is_array())
        return Response::error(400, QStringLiteral("items must be a list"));
    auto taken = takesOf(*purchase, requested);
    if (auto* refusal = std::get_if<Response>(&taken))
        return *refusal;
    const std::vector<Take>& takes = std::get<std::vector<Take>>(taken);
    if (auto refusal = refusedBeyondStock(ctx, tenant, *purchase, takes))
        return *refusal;

    return ctx.store.transaction([&]() -> Response {
        json& lines = (*purchase)["items"];
        json noteLines = json::array();
        double debit = 0, gst = 0;
        const QString number = nextNoteNumber(ctx, QStringLiteral("debit-note-seq"), tenant, QStringLiteral("DN"));
        fillDebitNoteRefund(ctx, tenant, *purchase);
        const double owedBefore = billStillOwed(*purchase);
        for (const Take& t : takes) {
            json& line = lines[t.index];
            // A line stored without its amounts (a bill made by reconciling a challan) is priced as bills are.
            if (!line.contains("totalAmount") || !line["totalAmount"].is_number())
                pricePurchaseLine(line);
            const double bought = num(line, "quantity");
            const double unitAmount = bought > 0 ? num(line, "totalAmount") / bought : num(line, "unitCost");
            const double unitGst = bought > 0 ? num(line, "gstAmount") / bought : 0.0;
            const double lineDebit = money(unitAmount * t.qty);
            debit += lineDebit;
            gst += money(unitGst * t.qty);
            line["returnedQuantity"] = num(line, "returnedQuantity") + t.qty;
            line["returnedFreeQuantity"] = num(line, "returnedFreeQuantity") + t.free;
            takeFromStock(ctx, tenant, line, t.qty + t.free, number);
            json noteLine{{"purchaseItemId", toStd(purchaseLineId(*purchase, t.index))},
                          {"medicineName", line.value("itemName", json(""))},
                          {"quantityReturned", t.qty},
                          {"freeQuantityReturned", t.free},
                          {"unitCost", num(line, "unitCost")},
                          {"debitAmount", lineDebit},
                          {"gstPercent", num(line, "gstPercent")},
                          {"mrpPrice", num(line, "mrpPrice")}};
            for (const char* key : {"medicineId", "hsnCode", "batchNumber", "expiryDate", "unit"})
                if (line.contains(key) && line[key].is_string())
                    noteLine[key] = line[key];
            // The note names the batch whose stock it took (a typed line names none of its own).
            if (const QString taken = textField(line.value("stockEntry", json::object()), "medicineId"); !taken.isEmpty())
                noteLine["medicineId"] = toStd(taken);
            noteLines.push_back(std::move(noteLine));
        }
        bool full = true;
        for (const json& line : lines)
            full = full && leftPaid(line) <= 1e-9 && leftFree(line) <= 1e-9;
        // What the note takes off the bill first settles what is still owed on it; the rest the supplier
        // pays back (as the books post it).
        const qint64 noteTotal = bookPaise(money(debit));
        const qint64 owedPart = std::min(noteTotal, bookPaise(owedBefore));
        (*purchase)["debitNoteAmount"] = money(num(*purchase, "debitNoteAmount") + debit);
        (*purchase)["debitNoteRefund"] = money(num(*purchase, "debitNoteRefund") + double(noteTotal - owedPart) / 100.0);
        ctx.store.put(tenant, kPurchases, textField(*purchase, "id"), *purchase);
        json note{{"debitNoteNumber", toStd(number)},
                  {"originalPurchaseId", purchase->at("id")},
                  {"originalPurchaseNumber", purchase->value("purchaseNumber", json(""))},
                  {"supplierId", purchase->value("supplierId", json(""))},
                  {"supplierName", purchase->value("supplierName", json(""))},
                  {"reason", body->value("reason", json(nullptr))},
                  {"debitAmount", money(debit)},
                  {"gstDebit", money(gst)},
                  {"isFullReturn", full},
                  {"items", std::move(noteLines)},
                  {"createdAt", toStd(when.isEmpty() ? serverNowUtc().toString(Qt::ISODateWithMs) : when)}};
        json stored = ctx.store.insert(tenant, kDebitNotes, std::move(note));
        // The goods sent back in the books: purchases and input GST down, against what is owed to the
        // supplier on the bill, the rest to come back as money. A challan's goods were never posted.
        if (textField(*purchase, "documentType") == QLatin1String("Final Bill")) {
            const qint64 total = noteTotal, tax = std::min(total, bookPaise(money(gst)));
            const qint64 owed = owedPart;
            const auto [central, state] = gstHalves(tax);
            const QString mode = textField(*purchase, "paymentMode");
            const char* till = moneyBackAccount(mode);
            postDocument(ctx, tenant, QStringLiteral("debitnote:%1").arg(textField(stored, "id")), QStringLiteral("Debit Note"),
                         textField(stored, "createdAt"),
                         QStringLiteral("Debit note %1 on %2").arg(number, textField(*purchase, "purchaseNumber")),
                         {{"2001", true, owed}, {till, true, total - owed}, {"5001", false, total - tax},
                          {"1310", false, central}, {"1320", false, state}});
        }
        return Response::ofJson(stored, 201);
    });
}

void registerDebitNoteRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/debitnote"), Access::Tenant, BodyRule::record(kDebitNoteMembers), [&ctx](Request& request) {
        const auto body = request.jsonObject();
        return recordDebitNote(ctx, request.tenantId(), body ? &*body : nullptr);
    });

    ctx.router.get(QStringLiteral("/api/debitnote"), Access::Tenant,
                   [&ctx](Request& request) { return listNotes(ctx, request, kDebitNotes); });

    ctx.router.get(QStringLiteral("/api/debitnote/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        auto note = ctx.store.get(tenant, kDebitNotes, request.param(QStringLiteral("id")));
        if (!note)
            return Response::error(404, QStringLiteral("Debit note not found"));
        json original = nullptr;
        if (auto purchase = ctx.store.get(tenant, kPurchases, textField(*note, "originalPurchaseId"))) {
            original = json{{"id", purchase->at("id")},
                            {"purchaseNumber", purchase->value("purchaseNumber", json(""))},
                            {"paymentMode", purchase->value("paymentMode", json(""))},
                            {"supplierGst", ""}};
            if (auto supplier = ctx.store.get(tenant, kSuppliers, textField(*purchase, "supplierId")))
                original["supplierGst"] = supplier->value("gstNumber", json(""));
        }
        (*note)["originalPurchase"] = std::move(original);
        return Response::ofJson(*note);
    });
}

// One debit note of the demo pharmacy: two strips of its oldest purchase's first line, damaged.
void seedDebitNoteDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kDebitNotes).total > 0)
        return;
    ListQuery oldest;
    oldest.limit = 1;
    const auto purchases = ctx.store.list(tenant, kPurchases, oldest).items;
    if (purchases.empty() || !purchases[0].contains("items") || purchases[0]["items"].empty())
        return;
    const json body{{"originalPurchaseId", purchases[0].at("id")},
                    {"reason", "Damaged Stock"},
                    {"items", json::array({json{{"purchaseItemId", toStd(purchaseLineId(purchases[0], 0))},
                                                {"quantityToReturn", 2.0},
                                                {"freeQuantityToReturn", 0.0}}})}};
    // Sent back two days after the goods came, which is when the books have it too.
    const QDateTime bought = QDateTime::fromString(textField(purchases[0], "purchaseDate"), Qt::ISODateWithMs);
    recordDebitNote(ctx, tenant, &body, bought.isValid() ? bought.addDays(2).toString(Qt::ISODateWithMs) : QString());
}

}  // namespace

// Named to come after the purchases, whose demo data its own builds on.
KELVORA_ROUTE_FAMILY(returns_debitnote, registerDebitNoteRoutes, seedDebitNoteDemo)

}  // namespace kelvora::server
