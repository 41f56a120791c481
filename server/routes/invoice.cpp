// Sales invoices: POST /api/invoice (numbered by the server unless the sale brings its own number; a
// sale sent again with the same offlineId gets the invoice made the first time), PUT/GET/DELETE
// /api/invoice/{id}, GET /api/invoice with paging and search, PUT /api/invoice/{id}/mark-paid,
// PATCH /api/invoice/{id}/invoice-number and GET /api/invoice/by-medicine/{medicineId}. Listed rows
// carry the keys the list screen reads (createdAt, paymentStatus, isEstimate, returnedAmount, ...).
// Credit notes stand: an edit keeps what came back of each line (the edited lines of the same goods take
// it over) and is refused (400) when it leaves less of a line than came back or a total below the
// refunds; a sale with credit notes against it is not deleted (409).
// Demo: 120 sales of the pharmacy tenant (with --test-controls only through POST /__test/invoice/demo).

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/json_parse.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/sales_records.h"
#include "routes/accounting_postings.h"
#include "routes/returns_shared.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace kelvora::server {

namespace {

const QString kInvoices = QStringLiteral("invoices");
const QString kMedicines = QStringLiteral("medicines");
const QString kCustomers = QStringLiteral("customers");
const QString kCreditNotes = QStringLiteral("creditNotes");
// The store's settings (routes/store_settings.cpp): one document per tenant.
const QString kSettings = QStringLiteral("settings");
const QString kStoreSettingsId = QStringLiteral("store");

double num(const json& doc, const char* key)
{
    auto it = doc.find(key);
    return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
}

double money(double v) { return std::round(v * 100.0) / 100.0; }

int positive(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

// What a sale's credit notes set on it, never a request: what came back (`returnedAmount`, of it
// `refundPaidOut` paid out in money) and whether all of it did; on each line, how much of it came back.
constexpr const char* kReturnMembers[] = {"returnedAmount", "refundPaidOut", "isFullyReturned"};
constexpr const char* kReturnedCounts[] = {"returnedQuantity", "returnedFreeQuantity"};

// A request's sale without the members only its credit notes set.
void dropReturnMembers(json& invoice)
{
    for (const char* key : kReturnMembers)
        invoice.erase(key);
    if (invoice.contains("items") && invoice["items"].is_array())
        for (json& line : invoice["items"])
            if (line.is_object())
                for (const char* key : kReturnedCounts)
                    line.erase(key);
}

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

// Line and bill totals, the way the counter computes them.
void computeTotals(json& invoice)
{
    const bool zeroGst = invoice.value("isZeroGst", false);
    double subTotal = 0, discount = 0, taxable = 0, gst = 0;
    json items = json::array();
    for (json item : invoice.value("items", json::array())) {
        if (!item.is_object())
            continue;
        const double gross = num(item, "quantity") * num(item, "unitPrice");
        double net = gross;
        const double trade = num(item, "tradeDiscountPercent"), scheme = num(item, "schemeDiscountPercent");
        if (trade > 0 || scheme > 0) {
            net = net * (1 - trade / 100.0);
            net = net * (1 - scheme / 100.0);
        } else if (num(item, "itemDiscountPercent") > 0) {
            net = gross * (1 - num(item, "itemDiscountPercent") / 100.0);
        } else {
            net = gross - num(item, "discountAmount");
        }
        net = std::max(0.0, money(net));
        const double rate = zeroGst ? 0.0 : num(item, "gstPercent");
        const double tax = money(net * rate / 100.0);
        item["totalPrice"] = money(net + tax);
        subTotal += gross;
        discount += gross - net;
        taxable += net;
        gst += tax;
        items.push_back(std::move(item));
    }
    invoice["items"] = std::move(items);
    const double total = money(taxable + gst);
    invoice["subTotal"] = money(subTotal);
    invoice["discountTotal"] = money(discount);
    invoice["taxableAmount"] = money(taxable);
    invoice["gstAmount"] = money(gst);
    // The two halves add up to the GST, split as the client splits them.
    const auto [central, state] = gstHalves(bookPaise(money(gst)));
    invoice["cgstAmount"] = bookRupees(central);
    invoice["sgstAmount"] = bookRupees(state);
    invoice["totalAmount"] = total;
    const QString mode = textField(invoice, "paymentMode").toLower();
    const double received = num(invoice, "amountReceived");
    if (!invoice.contains("amountPaid") || mode != QLatin1String("credit")) {
        const double paid = mode == QLatin1String("credit") ? received : total;
        invoice["amountPaid"] = money(paid);
    }
    settleSaleDues(invoice);
}

void fillCustomer(ServerContext& ctx, const QString& tenant, json& invoice)
{
    const QString customerId = textField(invoice, "customerId");
    if (customerId.isEmpty()) {
        invoice["customerName"] = "Walk-in Customer";
        return;
    }
    if (auto customer = ctx.store.get(tenant, kCustomers, customerId)) {
        invoice["customerName"] = customer->value("name", std::string("Customer"));
        // A registered buyer's sale is a B2B supply in the GST returns.
        if (textField(invoice, "customerGstin").trimmed().isEmpty() && !textField(*customer, "gstNumber").trimmed().isEmpty())
            invoice["customerGstin"] = toStd(textField(*customer, "gstNumber").trimmed());
    }
}

// The sale in the books, dated as the invoice: what was paid at the counter into cash or bank, the rest
// owed by the customer, against the sales before GST and the two halves of the output GST. Estimates
// are not posted.
void postSale(ServerContext& ctx, const QString& tenant, const json& invoice)
{
    const QString source = QStringLiteral("sale:%1").arg(textField(invoice, "id"));
    if (invoice.value("isEstimate", false)) {
        postDocument(ctx, tenant, source, QStringLiteral("Sales"), {}, {}, {});
        return;
    }
    const qint64 total = bookPaise(num(invoice, "totalAmount"));
    const qint64 gst = bookPaise(num(invoice, "gstAmount"));
    // Payments recorded later have receipts of their own. What the credit notes settled of the dues is
    // not paid again: the counter takes at most what the sale asks after them.
    const qint64 settled = bookPaise(num(invoice, "returnedAmount")) - bookPaise(num(invoice, "refundPaidOut"));
    const qint64 paid = std::clamp<qint64>(bookPaise(num(invoice, "amountPaid") - num(invoice, "receivedAfterSale")), 0,
                                           std::max<qint64>(0, total - settled));
    const auto [central, state] = gstHalves(gst);
    const QString mode = textField(invoice, "paymentMode");
    const char* till = mode.compare(QLatin1String("Credit"), Qt::CaseInsensitive) == 0 ? "1001" : moneyAccount(mode);
    postDocument(ctx, tenant, source, QStringLiteral("Sales"), textField(invoice, "invoiceDate"),
                 QStringLiteral("Sale %1 to %2").arg(textField(invoice, "invoiceNumber"), textField(invoice, "customerName")),
                 {{till, true, paid}, {"1100", true, total - paid}, {"4001", false, total - gst},
                  {"2110", false, central}, {"2120", false, state}});
}

// "INV/2627/" for the financial year that starts in April 2026 (January to March belong to the year before).
QString financialYearPrefix(QDate today)
{
    const int firstYear = today.month() >= 4 ? today.year() : today.year() - 1;
    return QStringLiteral("INV/%1%2/")
        .arg(firstYear % 100, 2, 10, QLatin1Char('0'))
        .arg((firstYear + 1) % 100, 2, 10, QLatin1Char('0'));
}

// The next number under the store's settings, written as the settings screen previews it: the prefix
// (the financial year's when none is set) and the number, counting from the sequence start. Numbers go
// on from the last one given under the same prefix, and one already taken is skipped.
QString nextInvoiceNumber(ServerContext& ctx, const QString& tenant)
{
    const auto settings = ctx.store.get(tenant, kSettings, kStoreSettingsId);
    QString prefix = settings ? textField(*settings, "invoicePrefix").trimmed() : QString();
    if (prefix.isEmpty())
        prefix = financialYearPrefix(serverToday());
    qint64 start = 1;
    if (settings && settings->contains("invoiceSequenceStart") && (*settings)["invoiceSequenceStart"].is_number_integer())
        start = (*settings)["invoiceSequenceStart"].get<qint64>();
    const QString key = QStringLiteral("invoice-seq:%1:%2").arg(tenant, prefix);
    const QString last = ctx.store.meta(key);
    qint64 next = last.isEmpty() ? start : std::max(start, last.toLongLong() + 1);
    while (ctx.store.findOne(tenant, kInvoices, QStringLiteral("invoiceNumber"), prefix + QString::number(next)))
        ++next;
    ctx.store.setMeta(key, QString::number(next));
    return prefix + QString::number(next);
}

// Stock leaves with the sale: quantity and free quantity in the sale unit, converted to the base unit.
std::optional<Response> checkSale(const json& body)
{
    if (!body.contains("items") || !body["items"].is_array() || body["items"].empty())
        return Response::error(422, QStringLiteral("An invoice needs at least one item"));
    for (const json& item : body["items"]) {
        if (!item.is_object() || textField(item, "medicineName").isEmpty())
            return Response::error(422, QStringLiteral("Every item needs a medicine name"));
        if (!item.contains("quantity") || !item["quantity"].is_number() || item["quantity"].get<double>() <= 0)
            return Response::error(422, QStringLiteral("Every item needs a quantity above 0"));
    }
    return std::nullopt;
}


// The lines of a sale as far as they are still out of the stock: what was sold less what came back by
// sales returns (which put it back themselves). A deleted sale gives back this much.
json stillOut(const json& lines)
{
    json out = json::array();
    for (const json& line : lines) {
        if (!line.is_object())
            continue;
        json left = line;
        left["quantity"] = std::max(0.0, num(line, "quantity") - num(line, "returnedQuantity"));
        left["freeQuantity"] = std::max(0.0, num(line, "freeQuantity") - num(line, "returnedFreeQuantity"));
        out.push_back(std::move(left));
    }
    return out;
}

// Each medicine's change of stock in the stock adjustments list, with the invoice's number: out as a
// Sale, back in (an edit that sells less, a deleted sale) as a Return.
void recordSaleMovements(ServerContext& ctx, const QString& tenant, const std::map<QString, double>& before,
                         const QString& reason, const QString& reference)
{
    recordMovementsSince(ctx, tenant, before, StockMovement::Return, StockMovement::Sale, reason, reference);
}

// A sale as POST /api/invoice records it: numbered, its customer's name filled in, its totals worked out,
// its stock taken and its voucher posted. `moment` dates it (now when empty), as the demo's older sales are.
Response recordSale(ServerContext& ctx, const QString& tenant, const json& body, const QString& moment = {})
{
    // A sale made offline may arrive more than once (a reply lost on the way): the first one stands.
    const QString offlineId = textField(body, "offlineId");
    if (!offlineId.isEmpty())
        if (auto existing = ctx.store.findOne(tenant, kInvoices, QStringLiteral("offlineId"), offlineId))
            return Response::ofJson(*existing, 200);
    if (auto refusal = checkSale(body))
        return *refusal;

    return ctx.store.transaction([&]() -> Response {
        json invoice = body;
        invoice.erase("id");
        dropReturnMembers(invoice);
        QString number = textField(invoice, "invoiceNumber").trimmed();
        if (!number.isEmpty() && ctx.store.findOne(tenant, kInvoices, QStringLiteral("invoiceNumber"), number))
            return Response::error(409, QStringLiteral("Invoice number %1 already exists").arg(number));
        if (number.isEmpty())
            number = nextInvoiceNumber(ctx, tenant);
        invoice["invoiceNumber"] = toStd(number);
        const QString now = moment.isEmpty() ? serverNowUtc().toString(Qt::ISODateWithMs) : moment;
        if (!invoice.contains("invoiceDate") || invoice["invoiceDate"].is_null())
            invoice["invoiceDate"] = toStd(now);
        invoice["createdAt"] = toStd(now);
        fillCustomer(ctx, tenant, invoice);
        computeTotals(invoice);
        const auto before = stockOfLines(ctx, tenant, {&invoice["items"]});
        moveSaleStock(ctx, tenant, invoice["items"], 1.0);
        recordSaleMovements(ctx, tenant, before, QStringLiteral("Sale"), number);
        json stored = ctx.store.insert(tenant, kInvoices, invoice);
        postSale(ctx, tenant, stored);
        return Response::ofJson(stored, 201);
    });
}

Response createInvoice(ServerContext& ctx, Request& request)
{
    auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("A JSON object is required"));
    return recordSale(ctx, request.tenantId(), *body);
}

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
    // What came back of the lines by credit notes stays theirs: the edited lines of the same goods take
    // it over, and an edit that leaves less of them than came back is refused.
    if (const auto left = carryReturned(oldLines, goodsOfLines(oldLines), invoice["items"], goodsOfLines(invoice["items"]),
                                        "medicineName"))
        return refusedShortOfReturns(*left, invoice["items"]);
    const std::vector<json> notes = notesAgainst(ctx, tenant, kCreditNotes, "originalInvoiceId", id);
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
        invoice["paymentStatus"] = invoice.value("isPaid", true) ? "Paid" : "Unpaid";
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

void addDemoInvoices(ServerContext& ctx, const QString& tenant);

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

// The demo customer of that name; one the demo sells to by name but does not list yet is added, as the
// counter adds a new customer before its first sale.
QString demoCustomerId(ServerContext& ctx, const QString& tenant, const QString& name)
{
    if (auto found = ctx.store.findOne(tenant, kCustomers, QStringLiteral("name"), name))
        return textField(*found, "id");
    const json made = ctx.store.insert(tenant, kCustomers, json{{"name", toStd(name)}, {"outstandingAmount", 0.0},
                                                                {"isWholesale", false}});
    return textField(made, "id");
}

// The batch of the medicine named `name` with the most stock, as the counter would pick it; empty when
// the store has none of that name (the line is then sold as a typed item).
QString demoMedicineId(ServerContext& ctx, const QString& tenant, const QString& name)
{
    ListQuery query;
    query.search = name;
    query.searchFields = {QStringLiteral("name")};
    QString best;
    double most = -1;
    for (const json& medicine : ctx.store.list(tenant, kMedicines, query).items)
        if (textField(medicine, "name").compare(name, Qt::CaseInsensitive) == 0 && num(medicine, "stockQuantity") > most) {
            most = num(medicine, "stockQuantity");
            best = textField(medicine, "id");
        }
    return best;
}

// The demo store's sales: 120 invoices over the last five weeks, paid, on credit, estimates, wholesale,
// returned (some fully) and e-invoiced (some cancelled), each with one to three lines. They sell the
// medicines of the demo bills (purchase.cpp), by the same names, below their printed MRP and above the
// bills' unit cost, so the profit and loss finds each line's cost of goods. Each is made as the counter
// makes a sale (its customer by id, the stock taken, the voucher posted) and each return as the returns
// screen makes one, so every screen counts the same sales.
void addDemoInvoices(ServerContext& ctx, const QString& tenant)
{
    struct Line {
        const char* name;
        double price; // before GST
        double gst;
        const char* unit;
    };
    static const Line lines[] = {{"Dolo 650 Tablet", 28.0, 12, "Strip"},
                                 {"Pan 40 Tablet", 132.0, 12, "Strip"},
                                 {"Azithral 500 Tablet", 104.0, 12, "Strip"},
                                 {"Benadryl Cough Syrup", 125.0, 12, "Bottle"}};
    constexpr int kinds = int(std::size(lines));
    static const char* customers[] = {"Asha Verma", "Kiran Rao", "Meena Iyer", "Suresh Patil", "Farah Khan"};
    const QDateTime now = serverNowUtc();
    ctx.store.transaction([&] {
        for (int i = 119; i >= 0; --i) { // oldest first: the list shows the newest first
            const int kind = i % 6; // paid, credit, estimate, wholesale, returned, e-invoiced
            // Customers take turns by the week or so, so that each buys a different mix.
            const char* customer = kind == 3 ? "Ravi Medicals" : (i % 4 == 0 ? nullptr : customers[(i / 7) % 5]);
            json invoice{{"invoiceNumber", toStd(QStringLiteral("DEMO/%1").arg(120 - i, 4, 10, QLatin1Char('0')))},
                         {"paymentMode", kind == 1 ? "Credit" : (i % 3 == 0 ? "UPI" : "Cash")},
                         {"isEstimate", kind == 2},
                         {"isWholesale", kind == 3},
                         {"offlineId", toStd(QStringLiteral("demo-%1").arg(i))}};
            if (customer)
                invoice["customerId"] = toStd(demoCustomerId(ctx, tenant, QString::fromLatin1(customer)));
            json items = json::array();
            for (int l = 0; l <= i % 3; ++l) {
                const int which = (i + l * 3) % kinds; // a sale's lines are of different medicines
                const Line& line = lines[which];
                json item{{"medicineName", line.name}, {"quantity", 1 + (i + l) % 4}, {"unitPrice", line.price},
                          {"gstPercent", line.gst}, {"saleUnit", line.unit}};
                if (const QString id = demoMedicineId(ctx, tenant, QString::fromLatin1(line.name)); !id.isEmpty()) {
                    item["medicineId"] = toStd(id);
                    // The batch's facts, as the counter writes them on a line: the printed bill shows them.
                    if (const auto medicine = ctx.store.get(tenant, kMedicines, id)) {
                        item["hsnCode"] = toStd(textField(*medicine, "hsnCode"));
                        item["batchNumber"] = toStd(textField(*medicine, "batchNumber"));
                        item["expiryDate"] = textField(*medicine, "expiryDate").isEmpty()
                                                 ? json(nullptr)
                                                 : json(toStd(textField(*medicine, "expiryDate")));
                        item["mrp"] = num(*medicine, "mrpPrice");
                    }
                }
                items.push_back(std::move(item));
            }
            invoice["items"] = std::move(items);
            if (kind == 1)
                invoice["amountReceived"] = i % 12 == 1 ? 10.0 : 0.0;
            const QDateTime when = now.addSecs(-qint64(i) * 7 * 3600);
            invoice["invoiceDate"] = toStd(when.toString(Qt::ISODateWithMs));
            const Response made = recordSale(ctx, tenant, invoice, when.toString(Qt::ISODateWithMs));
            const json stored = parseJson(made.body).value;
            if (made.status != 201 || !stored.is_object())
                continue; // made before: the data file is reused
            const QString id = textField(stored, "id");
            if (kind == 4) {
                // Back two hours after the sale: all of it, or one unit of its first line.
                const bool full = i % 12 == 4;
                json back = json::array();
                for (const json& line : stored["items"])
                    if (full || back.empty())
                        back.push_back({{"medicineId", line.value("medicineId", json(""))},
                                        {"quantityToReturn", full ? num(line, "quantity") : 1.0},
                                        {"freeQuantityToReturn", 0.0}});
                recordSalesReturn(ctx, tenant,
                                  json{{"originalInvoiceId", toStd(id)},
                                       {"reason", full ? "Wrong medicine" : "Damaged strip"},
                                       {"items", std::move(back)}},
                                  when.addSecs(2 * 3600).toString(Qt::ISODateWithMs));
            }
            if (kind == 5) {
                auto doc = ctx.store.get(tenant, kInvoices, id);
                if (!doc)
                    continue;
                (*doc)["irn"] = toStd(QString::fromLatin1(
                    QCryptographicHash::hash("demo/" + QByteArray::number(i), QCryptographicHash::Sha256).toHex()));
                (*doc)["ackNo"] = toStd(QStringLiteral("1120%1").arg(i, 8, 10, QLatin1Char('0')));
                (*doc)["ackDate"] = toStd(when.toString(Qt::ISODateWithMs));
                (*doc)["einvoiceStatus"] = i % 12 == 11 ? "Cancelled" : "Generated";
                (*doc)["eInvoiceStatus"] = (*doc)["einvoiceStatus"];
                ctx.store.put(tenant, kInvoices, id, *doc);
            }
        }
    });
}

void seedInvoiceDemo(ServerContext& ctx)
{
    // A server run by the tests starts without sales; they add the demo ones through the control below.
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.controls || ctx.store.list(tenant, kInvoices).total > 0)
        return;
    addDemoInvoices(ctx, tenant);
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
