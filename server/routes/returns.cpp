// Sales returns: POST /api/return (201 with the credit note), GET /api/return (a bare list, newest
// first, page and pageSize 50), GET /api/return/{id} (the credit note with its lines and the sold
// invoice as originalInvoice).
//
// Rules the client relies on:
// - A request line names the sold line by medicineId (of several lines of that medicine, the first with
//   enough left); quantityToReturn and freeQuantityToReturn are numbers of 0 or more, not both 0, and
//   at most what is left of the line after earlier returns (400 {"message"} otherwise; 404 for an
//   unknown invoice). An estimate takes no credit note (400): it is not in the books. Nothing changes
//   on a refusal.
// - Each paid unit refunds its share of the invoice total (the total spread over the lines in
//   proportion to their value); free units refund nothing. The GST inside the refund is split out at
//   the line's rate.
// - The lines' returnedQuantity and returnedFreeQuantity rise, the goods go back into stock, and the
//   invoice's returnedAmount, refundPaidOut (what of it was paid out) and isFullyReturned follow. Credit
//   notes are numbered CN-0001, ... per tenant.
// - The refund first settles what is still owed on the sale: the note says how much
//   (adjustedAgainstDues) and what is paid out (refundPaidOut); the two make refundAmount, and the
//   books post the same two amounts.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/sales_records.h"
#include "routes/accounting_postings.h"
#include "routes/note_requests.h"
#include "routes/party_accounts.h"
#include "routes/returns_shared.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace kelvora::server {

namespace {

using namespace note_requests;

const QString kInvoices = QStringLiteral("invoices");
const QString kCreditNotes = QStringLiteral("creditNotes");

// Records the return that `body` asks for, or refuses it with nothing changed; dated `when` (now when empty).
Response recordReturn(ServerContext& ctx, const QString& tenant, const json* body, const QString& when = {})
{
    if (!body)
        return Response::error(400, QStringLiteral("A JSON object is required"));
    auto invoice = ctx.store.get(tenant, kInvoices, textField(*body, "originalInvoiceId"));
    if (!invoice)
        return Response::error(404, QStringLiteral("Invoice not found"));
    // A credit note is a tax document on a sale in the books: against an estimate its voucher would take
    // back sales and GST never posted, and from the receivables what no customer owes there. The goods of
    // an estimate come back by an edit of it.
    if (!isSale(*invoice))
        return Response::error(400, QStringLiteral("%1 is an estimate, which is not in the books: a credit note cannot be "
                                                   "raised against it (edit the estimate instead)")
                                        .arg(textField(*invoice, "invoiceNumber")));
    const json requested = body->value("items", json());
    if (!requested.is_array() || requested.empty())
        return Response::error(400, QStringLiteral("Select at least one item to return"));
    json& lines = (*invoice)["items"];
    if (!lines.is_array())
        return Response::error(400, QStringLiteral("The invoice has no items"));

    double lineSum = 0;
    for (const json& line : lines)
        lineSum += num(line, "totalPrice");
    const double ratio = lineSum > 0 ? num(*invoice, "totalAmount") / lineSum : 0.0;

    json noteLines = json::array();
    json back = json::array(); // what goes back into stock
    double refund = 0, gst = 0;
    for (const json& item : requested) {
        if (auto refusal = refusedItem(item))
            return *refusal;
        const double qty = num(item, "quantityToReturn"), free = num(item, "freeQuantityToReturn");
        // The lines taken so far count as returned already (they are changed as they are taken).
        const QString medicineId = textField(item, "medicineId");
        const std::optional<size_t> found = namedLine(
            lines.size(), [&](size_t i) { return lines[i].is_object() && textField(lines[i], "medicineId") == medicineId; },
            [&](size_t i) { return fitsIn(qty, free, leftPaid(lines[i]), leftFree(lines[i])); });
        if (!found)
            return Response::error(400, QStringLiteral("The invoice has no item %1").arg(medicineId));
        json* line = &lines[*found];
        const QString name = textField(*line, "medicineName");
        if (auto refusal = refusedBeyondLeft(qty, free, leftPaid(*line), leftFree(*line), name))
            return *refusal;
        const double sold = num(*line, "quantity");
        const double unitRefund = sold > 0 ? num(*line, "totalPrice") * ratio / sold : 0.0;
        const double rate = num(*line, "gstPercent");
        const double lineRefund = money(unitRefund * qty);
        const double lineGst = rate > 0 ? money(lineRefund - lineRefund / (1 + rate / 100.0)) : 0.0;
        refund += lineRefund;
        gst += lineGst;
        (*line)["returnedQuantity"] = num(*line, "returnedQuantity") + qty;
        (*line)["returnedFreeQuantity"] = num(*line, "returnedFreeQuantity") + free;
        json noteLine{{"medicineId", toStd(medicineId)}, {"medicineName", toStd(name)},
                      {"quantityReturned", qty}, {"freeQuantityReturned", free},
                      // the refund of one paid unit, GST included, as the note's reader takes it
                      {"unitPrice", sold > 0 ? unitRefund : num(*line, "unitPrice")}, {"refundAmount", lineRefund},
                      {"gstPercent", rate}, {"mrpPrice", num(*line, "mrpPrice")}};
        for (const char* key : {"hsnCode", "batchNumber", "expiryDate", "saleUnit"})
            if (line->contains(key) && (*line)[key].is_string())
                noteLine[key] = (*line)[key];
        noteLines.push_back(std::move(noteLine));
        json moved = json{{"medicineId", toStd(medicineId)}, {"quantity", qty}, {"freeQuantity", free}};
        if (line->contains("saleUnit"))
            moved["saleUnit"] = (*line)["saleUnit"];
        back.push_back(std::move(moved));
    }

    bool full = true;
    for (const json& line : lines)
        full = full && num(line, "returnedQuantity") + 1e-9 >= num(line, "quantity") &&
               num(line, "returnedFreeQuantity") + 1e-9 >= num(line, "freeQuantity");
    const QString now = when.isEmpty() ? serverNowUtc().toString(Qt::ISODateWithMs) : when;
    return ctx.store.transaction([&]() -> Response {
        const QString number = nextNoteNumber(ctx, QStringLiteral("credit-note-seq"), tenant, QStringLiteral("CN"));
        // The refund first settles what the customer still owes on the sale; only the rest is paid out.
        // The note, its reply and the books split the refund alike, in whole paise: what settles the
        // dues, and the rest, paid out.
        fillRefundPaidOut(ctx, tenant, *invoice);
        const double owedBefore = std::max(0.0, num(*invoice, "amountRemaining"));
        const qint64 total = bookPaise(money(refund)), tax = bookPaise(money(gst));
        const qint64 dues = std::min(total, bookPaise(owedBefore));
        (*invoice)["returnedAmount"] = money(num(*invoice, "returnedAmount") + refund);
        (*invoice)["refundPaidOut"] = money(num(*invoice, "refundPaidOut") + double(total - dues) / 100.0);
        (*invoice)["isFullyReturned"] = full;
        settleSaleDues(*invoice);
        ctx.store.put(tenant, kInvoices, textField(*invoice, "id"), *invoice);
        std::map<QString, double> before;
        for (const json& moved : back)
            if (auto medicine = ctx.store.get(tenant, QStringLiteral("medicines"), textField(moved, "medicineId")))
                before.emplace(textField(moved, "medicineId"), num(*medicine, "stockQuantity"));
        moveSaleStock(ctx, tenant, back, -1.0);
        for (const auto& [id, was] : before)
            if (auto medicine = ctx.store.get(tenant, QStringLiteral("medicines"), id))
                recordStockMovement(ctx, tenant, *medicine, StockMovement::Return, was, num(*medicine, "stockQuantity"),
                                    QStringLiteral("Sales return"), number);
        json note{{"creditNoteNumber", toStd(number)},
                  {"originalInvoiceId", invoice->at("id")},
                  {"originalInvoiceNumber", invoice->value("invoiceNumber", json(""))},
                  {"customerName", invoice->value("customerName", json(""))},
                  {"reason", body->value("reason", json(""))},
                  {"refundAmount", money(refund)},
                  {"gstRefund", money(gst)},
                  {"adjustedAgainstDues", double(dues) / 100.0},
                  {"refundPaidOut", double(total - dues) / 100.0},
                  {"isFullReturn", full},
                  {"items", std::move(noteLines)},
                  {"createdAt", toStd(now)}};
        json stored = ctx.store.insert(tenant, kCreditNotes, std::move(note));
        // The sale taken back in the books: sales and output GST down, against the customer's dues and
        // the money paid out (by the way the sale was paid).
        const auto [central, state] = gstHalves(tax);
        const QString mode = textField(*invoice, "paymentMode");
        const char* till = moneyBackAccount(mode);
        postDocument(ctx, tenant, QStringLiteral("return:%1").arg(textField(stored, "id")), QStringLiteral("Credit Note"),
                     now, QStringLiteral("Credit note %1 on %2").arg(textField(stored, "creditNoteNumber"),
                                                                     textField(*invoice, "invoiceNumber")),
                     {{"4001", true, total - tax}, {"2110", true, central}, {"2120", true, state},
                      {"1100", false, dues}, {till, false, total - dues}});
        return Response::ofJson(stored, 201);
    });
}

void registerReturnRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/return"), Access::Tenant, BodyRule::record(kSalesReturnMembers), [&ctx](Request& request) {
        const auto body = request.jsonObject();
        return recordReturn(ctx, request.tenantId(), body ? &*body : nullptr);
    });

    ctx.router.get(QStringLiteral("/api/return"), Access::Tenant,
                   [&ctx](Request& request) { return listNotes(ctx, request, kCreditNotes); });

    ctx.router.get(QStringLiteral("/api/return/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        auto note = ctx.store.get(tenant, kCreditNotes, request.param(QStringLiteral("id")));
        if (!note)
            return Response::error(404, QStringLiteral("Credit note not found"));
        auto invoice = ctx.store.get(tenant, kInvoices, textField(*note, "originalInvoiceId"));
        (*note)["originalInvoice"] = invoice ? *invoice : json(nullptr);
        return Response::ofJson(*note);
    });
}

}  // namespace

Response recordSalesReturn(ServerContext& ctx, const QString& tenant, const json& body, const QString& when)
{
    return recordReturn(ctx, tenant, &body, when);
}

void fillRefundPaidOut(ServerContext& ctx, const QString& tenant, json& invoice)
{
    if (invoice.contains("refundPaidOut"))
        return;
    const std::vector<json> notes = notesAgainst(ctx, tenant, kCreditNotes, "originalInvoiceId", textField(invoice, "id"));
    if (notes.empty())
        return;
    double paidOut = 0;
    for (const json& note : notes)
        paidOut += num(note, "refundPaidOut");
    invoice["refundPaidOut"] = money(paidOut);
}

std::vector<json> notesAgainst(ServerContext& ctx, const QString& tenant, const QString& collection, const char* key,
                               const QString& documentId)
{
    if (documentId.isEmpty())
        return {};
    ListQuery query;
    query.equals.emplace_back(QString::fromLatin1(key), documentId);
    return ctx.store.list(tenant, collection, query).items;
}

QString notesNamed(const std::vector<json>& notes, const QString& kind, const char* numberKey)
{
    QStringList numbers;
    for (const json& note : notes)
        numbers << textField(note, numberKey);
    return QStringLiteral("%1%2 %3").arg(kind, notes.size() == 1 ? QString() : QStringLiteral("s"), numbers.join(QStringLiteral(", ")));
}

std::optional<ReturnedShort> carryReturned(const json& stored, const std::vector<QString>& storedKeys, json& edited,
                                           const std::vector<QString>& editedKeys, const char* nameKey)
{
    // What came back of each goods, in the order the stored lines name them.
    struct Back {
        QString name;
        double paid = 0, free = 0;
    };
    std::vector<QString> order;
    std::map<QString, Back> back;
    for (size_t i = 0; i < stored.size() && i < storedKeys.size(); ++i) {
        const json& line = stored[i];
        const double paid = line.is_object() ? num(line, "returnedQuantity") : 0.0;
        const double free = line.is_object() ? num(line, "returnedFreeQuantity") : 0.0;
        if (paid <= 0 && free <= 0)
            continue;
        auto [it, first] = back.try_emplace(storedKeys[i], Back{textField(line, nameKey)});
        if (first)
            order.push_back(storedKeys[i]);
        it->second.paid += paid;
        it->second.free += free;
    }
    const auto editedOf = [&](const QString& key, size_t i) {
        return !key.isEmpty() && i < editedKeys.size() && editedKeys[i] == key && edited[i].is_object();
    };
    for (const QString& key : order) {
        const Back& came = back[key];
        bool held = false;
        double paid = 0, free = 0;
        for (size_t i = 0; i < edited.size(); ++i)
            if (editedOf(key, i)) {
                held = true;
                paid += num(edited[i], "quantity");
                free += num(edited[i], "freeQuantity");
            }
        if (!held)
            return ReturnedShort{key, came.name, came.paid > 0 ? came.paid : came.free, came.paid <= 0, true};
        if (paid + 1e-9 < came.paid)
            return ReturnedShort{key, came.name, came.paid, false, false};
        if (free + 1e-9 < came.free)
            return ReturnedShort{key, came.name, came.free, true, false};
    }
    for (size_t i = 0; i < edited.size(); ++i) {
        json& line = edited[i];
        if (!line.is_object())
            continue;
        line.erase("returnedQuantity");
        line.erase("returnedFreeQuantity");
        const auto it = i < editedKeys.size() && !editedKeys[i].isEmpty() ? back.find(editedKeys[i]) : back.end();
        if (it == back.end())
            continue;
        const double paid = std::min(it->second.paid, num(line, "quantity"));
        const double free = std::min(it->second.free, num(line, "freeQuantity"));
        line["returnedQuantity"] = paid;
        line["returnedFreeQuantity"] = free;
        it->second.paid -= paid;
        it->second.free -= free;
    }
    return std::nullopt;
}

Response listNotes(ServerContext& ctx, Request& request, const QString& collection)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 50), 500);
    ListQuery query;
    query.descending = true;
    query.offset = qint64(page - 1) * pageSize;
    query.limit = pageSize;
    json list = json::array();
    for (json& note : ctx.store.list(request.tenantId(), collection, query).items) {
        note.erase("items");
        list.push_back(std::move(note));
    }
    return Response::ofJson(list);
}

KELVORA_ROUTE_FAMILY(returns, registerReturnRoutes, nullptr)

}  // namespace kelvora::server
