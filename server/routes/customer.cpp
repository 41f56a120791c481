// Customers: the list (GET /api/customer?search=&page=&pageSize=, over name and phone, with `total`,
// `page`, `pageSize` and `totalPages`), creation (POST, 201, a name required), GET/PUT/DELETE
// /api/customer/{id} and GET /api/customer/{id}/history. A customer's `totalPurchasesAmount`,
// `totalInvoices` and `outstandingAmount` are counted from its sales and its opening balance in the books
// whenever it is sent (routes/party_accounts.h), never taken from a request. A create or an edit keeps only
// a customer's members (kCustomerMembers), each held to what its form takes (400 naming it).
// Also the GSTIN check of the party forms, GET /api/v1/gst/verify/{gstin}: a GSTIN of the usual pattern is
// registered, with a fixed stand-in party in the state its first two digits name; anything else is not.
// Demo customers include a credit customer near the limit and a wholesale buyer.

#include "core/collection_routes.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_clock.h"
#include "core/server_context.h"
#include "routes/accounting_postings.h"
#include "routes/party_accounts.h"
#include "records/master_records.h"

#include <QRegularExpression>

#include <map>

namespace kelvora::server {
namespace {

const QString kCustomers = QStringLiteral("customers");
const QString kInvoices = QStringLiteral("invoices");
const QString kPrescriptions = QStringLiteral("prescriptions");

// What a PUT replaces: every one of these that the body leaves out is removed.
const char* const kEditable[] = {
    "name", "phoneNumber", "email", "address", "isWholesale", "businessName", "gstNumber", "state", "stateCode",
    "aadharNumber", "panNumber", "drugLicenceNumber", "foodLicenceNumber", "city", "phone2", "drugLicenceNumber2",
    "drugLicenceExpiry1", "drugLicenceExpiry2", "foodLicenceExpiry", "msmeNumber", "creditDays", "creditLimit",
    "bankName", "bankAccountNumber", "bankIfscCode", "bankBranchName", "bankAccountHolderName"};
// Kept from the stored customer whatever a request says.
const char* const kServerOwned[] = {"outstandingAmount", "totalPurchasesAmount", "totalInvoices"};

std::vector<json> invoicesOf(ServerContext& ctx, const QString& tenant, const QString& customerId)
{
    ListQuery query;
    query.equals.emplace_back(QStringLiteral("customerId"), customerId);
    query.sortField = QStringLiteral("createdAt");
    query.descending = true;
    return ctx.store.list(tenant, kInvoices, query).items;
}

// The figures a customer is sent with, by the rule every route that reports them uses
// (routes/party_accounts.h): its sales (no estimates) less what came back, how many, and what it owes
// now (its opening balance and what its sales still owe), so that a credit check reads the dues as they are.
json withTotals(ServerContext& ctx, const QString& tenant, json customer)
{
    const PartyAccount account = customerAccount(ctx, tenant, textField(customer, "id"));
    customer["totalPurchasesAmount"] = bookRupees(account.spent());
    customer["outstandingAmount"] = bookRupees(account.due());
    customer["totalInvoices"] = account.documents;
    return customer;
}

json historyOf(ServerContext& ctx, const QString& tenant, const json& customer)
{
    const QString id = textField(customer, "id");
    json invoices = json::array();
    for (const json& invoice : invoicesOf(ctx, tenant, id)) {
        if (!isSale(invoice))
            continue;
        const double amount = num(invoice, "totalAmount");
        const auto items = invoice.find("items");
        invoices.push_back({{"invoiceId", textOf(invoice, "id")},
                            {"invoiceNumber", textOf(invoice, "invoiceNumber")},
                            {"totalAmount", amount},
                            {"paymentMode", textOf(invoice, "paymentMode")},
                            {"itemCount", items != invoice.end() && items->is_array() ? items->size() : 0},
                            {"createdAt", textOf(invoice, "createdAt")}});
    }
    ListQuery query;
    query.equals.emplace_back(QStringLiteral("customerId"), id);
    query.sortField = QStringLiteral("createdAt");
    query.descending = true;
    json prescriptions = json::array();
    for (const json& p : ctx.store.list(tenant, kPrescriptions, query).items) {
        const auto linked = p.find("invoiceIds");
        json row{{"prescriptionId", textOf(p, "id")},
                 {"imageUrl", "/api/prescription/" + textOf(p, "id") + "/file"},
                 {"isDispensed", linked != p.end() && linked->is_array() && !linked->empty()},
                 {"uploadedAt", textOf(p, "createdAt")}};
        if (p.contains("doctorName"))
            row["doctorName"] = p["doctorName"];
        prescriptions.push_back(std::move(row));
    }
    const PartyAccount account = customerAccount(ctx, tenant, id);
    return json{{"customerId", toStd(id)},
                {"name", textOf(customer, "name")},
                {"phoneNumber", textOf(customer, "phoneNumber")},
                {"totalInvoices", account.documents},
                {"totalSpent", bookRupees(account.spent())},
                {"invoices", std::move(invoices)},
                {"prescriptions", std::move(prescriptions)}};
}

// The stand-in party of a registered GSTIN: its state from the first two digits.
json verifiedGstin(const QString& gstin)
{
    static const std::map<QString, std::pair<const char*, const char*>> states{
        {QStringLiteral("07"), {"Delhi", "New Delhi"}},        {QStringLiteral("09"), {"Uttar Pradesh", "Lucknow"}},
        {QStringLiteral("19"), {"West Bengal", "Kolkata"}},    {QStringLiteral("24"), {"Gujarat", "Ahmedabad"}},
        {QStringLiteral("27"), {"Maharashtra", "Mumbai"}},     {QStringLiteral("29"), {"Karnataka", "Bengaluru"}},
        {QStringLiteral("32"), {"Kerala", "Kochi"}},           {QStringLiteral("33"), {"Tamil Nadu", "Chennai"}},
        {QStringLiteral("36"), {"Telangana", "Hyderabad"}},
    };
    const QString code = gstin.left(2);
    const auto it = states.find(code);
    const char* state = it != states.end() ? it->second.first : "Unknown State";
    const char* city = it != states.end() ? it->second.second : "";
    return json{{"isValid", true},
                {"gstin", toStd(gstin)},
                {"legalName", "Registered Party " + toStd(gstin.mid(2, 5))},
                {"address", std::string("1 Market Road, ") + city},
                {"state", state},
                {"stateCode", toStd(code)},
                {"city", city}};
}

void registerCustomerRoutes(ServerContext& ctx)
{
    CollectionOptions customers;
    customers.collection = kCustomers;
    customers.searchFields = {QStringLiteral("name"), QStringLiteral("phoneNumber")};
    customers.sortField = QStringLiteral("name");
    customers.createStatus = 201;
    customers.allowList = false; // below, with the totals
    customers.allowGet = false;
    customers.present = [&ctx](const Request& request, const json& doc) {
        return withTotals(ctx, request.tenantId(), doc);
    };
    customers.members = kCustomerMembers;
    customers.validate = [](Request& request, json& doc, const json* existing) -> std::optional<Response> {
        if (textField(doc, "name").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("Name is required"));
        if (existing) {
            const auto body = request.jsonObject();
            for (const char* key : kEditable)
                if (!body || !body->contains(key))
                    doc.erase(key);
        }
        for (const char* key : kServerOwned) {
            if (existing && existing->contains(key))
                doc[key] = (*existing)[key];
            else
                doc.erase(key);
        }
        if (!doc.contains("outstandingAmount"))
            doc["outstandingAmount"] = 0.0;
        if (!doc.contains("isWholesale") || !doc["isWholesale"].is_boolean())
            doc["isWholesale"] = false;
        return std::nullopt;
    };
    // A customer whose sales or opening balance are in the books stays: deleted, its dues would leave the
    // customer list and its ledger while the receivables still hold them.
    customers.refuseDelete = [&ctx](const Request& request, const json& doc) -> std::optional<Response> {
        const PartyAccount account = customerAccount(ctx, request.tenantId(), textField(doc, "id"));
        QStringList held;
        if (account.documents > 0)
            held << (account.documents == 1 ? QStringLiteral("1 invoice") : QStringLiteral("%1 invoices").arg(account.documents));
        if (account.opening != 0)
            held << QStringLiteral("an opening balance");
        if (held.isEmpty())
            return std::nullopt;
        return Response::error(409, QStringLiteral("%1 has %2 in the books and cannot be deleted")
                                        .arg(textField(doc, "name").trimmed(), held.join(QStringLiteral(" and "))));
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/customer"), customers);

    ctx.router.get(QStringLiteral("/api/customer"), Access::Tenant, [&ctx](Request& request) {
        const auto positive = [&request](const char* key, int fallback) {
            bool ok = false;
            const int value = request.queryValue(QString::fromLatin1(key)).toInt(&ok);
            return ok && value > 0 ? value : fallback;
        };
        ListQuery query;
        query.search = request.queryValue(QStringLiteral("search")).trimmed();
        query.searchFields = {QStringLiteral("name"), QStringLiteral("phoneNumber")};
        query.sortField = QStringLiteral("name");
        const int page = positive("page", 1);
        const int pageSize = std::min(positive("pageSize", 20), 500);
        query.offset = qint64(page - 1) * pageSize;
        query.limit = pageSize;
        ListResult found = ctx.store.list(request.tenantId(), kCustomers, query);
        json items = json::array();
        for (json& doc : found.items)
            items.push_back(withTotals(ctx, request.tenantId(), std::move(doc)));
        return Response::ofJson(json{{"items", std::move(items)},
                                     {"total", found.total},
                                     {"totalCount", found.total},
                                     {"page", page},
                                     {"pageSize", pageSize},
                                     {"totalPages", (found.total + pageSize - 1) / pageSize}});
    });
    ctx.router.get(QStringLiteral("/api/customer/{id}"), Access::Tenant, [&ctx](Request& request) {
        const auto doc = ctx.store.get(request.tenantId(), kCustomers, request.param(QStringLiteral("id")));
        return doc ? Response::ofJson(withTotals(ctx, request.tenantId(), *doc))
                   : Response::error(404, QStringLiteral("Customer not found"));
    });
    ctx.router.get(QStringLiteral("/api/customer/{id}/history"), Access::Tenant, [&ctx](Request& request) {
        const auto doc = ctx.store.get(request.tenantId(), kCustomers, request.param(QStringLiteral("id")));
        return doc ? Response::ofJson(historyOf(ctx, request.tenantId(), *doc))
                   : Response::error(404, QStringLiteral("Customer not found"));
    });
    ctx.router.get(QStringLiteral("/api/v1/gst/verify/{gstin}"), Access::Tenant, [](Request& request) {
        static const QRegularExpression pattern(
            QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"));
        const QString gstin = request.param(QStringLiteral("gstin"));
        return Response::ofJson(pattern.match(gstin).hasMatch() ? verifiedGstin(gstin) : json{{"isValid", false}});
    });
}

// The demo customers; what two of them owed before their sales here is an opening balance in the
// books, dated before the demo's first documents (the purchases of 40 days ago), as is their entry.
void seedCustomerDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kCustomers).total > 0) {
        // A data file of before the opening balances were posted keeps its dues brought forward.
        const auto openings = customerOpenings(ctx, tenant);
        for (json customer : ctx.store.list(tenant, kCustomers).items) {
            const double stored = num(customer, "outstandingAmount");
            if (stored <= 0 || openings.count(textField(customer, "id")))
                continue;
            QString since = textField(customer, "createdAt");
            if (since.isEmpty())
                since = serverNowUtc().toString(Qt::ISODateWithMs);
            postCustomerOpening(ctx, tenant, customer, bookPaise(stored), since);
            customer["outstandingAmount"] = 0.0;
            ctx.store.put(tenant, kCustomers, textField(customer, "id"), customer);
        }
        return;
    }
    const QString since = serverNowUtc().addDays(-60).toString(Qt::ISODateWithMs);
    const std::pair<json, double> demo[] = {
        {{{"name", "Asha Verma"}, {"phoneNumber", "9810000001"}, {"address", "12 MG Road"}, {"isWholesale", false},
          {"email", "asha@example.in"}},
         0.0},
        {{{"name", "Ravi Medicals"}, {"phoneNumber", "9810000002"}, {"businessName", "Ravi Medicals"},
          {"gstNumber", "07ABCDE1234F1Z5"}, {"drugLicenceNumber", "DL-20B-1234"}, {"creditLimit", 50000.0},
          {"creditDays", 30}, {"isWholesale", true}},
         42000.0},
        {{{"name", "Kiran Rao"}, {"phoneNumber", "9810000003"}, {"creditLimit", 500.0}, {"isWholesale", false}}, 450.0},
    };
    for (const auto& [fields, opening] : demo) {
        json customer = fields;
        customer["outstandingAmount"] = 0.0;
        customer["createdAt"] = toStd(since);
        const json stored = ctx.store.insert(tenant, kCustomers, std::move(customer));
        if (opening > 0)
            postCustomerOpening(ctx, tenant, stored, bookPaise(opening), since);
    }
}

}  // namespace

KELVORA_ROUTE_FAMILY(customer, registerCustomerRoutes, seedCustomerDemo)

}  // namespace kelvora::server
