// Sales invoices: POST /api/invoice (numbered by the server unless the sale brings its own number; a
// sale sent again with the same offlineId gets the invoice made the first time), PUT/GET/DELETE
// /api/invoice/{id}, GET /api/invoice with paging and search, PUT /api/invoice/{id}/mark-paid,
// PATCH /api/invoice/{id}/invoice-number and GET /api/invoice/by-medicine/{medicineId}. Listed rows
// carry the keys the list screen reads (createdAt, paymentStatus, isEstimate, returnedAmount, ...).
// Credit notes stand: an edit keeps what came back of each line (the edited lines of the same goods take
// it over) and is refused (400) when it leaves less of a line than came back or a total below the
// refunds; a sale with credit notes against it is not deleted (409). An estimate is not in the books: it
// takes no payment received (400), and a sale with payments received since or credit notes against it is
// not made one (400).
// Demo: 120 sales of the pharmacy tenant (with --test-controls only through POST /__test/invoice/demo).
//
// This file holds the list, the reads, the delete, the payments received, a number changed by hand and
// the registration of every invoice route; a sale as the counter makes it (its totals, number, stock and
// voucher) is invoice_sale.cpp's, an edit and its rules invoice_edit.cpp's, the demo sales
// invoice_demo.cpp's (what they share: invoice_shared.h).

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/json_parse.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/sales_records.h"
#include "routes/accounting_postings.h"
#include "routes/document_helpers.h"
#include "routes/invoice_shared.h"
#include "routes/party_accounts.h"
#include "routes/returns_shared.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace kelvora::server {

namespace {

using namespace sales;

// A row of the invoice list as the list screen reads it: the flags and amounts an older document lacks,
// filled in (the document itself is left as it is).
json listed(json invoice)
{
    const auto fill = [&invoice](const char* key, json value) {
        if (!invoice.contains(key) || invoice[key].is_null())
            invoice[key] = std::move(value);
    };
    fill("createdAt", invoice.value("invoiceDate", json()));
    fill("isEstimate", false);
    fill("returnedAmount", 0.0);
    fill("isFullyReturned", false);
    fill("totalItemsCount", invoice.value("items", json::array()).size());
    if (invoice.contains("einvoiceStatus"))
        fill("eInvoiceStatus", invoice["einvoiceStatus"]);
    if (!invoice.contains("paymentStatus"))
        invoice["paymentStatus"] = flagOf(invoice, "isPaid", true) ? "Paid" : "Unpaid";
    return invoice;
}

Response listInvoices(ServerContext& ctx, Request& request, const QString& medicineId = {})
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 50), 500);
    ListQuery query;
    query.search = request.queryValue(QStringLiteral("search"));
    query.searchFields = {QStringLiteral("invoiceNumber"), QStringLiteral("customerName")};
    if (!medicineId.isEmpty()) {
        // Invoices holding the medicine: narrowed by text, then checked line by line.
        query.search = medicineId;
        query.searchFields = {QStringLiteral("items")};
    }
    query.descending = true;
    std::vector<json> items;
    qint64 total = 0;
    if (medicineId.isEmpty()) {
        query.offset = qint64(page - 1) * pageSize;
        query.limit = pageSize;
        ListResult found = ctx.store.list(request.tenantId(), kInvoices, query);
        items = std::move(found.items);
        total = found.total;
    } else {
        for (json& doc : ctx.store.list(request.tenantId(), kInvoices, query).items) {
            bool holds = false;
            for (const json& item : doc.value("items", json::array()))
                holds = holds || textField(item, "medicineId") == medicineId;
            if (holds && total++ >= qint64(page - 1) * pageSize && qint64(items.size()) < pageSize)
                items.push_back(std::move(doc));
        }
    }
    const qint64 pages = std::max<qint64>(1, (total + pageSize - 1) / pageSize);
    json list = json::array();
    for (json& item : items)
        list.push_back(listed(std::move(item)));
    return Response::ofJson(json{{"items", std::move(list)}, {"total", total}, {"totalCount", total},
                                 {"page", page}, {"pageSize", pageSize}, {"totalPages", pages}});
}

void registerInvoiceRoutes(ServerContext& ctx)
{
    ctx.router.post(QStringLiteral("/api/invoice"), Access::Tenant, BodyRule::record(kSaleMembers),
                    [&ctx](Request& request) { return createInvoice(ctx, request); });
    ctx.router.get(QStringLiteral("/api/invoice"), Access::Tenant,
                   [&ctx](Request& request) { return listInvoices(ctx, request); });
    ctx.router.get(QStringLiteral("/api/invoice/by-medicine/{medicineId}"), Access::Tenant, [&ctx](Request& request) {
        return listInvoices(ctx, request, request.param(QStringLiteral("medicineId")));
    });
    ctx.router.get(QStringLiteral("/api/invoice/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto doc = ctx.store.get(request.tenantId(), kInvoices, request.param(QStringLiteral("id")));
        if (!doc)
            return Response::error(404, QStringLiteral("Invoice not found"));
        // Every line says how much of it came back, 0 before any return.
        if (doc->contains("items") && (*doc)["items"].is_array())
            for (json& item : (*doc)["items"])
                for (const char* key : {"returnedQuantity", "returnedFreeQuantity"})
                    if (item.is_object() && (!item.contains(key) || !item[key].is_number()))
                        item[key] = 0.0;
        return Response::ofJson(*doc);
    });
    ctx.router.put(QStringLiteral("/api/invoice/{id}"), Access::Tenant, BodyRule::record(kSaleMembers),
                   [&ctx](Request& request) { return updateInvoice(ctx, request); });
    ctx.router.del(QStringLiteral("/api/invoice/{id}"), Access::Admin, [&ctx](Request& request) {
        const QString tenant = request.tenantId();
        const QString id = request.param(QStringLiteral("id"));
        auto existing = ctx.store.get(tenant, kInvoices, id);
        if (!existing)
            return Response::error(404, QStringLiteral("Invoice not found"));
        // A credit note is a tax document of its own, numbered and filed: the sale it was raised on stays.
        if (const auto notes = notesAgainst(ctx, tenant, kCreditNotes, "originalInvoiceId", id); !notes.empty())
            return Response::error(409, QStringLiteral("This invoice has %1 against it and cannot be deleted")
                                            .arg(notesNamed(notes, QStringLiteral("credit note"), "creditNoteNumber")));
        ctx.store.transaction([&] {
            const json out = stillOut(existing->value("items", json::array()));
            const auto before = stockOfLines(ctx, tenant, {&out});
            moveSaleStock(ctx, tenant, out, -1.0);
            recordSaleMovements(ctx, tenant, before, QStringLiteral("Sale deleted"), textField(*existing, "invoiceNumber"));
            ctx.store.remove(tenant, kInvoices, id);
            unpostDocuments(ctx, tenant, QStringLiteral("sale:%1").arg(id));
        });
        return Response::message(QStringLiteral("Invoice deleted successfully"));
    });
    ctx.router.put(QStringLiteral("/api/invoice/{id}/mark-paid"), Access::Tenant, BodyRule::record(kSalePaymentMembers),
                   [&ctx](Request& request) {
        const QString id = request.param(QStringLiteral("id"));
        auto invoice = ctx.store.get(request.tenantId(), kInvoices, id);
        if (!invoice)
            return Response::error(404, QStringLiteral("Invoice not found"));
        // An estimate is not in the books: a receipt on it would take from the receivables what no
        // customer owes there.
        if (!isSale(*invoice))
            return Response::error(400, QStringLiteral("This invoice is an estimate, which is not in the books: "
                                                       "a payment can be recorded on it once it is made a sale"));
        auto body = request.jsonObject();
        if (!body || !(*body).contains("amount") || !(*body)["amount"].is_number())
            return Response::error(400, QStringLiteral("amount is required"));
        const double amount = money(num(*body, "amount"));
        // The client sends what was typed; the books take no payment of nothing, none paid back this way,
        // and none above what is still owed (the customer would owe less than nothing).
        if (amount <= 0)
            return Response::error(400, QStringLiteral("Amount must be greater than 0"));
        const double owed = num(*invoice, "amountRemaining");
        if (amount > owed + 0.005)
            return Response::error(400, QStringLiteral("Amount exceeds the balance due of %1").arg(owed, 0, 'f', 2));
        const QString tenant = request.tenantId();
        return ctx.store.transaction([&] {
            (*invoice)["amountPaid"] = money(num(*invoice, "amountPaid") + amount);
            (*invoice)["lastPaymentMode"] = toStd(textField(*body, "paymentMode"));
            const int receipt = (*invoice).value("receiptCount", 0) + 1;
            (*invoice)["receiptCount"] = receipt;
            (*invoice)["receivedAfterSale"] = money(num(*invoice, "receivedAfterSale") + amount);
            settleSaleDues(*invoice);
            json stored = ctx.store.put(tenant, kInvoices, id, *invoice);
            // The receipt in the books, dated when it is received: the customer owes that much less.
            const qint64 paise = bookPaise(amount);
            postDocument(ctx, tenant, QStringLiteral("sale:%1:receipt:%2").arg(id).arg(receipt), QStringLiteral("Receipt"),
                         serverNowUtc().toString(Qt::ISODateWithMs),
                         QStringLiteral("Payment for %1").arg(textField(stored, "invoiceNumber")),
                         {{moneyAccount(textField(*body, "paymentMode")), true, paise}, {"1100", false, paise}});
            return Response::ofJson(stored);
        });
    });
    ctx.router.add(QStringLiteral("PATCH"), QStringLiteral("/api/invoice/{id}/invoice-number"), Access::Tenant,
                   BodyRule::record(kInvoiceNumberMembers), [&ctx](Request& request) {
                       const QString tenant = request.tenantId();
                       const QString id = request.param(QStringLiteral("id"));
                       auto invoice = ctx.store.get(tenant, kInvoices, id);
                       if (!invoice)
                           return Response::error(404, QStringLiteral("Invoice not found"));
                       auto body = request.jsonObject();
                       const QString number = body ? textField(*body, "invoiceNumber").trimmed() : QString();
                       if (number.isEmpty())
                           return Response::error(400, QStringLiteral("invoiceNumber is required"));
                       auto other = ctx.store.findOne(tenant, kInvoices, QStringLiteral("invoiceNumber"), number);
                       if (other && textField(*other, "id") != id)
                           return Response::error(409, QStringLiteral("Invoice number %1 already exists").arg(number));
                       (*invoice)["invoiceNumber"] = toStd(number);
                       return Response::ofJson(ctx.store.put(tenant, kInvoices, id, *invoice));
                   });
    if (ctx.controls) {
        // POST /__test/invoice/demo?tenant=T: the demo sales, for tests that need a full list.
        ctx.router.post(QStringLiteral("/__test/invoice/demo"), Access::Public, BodyRule::none(), [&ctx](Request& request) {
            const QString tenant = request.queryValue(QStringLiteral("tenant"));
            if (tenant.isEmpty())
                return Response::error(400, QStringLiteral("tenant is required"));
            addDemoInvoices(ctx, tenant);
            return Response::ofJson(json{{"generated", 120}});
        });
    }
}

}  // namespace

void settleSaleDues(json& invoice)
{
    const double total = num(invoice, "totalAmount"), paid = num(invoice, "amountPaid");
    const double owed =
        money(std::max(0.0, total - paid - num(invoice, "returnedAmount") + num(invoice, "refundPaidOut")));
    invoice["amountRemaining"] = owed;
    invoice["isPaid"] = owed < 0.005;
    invoice["paymentStatus"] = owed < 0.005 ? "Paid" : "Unpaid";
}

void moveSaleStock(ServerContext& ctx, const QString& tenant, const json& items, double sign)
{
    for (const json& item : items) {
        const QString id = textField(item, "medicineId");
        if (id.isEmpty())
            continue;
        auto medicine = ctx.store.get(tenant, kMedicines, id);
        if (!medicine)
            continue;
        double conversion = 1.0;
        const QString unit = textField(item, "saleUnit");
        const json options = parseJson(textField(*medicine, "unitOptions")).value;
        if (options.is_array())
            for (const json& o : options)
                if (o.is_object() && textField(o, "Unit") == unit && num(o, "ConversionToBase") > 0)
                    conversion = num(o, "ConversionToBase");
        // The whole of what the line says, whatever the batch holds: a sale billed past its stock (billing
        // allowed out of stock, a counter's copy of the stock older than a write-off) leaves it below 0,
        // so that the bill, its movement and the stock agree.
        const double taken = (num(item, "quantity") + num(item, "freeQuantity")) * conversion;
        (*medicine)["stockQuantity"] = num(*medicine, "stockQuantity") - sign * taken;
        ctx.store.put(tenant, kMedicines, id, *medicine);
    }
}

// The demo sales sell what the demo bills brought in, to the demo customers.
KELVORA_ROUTE_FAMILY_SEEDED_AFTER(invoice, registerInvoiceRoutes, seedInvoiceDemo, "customer,purchase")

}  // namespace kelvora::server
