// A sale as the counter makes it, for the invoice routes, an edit and the demo sales: its number (from
// the store's settings), its customer, its line and bill totals, the stock it takes, its stock movements
// and its voucher in the books.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/server_context.h"
#include "routes/accounting_postings.h"
#include "routes/document_helpers.h"
#include "routes/invoice_shared.h"
#include "routes/returns_shared.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <map>

namespace kelvora::server::sales {

namespace {

// The store's settings (routes/store_settings.cpp): one document per tenant.
const QString kSettings = QStringLiteral("settings");
const QString kStoreSettingsId = QStringLiteral("store");

// What a sale's credit notes set on it, never a request: what came back (`returnedAmount`, of it
// `refundPaidOut` paid out in money) and whether all of it did; on each line, how much of it came back.
constexpr const char* kReturnMembers[] = {"returnedAmount", "refundPaidOut", "isFullyReturned"};
constexpr const char* kReturnedCounts[] = {"returnedQuantity", "returnedFreeQuantity"};

}  // namespace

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

// Line and bill totals, the way the counter computes them.
void computeTotals(json& invoice)
{
    const bool zeroGst = flagOf(invoice, "isZeroGst", false);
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
        invoice["customerName"] = textOf(*customer, "name", "Customer");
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
    if (flagOf(invoice, "isEstimate", false)) {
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

namespace {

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

}  // namespace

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
Response recordSale(ServerContext& ctx, const QString& tenant, const json& body, const QString& moment)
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

}  // namespace kelvora::server::sales
