// An edit of a sale (PUT /api/invoice/{id}, registered in invoice.cpp): its lines replaced, what came
// back of them by credit notes kept, the payments received since kept paid, its stock moved by the
// difference and its voucher posted again.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/server_context.h"
#include "routes/document_helpers.h"
#include "routes/invoice_shared.h"
#include "routes/party_accounts.h"
#include "routes/returns_shared.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace kelvora::server::sales {

namespace {

// Which goods a line of a sale is, as its returns name them: its batch (a typed line, of no batch, by
// its name) in the unit it is sold by, the unit its returned counts are in.
QString goodsOf(const json& line)
{
    if (!line.is_object())
        return {};
    const QString batch = textField(line, "medicineId");
    const QString goods = batch.isEmpty() ? QStringLiteral("name:") + textField(line, "medicineName").simplified().toLower() : batch;
    return goods + QLatin1Char('\n') + textField(line, "saleUnit");
}

std::vector<QString> goodsOfLines(const json& lines)
{
    std::vector<QString> keys;
    for (const json& line : lines)
        keys.push_back(goodsOf(line));
    return keys;
}

QString countText(double units) { return QString::number(units, 'g', 10); }

// The refusal of an edit that leaves less of a line than came back of it by sales returns.
Response refusedShortOfReturns(const ReturnedShort& left, const json& editedLines)
{
    const QString what = QStringLiteral("%1%2 of %3 came back by a sales return")
                             .arg(countText(left.returned), left.free ? QStringLiteral(" free") : QString(), left.name);
    if (left.free && !left.removed)
        return Response::error(400, QStringLiteral("%1: its free quantity cannot be less than %2").arg(what, countText(left.returned)));
    if (!left.removed)
        return Response::error(400, QStringLiteral("%1: its quantity cannot be less than %2").arg(what, countText(left.returned)));
    // The same batch still sold, by another unit: the returned units are of the unit it was sold by.
    const QString goods = left.key.section(QLatin1Char('\n'), 0, 0);
    for (const json& line : editedLines)
        if (goodsOf(line).section(QLatin1Char('\n'), 0, 0) == goods)
            return Response::error(400, QStringLiteral("%1: its line cannot be sold by another unit").arg(what));
    return Response::error(400, QStringLiteral("%1: its line cannot be removed from the invoice").arg(what));
}

// The refusal of an edit that makes a sale an estimate while payments received since or credit notes
// stand on it. An estimate is not in the books: its voucher would leave them while the receipts and the
// notes' vouchers stayed, so the receivables would part from what the customers owe (and the customer
// could be deleted with them standing).
std::optional<Response> refusedAsEstimate(const json& stored, const json& edited, const std::vector<json>& notes)
{
    if (!isSale(stored) || isSale(edited))
        return std::nullopt;
    const double since = num(stored, "receivedAfterSale");
    const QString payments = since > 0.005 ? QStringLiteral("Payments of %1 were received on this invoice after the sale")
                                                 .arg(QString::number(since, 'f', 2))
                                           : QString();
    const QString against = notes.empty() ? QString() : notesNamed(notes, QStringLiteral("credit note"), "creditNoteNumber");
    if (payments.isEmpty() && against.isEmpty())
        return std::nullopt;
    const QString what = against.isEmpty()    ? payments
                         : payments.isEmpty() ? QStringLiteral("This invoice has %1 against it").arg(against)
                                              : QStringLiteral("%1 and it has %2 against it").arg(payments, against);
    return Response::error(400, QStringLiteral("%1: it cannot be made an estimate").arg(what));
}

}  // namespace

Response updateInvoice(ServerContext& ctx, Request& request)
{
    const QString tenant = request.tenantId();
    const QString id = request.param(QStringLiteral("id"));
    auto existing = ctx.store.get(tenant, kInvoices, id);
    if (!existing)
        return Response::error(404, QStringLiteral("Invoice not found"));
    auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("A JSON object is required"));
    if (auto refusal = checkSale(*body))
        return *refusal;
    json edit = *body;
    dropReturnMembers(edit);
    const json oldLines = existing->value("items", json::array());
    json invoice = *existing;
    for (auto it = edit.begin(); it != edit.end(); ++it)
        if (it.key() != "id" && it.key() != "createdAt" && it.key() != "offlineId")
            invoice[it.key()] = it.value();
    if (textField(invoice, "invoiceNumber").trimmed().isEmpty())
        invoice["invoiceNumber"] = existing->value("invoiceNumber", json());
    invoice.erase("amountPaid");
    const std::vector<json> notes = notesAgainst(ctx, tenant, kCreditNotes, "originalInvoiceId", id);
    if (auto refusal = refusedAsEstimate(*existing, invoice, notes))
        return *refusal;
    // What came back of the lines by credit notes stays theirs: the edited lines of the same goods take
    // it over, and an edit that leaves less of them than came back is refused.
    if (const auto left = carryReturned(oldLines, goodsOfLines(oldLines), invoice["items"], goodsOfLines(invoice["items"]),
                                        "medicineName"))
        return refusedShortOfReturns(*left, invoice["items"]);
    fillRefundPaidOut(ctx, tenant, invoice);
    fillCustomer(ctx, tenant, invoice);
    computeTotals(invoice);
    // Payments recorded on the sale since stay paid, and the counter takes no more than is still asked
    // after them and what the credit notes settled: the dues of the lists then are those of the books.
    // A total below what was received since is refused: the customer would be owed money no document says.
    if (const double since = num(invoice, "receivedAfterSale"); since > 0) {
        const double settled = num(invoice, "returnedAmount") - num(invoice, "refundPaidOut");
        const double total = num(invoice, "totalAmount");
        if (total + 0.005 < since + settled)
            return Response::error(400, QStringLiteral("Payments of %1 were received on this invoice after the sale%2: "
                                                       "its total cannot be less than %3")
                                            .arg(QString::number(since, 'f', 2),
                                                 settled > 0.005 ? QStringLiteral(" and its credit notes settled %1")
                                                                       .arg(QString::number(settled, 'f', 2))
                                                                 : QString(),
                                                 QString::number(money(since + settled), 'f', 2)));
        const bool credit = textField(invoice, "paymentMode").compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0;
        const double asked = std::max(0.0, total - settled - since);
        const double atCounter = credit ? std::min(num(invoice, "amountPaid"), asked) : asked;
        invoice["amountPaid"] = money(since + std::max(0.0, atCounter));
        settleSaleDues(invoice);
    }
    if (!notes.empty()) {
        if (num(invoice, "totalAmount") + 0.005 < num(invoice, "returnedAmount"))
            return Response::error(400, QStringLiteral("%1 refunded %2 of this invoice: its total cannot be less than that")
                                            .arg(notesNamed(notes, QStringLiteral("Credit note"), "creditNoteNumber"),
                                                 QString::number(num(invoice, "returnedAmount"), 'f', 2)));
        bool full = true;
        for (const json& line : invoice["items"])
            full = full && num(line, "returnedQuantity") + 1e-9 >= num(line, "quantity") &&
                   num(line, "returnedFreeQuantity") + 1e-9 >= num(line, "freeQuantity");
        invoice["isFullyReturned"] = full;
    }
    return ctx.store.transaction([&]() -> Response {
        // The stock moves by the difference between the old lines and the new; what came back stays back.
        const auto before = stockOfLines(ctx, tenant, {&oldLines, &invoice["items"]});
        moveSaleStock(ctx, tenant, oldLines, -1.0);
        moveSaleStock(ctx, tenant, invoice["items"], 1.0);
        recordSaleMovements(ctx, tenant, before, QStringLiteral("Sale edited"), textField(invoice, "invoiceNumber"));
        invoice["updatedAt"] = toStd(serverNowUtc().toString(Qt::ISODateWithMs));
        json stored = ctx.store.put(tenant, kInvoices, id, invoice);
        postSale(ctx, tenant, stored);
        return Response::ofJson(stored);
    });
}

}  // namespace kelvora::server::sales
