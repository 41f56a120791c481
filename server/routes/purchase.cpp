// Purchases from suppliers: GET /api/purchase (page, pageSize 25, search over number, reference and
// supplier, status Pending/Overdue/Paid/...; a page object {"items", ...}), GET /api/purchase/{id},
// POST /api/purchase (201), PUT /api/purchase/{id} (200), POST /api/purchase/{id}/payment (200 with the
// purchase after it) and DELETE /api/purchase/{id}?deleteInventory=true|false.
//
// Rules the client relies on:
// - A final bill is numbered PUR-0001, PUR-0002, ... per tenant; a delivery challan IC/<year>/<n>. An
//   edit that turns a final bill into a challan gets a challan number and the status
//   "Converted to Challan".
// - The server computes the amounts itself from the lines (gross, trade then sale discount, GST), and
//   the status: "Delivery Challan" / "Converted to Challan" for challans, else "Paid" when nothing remains,
//   "Overdue" after the due date, "Pending" otherwise.
// - Every line adds its quantity and free quantity to the stock of its medicine (/api/medicine); a line
//   without a known medicine creates one. Each listed line carries an id (purchaseLineId) that debit
//   notes name it by. An edit takes back what the purchase had added and adds its
//   new lines; a delete takes back what it added only with deleteInventory=true. Stock moves by exactly
//   what the lines say and may go below 0 (units sold since); a medicine the purchase created goes when
//   that leaves it at 0.
// - Debit notes stand: an edit keeps what went back of each line (the edited lines of the same batch take
//   it over) and is refused (400) when it leaves less of a batch than went back, brings the total below
//   the notes or changes the document type; a purchase with debit notes against it is not deleted (409).
// - A purchase saved as a delivery challan is its incoming challan's goods (routes/incoming_challans.cpp):
//   while the challan is pending, an edit of the purchase is the challan's edit too, and one that makes
//   it a final bill takes the challan away (the goods are billed; their stock stays with the bill). The
//   bill a challan was reconciled with, and a reconciled challan's own purchase, are neither edited nor
//   deleted on their own (409 naming the challan: unreconcile it first), and a delivery challan takes no
//   payment and no debit note (409: nothing is owed on it until its bill).
// - Refusals: 422 {"title", "errors"} for lines that do not fit, 400 {"message"} for the rest, 404 for an
//   unknown purchase.
//
// This file holds the list, the reads, the create, the edit, the delete, the payments, the postings and
// the registration of every purchase route; a purchase's lines and the stock they move are
// purchase_lines.cpp's, the rules an edit is held to purchase_edit_rules.cpp's, the demo bills
// purchase_demo.cpp's (what they share: purchase_shared.h).

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/purchase_records.h"
#include "routes/accounting_postings.h"
#include "routes/challan_shared.h"
#include "routes/document_helpers.h"
#include "routes/purchase_shared.h"
#include "routes/returns_shared.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <vector>

namespace kelvora::server {

namespace {

using namespace purchases;

// The incoming delivery challans (routes/challan.cpp), which name the purchases they are and were billed by.
using challans::kChallans;

// The incoming challans a purchase belongs to: the one reconciled with it as its bill, and the one it is
// itself (a purchase saved as a delivery challan, once its challan is made), pending or reconciled.
struct ChallanOfPurchase {
    std::optional<json> billed;
    std::optional<json> own;
    bool ownReconciled = false;
};

ChallanOfPurchase challanOfPurchase(ServerContext& ctx, const QString& tenant, const QString& id)
{
    ChallanOfPurchase found;
    if (auto linked = ctx.store.findOne(tenant, kChallans, QStringLiteral("linkedPurchaseId"), id);
        linked && textField(*linked, "challanPurchaseId") != id)
        found.billed = std::move(linked);
    found.own = ctx.store.findOne(tenant, kChallans, QStringLiteral("challanPurchaseId"), id);
    found.ownReconciled =
        found.own && textField(*found.own, "reconciliationStatus").compare(QLatin1String("Pending"), Qt::CaseInsensitive) != 0;
    return found;
}

QString statusOf(const json& doc)
{
    if (textField(doc, "documentType") == kChallan)
        return flagOf(doc, "convertedToChallan", false) ? QStringLiteral("Converted to Challan") : kChallan;
    const double remaining = billStillOwed(doc);
    if (remaining <= 0)
        return QStringLiteral("Paid");
    const QDateTime due = QDateTime::fromString(textField(doc, "dueDate"), Qt::ISODateWithMs);
    if (due.isValid() && due < serverNowUtc())
        return QStringLiteral("Overdue");
    return QStringLiteral("Pending");
}

// A stored purchase as the client sees it: amounts remaining, status, lines without the stock records.
json present(json doc, bool withItems = true)
{
    // A delivery challan is goods received, not a bill: nothing is owed on it until its bill comes (the
    // purchase that reconciling makes), as the supplier's dues and the books' payables have it.
    doc["amountRemaining"] = textField(doc, "documentType") == kChallan ? 0.0 : billStillOwed(doc);
    doc["status"] = toStd(statusOf(doc));
    if (!withItems) {
        doc["totalItemsCount"] = doc["items"].size();
        doc.erase("items");
    } else {
        for (size_t i = 0; i < doc["items"].size(); ++i) {
            json& line = doc["items"][i];
            line["id"] = toStd(purchaseLineId(doc, i));
            line.erase("stockEntry");
        }
    }
    doc.erase("payments");
    return doc;
}

// The answer to a create or an update.
json saveReply(const json& stored)
{
    const json shown = present(stored);
    json reply = json::object();
    for (const char* key : {"id", "purchaseNumber", "supplierName", "totalAmount", "amountPaid", "amountRemaining", "status"})
        reply[key] = shown.at(key);
    return reply;
}

Response listPurchases(ServerContext& ctx, Request& request)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 25), 500);
    ListQuery query;
    query.search = request.queryValue(QStringLiteral("search"));
    query.searchFields = {QStringLiteral("purchaseNumber"), QStringLiteral("invoiceReference"),
                          QStringLiteral("supplierName")};
    query.sortField = QStringLiteral("createdAt");
    query.descending = true;
    const QString status = request.queryValue(QStringLiteral("status")).trimmed();
    // The status is worked out on reading, so the filter is too.
    std::vector<json> rows;
    for (json& doc : ctx.store.list(request.tenantId(), kPurchases, query).items) {
        json row = present(std::move(doc), false);
        if (status.isEmpty() || status.compare(textField(row, "status"), Qt::CaseInsensitive) == 0)
            rows.push_back(std::move(row));
    }
    const qint64 total = qint64(rows.size());
    json items = json::array();
    for (qint64 i = qint64(page - 1) * pageSize; i < total && i < qint64(page) * pageSize; ++i)
        items.push_back(std::move(rows[size_t(i)]));
    const qint64 pages = (total + pageSize - 1) / pageSize;
    return Response::ofJson(json{{"items", std::move(items)}, {"totalCount", total}, {"page", page},
                                 {"pageSize", pageSize}, {"totalPages", pages}});
}

Response recordPayment(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const QString id = request.param(QStringLiteral("id"));
    auto purchase = ctx.store.get(tenant, kPurchases, id);
    if (!purchase)
        return Response::error(404, QStringLiteral("Purchase not found"));
    // Nothing is owed on goods received on a challan (the books hold none of it) until its bill comes.
    if (textField(*purchase, "documentType") == kChallan)
        return Response::error(409, QStringLiteral("Delivery challan %1 is not a bill: record the payment on the bill "
                                                   "it is reconciled with").arg(textField(*purchase, "purchaseNumber")));
    const auto body = request.jsonObject();
    if (!body || !body->contains("amount") || !(*body)["amount"].is_number())
        return Response::error(400, QStringLiteral("amount is required"));
    const double amount = money(num(*body, "amount"));
    if (amount <= 0)
        return Response::error(400, QStringLiteral("Amount must be greater than zero"));
    const double remaining = billStillOwed(*purchase);
    if (amount > remaining)
        return Response::error(400, QStringLiteral("Amount is more than the remaining balance"));
    (*purchase)["amountPaid"] = money(num(*purchase, "amountPaid") + amount);
    (*purchase)["payments"].push_back(json{{"amount", amount},
                                           {"paymentMode", body->value("paymentMode", json("Cash"))},
                                           {"paymentDate", body->value("paymentDate", json(nowIso()))},
                                           {"notes", body->value("notes", json(""))}});
    (*purchase)["updatedAt"] = nowIso();
    return ctx.store.transaction([&] {
        json stored = ctx.store.put(tenant, kPurchases, id, *purchase);
        const json& payment = stored["payments"].back();
        const qint64 paise = bookPaise(amount);
        postDocument(ctx, tenant, QStringLiteral("purchase:%1:payment:%2").arg(id).arg(stored["payments"].size()),
                     QStringLiteral("Payment"), textField(payment, "paymentDate"),
                     QStringLiteral("Payment for %1 to %2").arg(textField(stored, "purchaseNumber"), textField(stored, "supplierName")),
                     {{"2001", true, paise}, {moneyAccount(textField(payment, "paymentMode")), false, paise}});
        return Response::ofJson(present(stored));
    });
}

void registerPurchaseRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/purchase"), Access::Tenant,
                   [&ctx](Request& request) { return listPurchases(ctx, request); });

    ctx.router.get(QStringLiteral("/api/purchase/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kPurchases, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Purchase not found"));
        return Response::ofJson(present(*doc));
    });

    ctx.router.post(QStringLiteral("/api/purchase"), Access::Tenant, BodyRule::record(kPurchaseMembers), [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        json supplier;
        if (auto refusal = checkPurchase(ctx, tenant, *body, supplier))
            return *refusal;
        json bill = *body;
        dropReturnedCounts(bill);
        const json stored = ctx.store.transaction([&] {
            json made = ctx.store.insert(tenant, kPurchases, buildPurchase(ctx, tenant, bill, supplier, nullptr));
            postPurchase(ctx, tenant, made);
            return made;
        });
        return Response::ofJson(saveReply(stored), 201);
    });

    ctx.router.put(QStringLiteral("/api/purchase/{id}"), Access::Tenant, BodyRule::record(kPurchaseMembers), [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto existing = ctx.store.get(tenant, kPurchases, id);
        if (!existing)
            return Response::error(404, QStringLiteral("Purchase not found"));
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("A JSON object is required"));
        // The bill of a reconciled challan holds what the reconciliation moved, and a reconciled challan's
        // own purchase what the challan brought, which its unreconcile and delete take back: neither is
        // edited on its own (as neither is deleted). A pending challan's own purchase is the challan's
        // goods: the challan takes the edit below.
        const ChallanOfPurchase challan = challanOfPurchase(ctx, tenant, id);
        if (challan.billed)
            return Response::error(409, QStringLiteral("This purchase is the bill of delivery challan %1: unreconcile the "
                                                       "challan and reconcile it again instead")
                                            .arg(textField(*challan.billed, "challanNumber")));
        if (challan.ownReconciled)
            return Response::error(409, QStringLiteral("Delivery challan %1 is reconciled with its bill: unreconcile it "
                                                       "before editing it").arg(textField(*challan.own, "challanNumber")));
        json supplier;
        if (auto refusal = checkPurchase(ctx, tenant, *body, supplier))
            return *refusal;
        json edit = *body;
        dropReturnedCounts(edit);
        const std::vector<json> notes = notesAgainst(ctx, tenant, QStringLiteral("debitNotes"), "originalPurchaseId", id);
        if (auto refusal = refusedAgainstDebitNotes(ctx, tenant, *existing, edit, notes))
            return *refusal;
        if (auto refusal = refusedAgainstPayments(*existing, edit))
            return *refusal;
        fillDebitNoteRefund(ctx, tenant, *existing);
        const json stored = ctx.store.transaction([&] {
            // The stock moves by the difference: what the old lines added comes off, the new lines add
            // theirs to the same batches (found again by medicine, or by name and batch).
            std::map<QString, double> stockBefore;
            for (const json& line : existing->value("items", json::array())) {
                const QString medicineId = textField(line.value("stockEntry", json::object()), "medicineId");
                if (auto medicine = ctx.store.get(tenant, kMedicines, medicineId))
                    stockBefore.emplace(medicineId, num(*medicine, "stockQuantity"));
            }
            takeBackStock(ctx, tenant, *existing, true);
            json edited = buildPurchase(ctx, tenant, edit, supplier, &*existing, true);
            // What was paid at the bill counts no more than the bill still asks after the payments since.
            if (const double since = paidSince(edited); since > 0) {
                const double settled = num(edited, "debitNoteAmount") - num(edited, "debitNoteRefund");
                edited["amountPaid"] =
                    money(std::clamp(num(edited, "amountPaid"), since, std::max(since, num(edited, "totalAmount") - settled)));
            }
            settleTakenBack(ctx, tenant, *existing, edited, stockBefore);
            json saved = ctx.store.put(tenant, kPurchases, id, edited);
            postPurchase(ctx, tenant, saved);
            // A pending challan says the goods its purchase says; made a final bill, the purchase is the
            // bill of those goods and the challan goes (its stock stays with the bill, as it was the
            // purchase's).
            if (challan.own) {
                if (textField(saved, "documentType") == kChallan)
                    challans::followOwnPurchase(ctx, tenant, *challan.own, saved);
                else
                    ctx.store.remove(tenant, kChallans, textField(*challan.own, "id"));
            }
            return saved;
        });
        return Response::ofJson(saveReply(stored));
    });

    ctx.router.post(QStringLiteral("/api/purchase/{id}/payment"), Access::Tenant, BodyRule::record(kPurchasePaymentMembers),
                    [&ctx](Request& request) { return recordPayment(ctx, request); });

    ctx.router.del(QStringLiteral("/api/purchase/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto existing = ctx.store.get(tenant, kPurchases, id);
        if (!existing)
            return Response::error(404, QStringLiteral("Purchase not found"));
        // A debit note is a tax document of its own, numbered and filed: the purchase it was raised on stays.
        if (const auto notes = notesAgainst(ctx, tenant, QStringLiteral("debitNotes"), "originalPurchaseId", id); !notes.empty())
            return Response::error(409, QStringLiteral("This purchase has %1 against it and cannot be deleted")
                                            .arg(notesNamed(notes, QStringLiteral("debit note"), "debitNoteNumber")));
        // The bill a delivery challan was reconciled with goes with the reconciliation, which moved the
        // stock to it (unreconciling gives that back); a purchase saved as a delivery challan is the
        // incoming challan too, and goes with it unless that is reconciled.
        const ChallanOfPurchase challan = challanOfPurchase(ctx, tenant, id);
        if (challan.billed)
            return Response::error(409, QStringLiteral("This purchase is the bill of delivery challan %1: unreconcile "
                                                       "the challan instead").arg(textField(*challan.billed, "challanNumber")));
        if (challan.ownReconciled)
            return Response::error(409, QStringLiteral("Delivery challan %1 is reconciled with its bill: unreconcile it "
                                                       "before deleting it").arg(textField(*challan.own, "challanNumber")));
        const bool deleteInventory =
            request.queryValue(QStringLiteral("deleteInventory")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        ctx.store.transaction([&] {
            if (deleteInventory)
                takeBackStock(ctx, tenant, *existing, false);
            if (challan.own)
                ctx.store.remove(tenant, kChallans, textField(*challan.own, "id"));
            ctx.store.remove(tenant, kPurchases, id);
            unpostDocuments(ctx, tenant, QStringLiteral("purchase:%1").arg(id));
        });
        return Response::message(QStringLiteral("Purchase deleted successfully"));
    });
}

}  // namespace

double billStillOwed(const json& purchase)
{
    return std::max(0.0, money(num(purchase, "totalAmount") - num(purchase, "amountPaid") -
                                num(purchase, "debitNoteAmount") + num(purchase, "debitNoteRefund")));
}

void fillDebitNoteRefund(ServerContext& ctx, const QString& tenant, json& purchase)
{
    if (purchase.contains("debitNoteRefund"))
        return;
    const std::vector<json> notes = notesAgainst(ctx, tenant, QStringLiteral("debitNotes"), "originalPurchaseId",
                                                 textField(purchase, "id"));
    if (notes.empty())
        return;
    std::string payables;
    for (const json& account : chartOfAccounts(ctx, tenant))
        if (textOf(account, "code") == "2001")
            payables = textOf(account, "id");
    qint64 refund = 0;
    for (const json& note : notes)
        for (const json& voucher : documentVouchers(ctx, tenant, QStringLiteral("debitnote:%1").arg(textField(note, "id")))) {
            qint64 owed = 0;
            for (const json& line : voucher.value("lines", json::array()))
                if (textOf(line, "accountId") == payables && textOf(line, "entryType") == "Dr")
                    owed += bookPaise(num(line, "amount"));
            refund += bookPaise(num(note, "debitAmount")) - owed;
        }
    purchase["debitNoteRefund"] = bookRupees(refund);
}

void pricePurchaseLine(json& line)
{
    const LineMoney m = lineMoney(line);
    line["taxableAmount"] = m.taxable;
    line["gstAmount"] = m.gst;
    line["totalAmount"] = m.total;
}

void postPurchase(ServerContext& ctx, const QString& tenant, const json& purchase)
{
    const QString source = QStringLiteral("purchase:%1").arg(textField(purchase, "id"));
    if (textField(purchase, "documentType") != kFinalBill) {
        postDocument(ctx, tenant, source, QStringLiteral("Purchase"), {}, {}, {});
        return;
    }
    const qint64 total = bookPaise(num(purchase, "totalAmount"));
    qint64 gst = 0;
    for (const json& line : purchase.value("items", json::array()))
        gst += bookPaise(num(line, "gstAmount"));
    gst = std::clamp<qint64>(gst, 0, total);
    // Payments recorded later have vouchers of their own. What the debit notes settled of the dues is
    // not paid again: the bill is paid at most what it asks after them.
    qint64 later = 0;
    for (const json& payment : purchase.value("payments", json::array()))
        later += bookPaise(num(payment, "amount"));
    const qint64 settled = bookPaise(num(purchase, "debitNoteAmount")) - bookPaise(num(purchase, "debitNoteRefund"));
    const qint64 paid = std::clamp<qint64>(bookPaise(num(purchase, "amountPaid")) - later, 0, std::max<qint64>(0, total - settled));
    const auto [central, state] = gstHalves(gst);
    const QString mode = textField(purchase, "paymentMode");
    const char* till = mode.compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0 ? "1001" : moneyAccount(mode);
    postDocument(ctx, tenant, source, QStringLiteral("Purchase"), textField(purchase, "purchaseDate"),
                 QStringLiteral("Purchase %1 from %2").arg(textField(purchase, "purchaseNumber"), textField(purchase, "supplierName")),
                 {{"5001", true, total - gst}, {"1310", true, central}, {"1320", true, state},
                  {till, false, paid}, {"2001", false, total - paid}});
}

// The demo bills are of the demo suppliers (master data).
KELVORA_ROUTE_FAMILY_SEEDED_AFTER(purchase, registerPurchaseRoutes, seedPurchaseDemo, "master_data,medicine")

}  // namespace kelvora::server
