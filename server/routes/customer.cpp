// Customers: the counter's search (GET /api/customer?search=&page=&pageSize=, over name and phone) and
// quick creation (POST /api/customer, name and phone required), with GET /api/customer/{id}. Demo
// customers include a credit customer near the limit and a wholesale buyer.

#include "core/collection_routes.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

namespace kelvora::server {
namespace {

const QString kCustomers = QStringLiteral("customers");

void registerCustomerRoutes(ServerContext& ctx)
{
    CollectionOptions customers;
    customers.collection = kCustomers;
    customers.searchFields = {QStringLiteral("name"), QStringLiteral("phoneNumber")};
    customers.sortField = QStringLiteral("name");
    customers.createStatus = 201;
    customers.allowUpdate = false;
    customers.allowDelete = false;
    customers.validate = [](Request&, json& doc, const json*) -> std::optional<Response> {
        if (textField(doc, "name").trimmed().isEmpty() || textField(doc, "phoneNumber").trimmed().isEmpty())
            return Response::error(400, QStringLiteral("Name and phone number are required"));
        if (!doc.contains("outstandingAmount") || !doc["outstandingAmount"].is_number())
            doc["outstandingAmount"] = 0.0;
        if (!doc.contains("isWholesale") || !doc["isWholesale"].is_boolean())
            doc["isWholesale"] = false;
        return std::nullopt;
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/customer"), customers);
}

void seedCustomerDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kCustomers).total > 0)
        return;
    const json demo[] = {
        {{"name", "Asha Verma"}, {"phoneNumber", "9810000001"}, {"address", "12 MG Road"}, {"outstandingAmount", 0.0},
         {"isWholesale", false}},
        {{"name", "Ravi Medicals"}, {"phoneNumber", "9810000002"}, {"businessName", "Ravi Medicals"},
         {"gstNumber", "07ABCDE1234F1Z5"}, {"drugLicenceNumber", "DL-20B-1234"}, {"creditLimit", 50000.0},
         {"outstandingAmount", 42000.0}, {"isWholesale", true}},
        {{"name", "Kiran Rao"}, {"phoneNumber", "9810000003"}, {"creditLimit", 500.0}, {"outstandingAmount", 450.0},
         {"isWholesale", false}},
    };
    for (const json& customer : demo)
        ctx.store.insert(tenant, kCustomers, customer);
}

}  // namespace

KELVORA_ROUTE_FAMILY(customer, registerCustomerRoutes, seedCustomerDemo)

}  // namespace kelvora::server
