// Customers: the list (GET /api/customer?search=&page=&pageSize=, over name and phone, with `total`,
// `page`, `pageSize` and `totalPages`), creation (POST, 201, a name required), GET/PUT/DELETE
// /api/customer/{id} and GET /api/customer/{id}/history. A customer's `totalPurchasesAmount` and
// `totalInvoices` are counted from its stored invoices whenever it is sent, never taken from a request.
// Also the GSTIN check of the party forms, GET /api/v1/gst/verify/{gstin}: a GSTIN of the usual pattern is
// registered, with a fixed stand-in party in the state its first two digits name; anything else is not.
// Demo customers include a credit customer near the limit and a wholesale buyer.

#include "core/collection_routes.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QRegularExpression>

#include <cmath>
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

double numberOf(const json& doc, const char* key)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::vector<json> invoicesOf(ServerContext& ctx, const QString& tenant, const QString& customerId)
{
    ListQuery query;
    query.equals.emplace_back(QStringLiteral("customerId"), customerId);
    query.sortField = QStringLiteral("createdAt");
    query.descending = true;
    return ctx.store.list(tenant, kInvoices, query).items;
}

// The stored outstandingAmount is what the customer owed before its sales here (brought forward); the
// amount sent adds what is still owed on each of its sales (credit sales less payments and returns), so
// that a credit check reads the dues as they are now.
json withTotals(ServerContext& ctx, const QString& tenant, json customer)
{
    const std::vector<json> invoices = invoicesOf(ctx, tenant, textField(customer, "id"));
    double total = 0, owed = numberOf(customer, "outstandingAmount");
    for (const json& invoice : invoices) {
        total += numberOf(invoice, "totalAmount") - numberOf(invoice, "returnedAmount");
        if (!invoice.value("isEstimate", false))
            owed += numberOf(invoice, "amountRemaining");
    }
    customer["totalPurchasesAmount"] = std::round(total * 100) / 100;
    customer["outstandingAmount"] = std::round(owed * 100) / 100;
    customer["totalInvoices"] = qint64(invoices.size());
    return customer;
}

json historyOf(ServerContext& ctx, const QString& tenant, const json& customer)
{
    const QString id = textField(customer, "id");
    json invoices = json::array();
    double spent = 0;
    for (const json& invoice : invoicesOf(ctx, tenant, id)) {
        const double amount = numberOf(invoice, "totalAmount");
        spent += amount;
        const auto items = invoice.find("items");
        invoices.push_back({{"invoiceId", invoice.value("id", std::string())},
                            {"invoiceNumber", invoice.value("invoiceNumber", std::string())},
                            {"totalAmount", amount},
                            {"paymentMode", invoice.value("paymentMode", std::string())},
                            {"itemCount", items != invoice.end() && items->is_array() ? items->size() : 0},
                            {"createdAt", invoice.value("createdAt", std::string())}});
    }
    ListQuery query;
    query.equals.emplace_back(QStringLiteral("customerId"), id);
    query.sortField = QStringLiteral("createdAt");
    query.descending = true;
    json prescriptions = json::array();
    for (const json& p : ctx.store.list(tenant, kPrescriptions, query).items) {
        const auto linked = p.find("invoiceIds");
        json row{{"prescriptionId", p.value("id", std::string())},
                 {"imageUrl", "/api/prescription/" + p.value("id", std::string()) + "/file"},
                 {"isDispensed", linked != p.end() && linked->is_array() && !linked->empty()},
                 {"uploadedAt", p.value("createdAt", std::string())}};
        if (p.contains("doctorName"))
            row["doctorName"] = p["doctorName"];
        prescriptions.push_back(std::move(row));
    }
    return json{{"customerId", toStd(id)},
                {"name", customer.value("name", std::string())},
                {"phoneNumber", customer.value("phoneNumber", std::string())},
                {"totalInvoices", invoices.size()},
                {"totalSpent", std::round(spent * 100) / 100},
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

void seedCustomerDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kCustomers).total > 0)
        return;
    const json demo[] = {
        {{"name", "Asha Verma"}, {"phoneNumber", "9810000001"}, {"address", "12 MG Road"}, {"outstandingAmount", 0.0},
         {"isWholesale", false}, {"email", "asha@example.in"}},
        {{"name", "Ravi Medicals"}, {"phoneNumber", "9810000002"}, {"businessName", "Ravi Medicals"},
         {"gstNumber", "07ABCDE1234F1Z5"}, {"drugLicenceNumber", "DL-20B-1234"}, {"creditLimit", 50000.0},
         {"creditDays", 30}, {"outstandingAmount", 42000.0}, {"isWholesale", true}},
        {{"name", "Kiran Rao"}, {"phoneNumber", "9810000003"}, {"creditLimit", 500.0}, {"outstandingAmount", 450.0},
         {"isWholesale", false}},
    };
    for (const json& customer : demo)
        ctx.store.insert(tenant, kCustomers, customer);
}

}  // namespace

KELVORA_ROUTE_FAMILY(customer, registerCustomerRoutes, seedCustomerDemo)

}  // namespace kelvora::server
