// The ledgers of one customer, supplier, category or manufacturer, below /api/v1/ledgers, worked out
// from the stored sales, purchase bills and medicines:
//   GET customer/{id}[?startDate=&endDate=]        the customer's sale lines with the money of those sales
//   GET supplier/{id}[?startDate=&endDate=]        the lines of the supplier's bills, with what is left of
//                                                  each on the shelf (paid and free) and what sold
//   GET supplier/{id}/manual-inventory             medicines of the supplier entered by hand (no bill)
//   GET category/{id}, manufacturer/{id}[?...]     the purchases and sales of the group's medicines
//   GET customer/{id}/export, supplier/{id}/export, supplier/{id}/manual-inventory/export
//                                                  the same as a real .xlsx workbook
// Periods name local days: the loads take "yyyy-MM-dd", the exports ISO date-times; anything else is
// 400. An unknown party or group is 404.

#include "core/document_store.h"
#include "core/tenant_clock.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "core/workbook.h"
#include "routes/accounting_postings.h"
#include "routes/party_accounts.h"


#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kelvora::server {

namespace {

// The same collection names the sale routes keep as sales::kInvoices and sales::kMedicines. The
// ledgers read the documents recordSale inserts, so a renamed collection must change in both
// places.
const QString kInvoices = QStringLiteral("invoices");
const QString kPurchases = QStringLiteral("purchases");
const QString kMedicines = QStringLiteral("medicines");

// Both ends are inclusive, and an invalid date leaves that end open. With `from` 2026-04-01 and no
// `to`, 1 April and every later day pass, 31 March does not. When `from` is after `to`, no day
// passes and the rows come out empty.
struct Period {
    QDate from; // invalid: open
    QDate to;
    // A day that is not valid is outside even a period open at both ends, so a document whose day
    // cannot be read gives no rows.
    bool contains(const QDate& day) const
    {
        return day.isValid() && (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    }
};

// The day is the one tenantDay gives for the moment, which near midnight can differ from the date
// written in the text. Text that does not read gives an invalid date, which periodOf turns into
// its error.
QDate localDay(const QString& text)
{
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? tenantDay(moment) : QDate();
}

// The period of a load ("yyyy-MM-dd") or of an export (date-times); an error text when one does not read.
std::optional<Period> periodOf(const Request& request, bool moments, QString& error)
{
    // The pattern fixes the shape and QDate::fromString checks the calendar: 2026-02-30 fits the
    // pattern but gives an invalid date, so it is refused as well.
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    Period p;
    // Each key is paired with a pointer into `p`, so the loop fills the period in place. The start
    // is read first, so when both are bad the error names startDate.
    for (const auto& [key, target] : {std::pair{"startDate", &p.from}, std::pair{"endDate", &p.to}}) {
        const QString text = request.queryValue(QString::fromLatin1(key));
        // A parameter that is missing or empty is no error: its end of the period stays open.
        if (text.isEmpty())
            continue;
        *target = moments ? localDay(text) : (day.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate());
        if (!target->isValid()) {
            error = moments ? QStringLiteral("%1 must be an ISO date-time").arg(QLatin1String(key))
                            : QStringLiteral("%1 must be yyyy-MM-dd").arg(QLatin1String(key));
            return std::nullopt;
        }
    }
    return p;
}

// Loads the whole collection of the tenant. Nothing is filtered here, so each caller has to pick
// out the party, the kind of document and the period itself.
std::vector<json> all(ServerContext& ctx, const QString& tenant, const QString& collection)
{
    return ctx.store.list(tenant, collection).items;
}

// The totals come from customerAccount and the rows from the invoices, in two separate passes over
// the same period. A change to which sales count must be made on both sides, or the rows no longer
// explain the totals.
json customerLedger(ServerContext& ctx, const QString& tenant, const json& customer, const Period& period)
{
    const QString id = textField(customer, "id");
    // The money by the rule of every customer figure: what was owed before its sales here (its opening
    // balance) counts in a ledger open at its start, as on the customer record.
    const PartyAccount account = customerAccount(ctx, tenant, id, {period.from, period.to});
    json items = json::array();
    for (const json& invoice : all(ctx, tenant, kInvoices)) {
        if (textField(invoice, "customerId") != id || !isSale(invoice) || !period.contains(documentDay(invoice, "invoiceDate")))
            continue;
        // The period is tested on invoiceDate, but both date fields of the rows carry this
        // lastDate from saleFigures.
        const QString date = saleFigures(invoice).lastDate;
        // One row per sold line, with the quantity less what came back: 10 sold and 3 returned
        // show as 7. A line returned in full stays in the list with 0, and free quantity is not
        // part of the figure.
        for (const json& line : invoice.value("items", json::array()))
            items.push_back(json{{"medicineId", line.value("medicineId", json(""))},
                                 {"medicineName", line.value("medicineName", json(""))},
                                 {"qtyBought", num(line, "quantity") - num(line, "returnedQuantity")},
                                 {"invoiceNumber", invoice.value("invoiceNumber", json(nullptr))},
                                 {"invoiceDate", toStd(date)},
                                 {"lastBoughtDate", toStd(date)}});
    }
    return json{{"totalSpent", bookRupees(account.spent())},
                {"totalPaid", bookRupees(account.paid)},
                {"pendingDues", bookRupees(account.due())},
                {"lastVisit", account.lastDate.isEmpty() ? json(nullptr) : json(toStd(account.lastDate))},
                {"items", std::move(items)}};
}

// Bill lines are tied to medicines by exact name, case included, not by id. The first match in
// list order wins, and the result is a copy of the document.
std::optional<json> medicineNamed(const std::vector<json>& medicines, const std::string& name)
{
    for (const json& m : medicines)
        if (textOf(m, "name") == name)
            return m;
    return std::nullopt;
}

// Money totals come from supplierAccount; only the stock value is summed here from the lines. The
// medicines are loaded once, before the loops, because every bill line looks one up by name.
json supplierLedger(ServerContext& ctx, const QString& tenant, const QString& id, const Period& period)
{
    const std::vector<json> medicines = all(ctx, tenant, kMedicines);
    // The money by the rule of every supplier figure: the bills less what went back by debit notes.
    const PartyAccount account = supplierAccount(ctx, tenant, id, {period.from, period.to});
    double stockValue = 0;
    json items = json::array();
    for (const json& bill : all(ctx, tenant, kPurchases)) {
        if (textField(bill, "supplierId") != id || !isBill(bill) || !period.contains(documentDay(bill, "purchaseDate")))
            continue;
        const QString date = textField(bill, "purchaseDate");
        for (const json& line : bill.value("items", json::array())) {
            // The name is taken from itemName, with medicineName as the fallback. groupLedger
            // reads bill lines the same way, so the two must change together.
            const std::string name = textOf(line, "itemName", textOf(line, "medicineName"));
            const double qty = num(line, "quantity"), free = num(line, "freeQuantity");
            const auto medicine = medicineNamed(medicines, name);
            // The medicine's present stock, held between 0 and what this line brought in. For 90
            // paid and 10 free, a stock of 250 counts as 100 and a stock of 40 as 40. Without a
            // medicine of that name it is 0.
            const double onShelf = std::clamp(medicine ? num(*medicine, "stockQuantity") : 0.0, 0.0, qty + free);
            // The shelf stock is split in the proportion the line was bought: 90 paid and 10 free
            // give 0.9, so 40 on the shelf are 36 paid and 4 free. The test keeps a line without
            // any quantity from dividing by zero.
            const double paidShare = qty + free > 0 ? qty / (qty + free) : 0.0;
            const double paidStock = money(onShelf * paidShare);
            const double unitCost = num(line, "unitCost");
            // Without an MRP the cost price stands in, so what has left the shelf is still valued.
            // With 100 bought, 40 left and an MRP of 80, salesValue is 60 * 80 = 4800.
            const double mrp = num(line, "mrpPrice") > 0 ? num(line, "mrpPrice") : unitCost;
            const double lineValue = num(line, "totalAmount");
            // Only paid stock has a value: 36 at a cost of 50 add 1800, the 4 free ones nothing.
            // The sum is rounded once at the end while each row is rounded by itself, so the total
            // can differ slightly from the rows added up.
            stockValue += paidStock * unitCost;
            items.push_back(json{{"medicineId", medicine ? (*medicine)["id"] : json("")},
                                 {"medicineName", name},
                                 {"genericName", medicine ? medicine->value("genericName", json(nullptr)) : json(nullptr)},
                                 {"qtyPurchased", qty},
                                 {"freeQtyPurchased", free},
                                 {"currentStock", onShelf},
                                 {"paidStock", paidStock},
                                 {"freeStock", money(onShelf - paidStock)},
                                 {"purchaseValue", money(lineValue)},
                                 {"currentStockValue", money(paidStock * unitCost)},
                                 {"salesValue", money((qty + free - onShelf) * mrp)},
                                 {"purchaseNumber", bill.value("purchaseNumber", json(nullptr))},
                                 {"purchaseDate", toStd(date)}});
        }
    }
    return json{{"totalPurchases", bookRupees(account.spent())},
                {"totalPaid", bookRupees(account.paid)},
                {"totalRemaining", bookRupees(account.due())},
                {"totalCurrentStockValue", money(stockValue)},
                {"items", std::move(items)}};
}

// Gives the same keys as supplierLedger, because the export writes both with kSupplierColumns.
// There is no bill to read, so the present stock stands for the purchased quantity and its value
// counts as fully paid, with nothing remaining.
json manualInventory(ServerContext& ctx, const QString& tenant, const json& supplier)
{
    const QString id = textField(supplier, "id");
    const QString name = textField(supplier, "name");
    double value = 0;
    json items = json::array();
    for (const json& m : all(ctx, tenant, kMedicines)) {
        // A medicine belongs to the supplier by id or by the same name. The test for an empty name
        // matters: without it, a supplier with no name would claim every medicine that has no
        // supplierName.
        const bool theirs = textField(m, "supplierId") == id || (!name.isEmpty() && textField(m, "supplierName") == name);
        if (!theirs || !textField(m, "purchaseId").isEmpty())
            continue;
        const double stock = num(m, "stockQuantity");
        // The rounded worth is what gets added, so the total is built from the same figures the
        // rows show: 12 in stock at 25 give 300 in both.
        const double worth = money(stock * num(m, "purchasePrice"));
        value += worth;
        items.push_back(json{{"medicineId", m["id"]},
                             {"medicineName", m.value("name", json(""))},
                             {"genericName", m.value("genericName", json(nullptr))},
                             {"qtyPurchased", stock},
                             {"freeQtyPurchased", 0.0},
                             {"currentStock", stock},
                             {"paidStock", stock},
                             {"freeStock", 0.0},
                             {"purchaseValue", worth},
                             {"currentStockValue", worth},
                             {"salesValue", 0.0},
                             {"purchaseNumber", nullptr},
                             {"purchaseDate", m.value("createdAt", json(nullptr))}});
    }
    return json{{"totalPurchases", money(value)},
                {"totalPaid", money(value)},
                {"totalRemaining", 0.0},
                {"totalCurrentStockValue", money(value)},
                {"items", std::move(items)}};
}

// Works in two steps: it first collects the names of the group's medicines, then keeps the bill
// and invoice lines whose name is among them. `idField` and `nameField` say where a medicine holds
// its group, so one function serves categories and manufacturers.
json groupLedger(ServerContext& ctx, const QString& tenant, const json& group, const char* idField,
                 const char* nameField, const Period& period)
{
    const QString id = textField(group, "id");
    const QString name = textField(group, "name");
    std::map<std::string, double> stock; // the group's medicines by name
    for (const json& m : all(ctx, tenant, kMedicines))
        if (textField(m, idField) == id || (!name.isEmpty() && textField(m, nameField) == name))
            stock[textOf(m, "name")] = num(m, "stockQuantity");
    // The date is kept beside the finished row so that the sort can compare it without reading the
    // JSON again.
    struct Row {
        QString date;
        json doc;
    };
    std::vector<Row> rows;
    double purchases = 0, sales = 0;
    for (const json& bill : all(ctx, tenant, kPurchases)) {
        const QString date = textField(bill, "purchaseDate");
        if (!isBill(bill) || !period.contains(documentDay(bill, "purchaseDate")))
            continue;
        for (const json& line : bill.value("items", json::array())) {
            const std::string medicine = textOf(line, "itemName", textOf(line, "medicineName"));
            const auto found = stock.find(medicine);
            if (found == stock.end())
                continue;
            const double value = money(num(line, "totalAmount"));
            purchases += value;
            // currentStock is the medicine's stock at the time of the request, repeated on each of
            // its rows; it is not a running balance as of the row's date.
            rows.push_back({date, json{{"date", toStd(date)}, {"type", "Purchase"}, {"number", bill.value("purchaseNumber", json(""))},
                                       {"medicineName", medicine}, {"qtyIn", num(line, "quantity") + num(line, "freeQuantity")},
                                       {"qtyOut", 0.0}, {"currentStock", found->second}, {"value", value}}});
        }
    }
    for (const json& invoice : all(ctx, tenant, kInvoices)) {
        const QString date = textField(invoice, "invoiceDate");
        if (!isSale(invoice) || !period.contains(documentDay(invoice, "invoiceDate")))
            continue;
        for (const json& line : invoice.value("items", json::array())) {
            const std::string medicine = textOf(line, "medicineName");
            const auto found = stock.find(medicine);
            if (found == stock.end())
                continue;
            // Quantity times unit price, before discounts and GST, like the gross amount
            // computeTotals adds into subTotal: 5 at 20 give 100 even when the line was
            // discounted.
            const double value = money(num(line, "quantity") * num(line, "unitPrice"));
            sales += value;
            rows.push_back({date, json{{"date", toStd(date)}, {"type", "Sale"}, {"number", invoice.value("invoiceNumber", json(""))},
                                       {"medicineName", medicine}, {"qtyIn", 0.0}, {"qtyOut", num(line, "quantity")},
                                       {"currentStock", found->second}, {"value", value}}});
        }
    }
    // Newest first. The dates are compared as text, which follows time order as long as they share
    // one ISO form. The sort is stable, so rows with equal dates keep the order they were added
    // in: purchases before sales.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.date > b.date; });
    json items = json::array();
    for (Row& r : rows)
        items.push_back(std::move(r.doc));
    return json{{"totalPurchaseValue", money(purchases)}, {"totalSalesValue", money(sales)}, {"items", std::move(items)}};
}

// A workbook of one sheet: the headers, then one row per item with the given keys.
Response workbook(const QString& sheet, const std::vector<std::pair<const char*, const char*>>& columns, const json& ledger)
{
    std::vector<QString> headings;
    for (const auto& column : columns)
        headings.push_back(QString::fromLatin1(column.first));
    std::vector<json> rows;
    for (const json& item : ledger.value("items", json::array())) {
        json cells = json::array();
        for (const auto& column : columns) {
            // A key the item lacks becomes a null cell instead of being skipped, so the later
            // cells stay under their own headings.
            const auto it = item.find(column.second);
            cells.push_back(it == item.end() ? json() : *it);
        }
        rows.push_back(std::move(cells));
    }
    return workbookReply(sheet, headings, rows);
}

// Each pair is the heading and the key of the ledger row it shows. The keys must match those
// customerLedger writes; a wrong one raises no error and only leaves its column without values.
const std::vector<std::pair<const char*, const char*>> kCustomerColumns{
    {"Date", "invoiceDate"}, {"Invoice No.", "invoiceNumber"}, {"Medicine", "medicineName"}, {"Qty", "qtyBought"}};
const std::vector<std::pair<const char*, const char*>> kSupplierColumns{
    {"Date", "purchaseDate"},         {"Purchase No.", "purchaseNumber"}, {"Medicine", "medicineName"},
    {"Generic", "genericName"},       {"Paid Qty", "qtyPurchased"},       {"Free Qty", "freeQtyPurchased"},
    {"Total Stock", "currentStock"},  {"Paid Stock", "paidStock"},        {"Free Stock", "freeStock"},
    {"Purchase Value", "purchaseValue"}, {"Paid Stock Value", "currentStockValue"}, {"Sales Value", "salesValue"}};

// Runs `answer` with the period, or answers 400 when it does not read.
template <class Answer>
Response withPeriod(const Request& request, bool moments, Answer answer)
{
    QString error;
    const std::optional<Period> period = periodOf(request, moments, error);
    // `answer` runs only with a period that was read, and before this function returns, so the
    // callers' lambdas can capture their locals by reference.
    if (!period)
        return Response::error(400, error);
    return answer(*period);
}

void registerLedgerRoutes(ServerContext& ctx)
{
    const QString base = QStringLiteral("/api/v1/ledgers");
    // Looks the {id} up under the request's own tenant, so an id stored only for another tenant is
    // not found and the route answers 404.
    const auto party = [&ctx](Request& request, const char* collection) {
        return ctx.store.get(request.tenantId(), QString::fromLatin1(collection), request.param("id"));
    };
    // Each route is registered twice, plain and with /export. The same flag picks the reply (JSON
    // or workbook) and the form of the dates. The handlers capture it by value because they
    // outlive the loop.
    for (const bool exported : {false, true}) {
        const QString tail = exported ? QStringLiteral("/export") : QString();
        ctx.router.get(base + "/customer/{id}" + tail, Access::Tenant, [&ctx, party, exported](Request& request) {
            // The party is looked up before the period is read, so an unknown customer with a bad
            // date gets 404, not 400.
            const auto customer = party(request, "customers");
            if (!customer)
                return Response::error(404, "Customer not found");
            return withPeriod(request, exported, [&](const Period& p) {
                const json ledger = customerLedger(ctx, request.tenantId(), *customer, p);
                return exported ? workbook(QStringLiteral("Customer Ledger"), kCustomerColumns, ledger) : Response::ofJson(ledger);
            });
        });
        ctx.router.get(base + "/supplier/{id}" + tail, Access::Tenant, [&ctx, party, exported](Request& request) {
            if (!party(request, "suppliers"))
                return Response::error(404, "Supplier not found");
            return withPeriod(request, exported, [&](const Period& p) {
                const json ledger = supplierLedger(ctx, request.tenantId(), request.param("id"), p);
                return exported ? workbook(QStringLiteral("Supplier Ledger"), kSupplierColumns, ledger) : Response::ofJson(ledger);
            });
        });
        ctx.router.get(base + "/supplier/{id}/manual-inventory" + tail, Access::Tenant,
                       [&ctx, party, exported](Request& request) {
                           const auto supplier = party(request, "suppliers");
                           if (!supplier)
                               return Response::error(404, "Supplier not found");
                           // This list takes no period: startDate and endDate are not read here
                           // and cannot cause a 400.
                           const json ledger = manualInventory(ctx, request.tenantId(), *supplier);
                           return exported ? workbook(QStringLiteral("Manual Inventory"), kSupplierColumns, ledger)
                                           : Response::ofJson(ledger);
                       });
    }
    // The groups have only the JSON route, no export. The names captured below are pointers to
    // string literals, so they stay valid in the handlers after this list is gone.
    for (const auto& [path, collection, idField, nameField, what] :
         {std::tuple{"category", "categories", "categoryId", "category", "Category"},
          std::tuple{"manufacturer", "manufacturers", "manufacturerId", "manufacturer", "Manufacturer"}}) {
        ctx.router.get(base + "/" + QLatin1String(path) + "/{id}", Access::Tenant,
                       [&ctx, party, collection, idField, nameField, what](Request& request) {
                           const auto group = party(request, collection);
                           if (!group)
                               return Response::error(404, QStringLiteral("%1 not found").arg(QLatin1String(what)));
                           return withPeriod(request, false, [&](const Period& p) {
                               return Response::ofJson(groupLedger(ctx, request.tenantId(), *group, idField, nameField, p));
                           });
                       });
    }
}

}  // namespace

KELVORA_ROUTE_FAMILY(ledgers, registerLedgerRoutes, nullptr)

}  // namespace kelvora::server
