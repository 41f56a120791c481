// The purchase form's pick lists: suppliers (GET/POST /api/supplier, GET/PUT/DELETE /api/supplier/{id}),
// manufacturers (/api/manufacturer) and categories (/api/category), with `page`, `pageSize` and `search`.
// Suppliers answer a page object {"items", ...}; manufacturers and categories a bare list, as the
// tenant's service does. A supplier needs a name, and no two suppliers of a tenant share one, whatever
// the letter case or surrounding blanks (409). Lists are in order of name.

#include "core/collection_routes.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <tuple>

namespace kelvora::server {

namespace {

const QString kSuppliers = QStringLiteral("suppliers");
const QString kManufacturers = QStringLiteral("manufacturers");
const QString kCategories = QStringLiteral("categories");

QString nameKey(const json& doc)
{
    return textField(doc, "name").trimmed().toCaseFolded();
}

// A name is required; `unique`: no other document of the collection has the same one.
decltype(CollectionOptions::validate) namedRecords(ServerContext& ctx, QString collection, QString what, bool unique)
{
    return [&ctx, collection, what, unique](Request& request, json& doc, const json* existing) -> std::optional<Response> {
        if (nameKey(doc).isEmpty())
            return Response::error(400, QStringLiteral("%1 name is required").arg(what));
        if (!unique)
            return std::nullopt;
        const QString key = nameKey(doc);
        const QString self = existing ? textField(*existing, "id") : QString();
        for (const json& other : ctx.store.list(request.tenantId(), collection).items) {
            if (nameKey(other) == key && textField(other, "id") != self)
                return Response::error(409, QStringLiteral("%1 with this name already exists").arg(what));
        }
        return std::nullopt;
    };
}

void registerMasterDataRoutes(ServerContext& ctx)
{
    CollectionOptions suppliers;
    suppliers.collection = kSuppliers;
    suppliers.searchFields = {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("gstNumber")};
    suppliers.sortField = QStringLiteral("name");
    suppliers.createStatus = 201;
    suppliers.validate = namedRecords(ctx, kSuppliers, QStringLiteral("Supplier"), true);
    addCollectionRoutes(ctx, QStringLiteral("/api/supplier"), suppliers);

    for (const auto& [collection, path, what] :
         {std::tuple{kManufacturers, QStringLiteral("/api/manufacturer"), QStringLiteral("Manufacturer")},
          std::tuple{kCategories, QStringLiteral("/api/category"), QStringLiteral("Category")}}) {
        CollectionOptions options;
        options.collection = collection;
        options.searchFields = {QStringLiteral("name")};
        options.sortField = QStringLiteral("name");
        options.listReply = plainListReply;
        options.createStatus = 201;
        options.validate = namedRecords(ctx, collection, what, true);
        addCollectionRoutes(ctx, path, options);
    }
}

void seedMasterDataDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.store.list(tenant, kSuppliers).total == 0) {
        const json demo[] = {
            {{"name", "MedSupply Distributors"}, {"phone", "9820000001"}, {"email", "orders@medsupply.test"},
             {"gstNumber", "27AABCM1234D1Z5"}, {"address", "14 Dock Road"}, {"city", "Mumbai"}, {"state", "Maharashtra"}},
            {{"name", "Apex Pharma Agencies"}, {"phone", "9820000002"}, {"gstNumber", "27AACCA5678E1Z2"},
             {"city", "Pune"}, {"state", "Maharashtra"}},
            {{"name", "Sunrise Healthcare"}, {"phone", "9820000003"}, {"city", "Nashik"}, {"state", "Maharashtra"}},
        };
        for (const json& supplier : demo)
            ctx.store.insert(tenant, kSuppliers, supplier);
    }
    if (ctx.store.list(tenant, kManufacturers).total == 0) {
        for (const char* name : {"Cipla", "Sun Pharma", "Lupin", "Mankind", "Alkem", "Zydus"})
            ctx.store.insert(tenant, kManufacturers, json{{"name", name}});
    }
    if (ctx.store.list(tenant, kCategories).total == 0) {
        for (const char* name : {"Tablets", "Syrups", "Injections", "Ointments", "Surgical"})
            ctx.store.insert(tenant, kCategories, json{{"name", name}});
    }
}

}  // namespace

KELVORA_ROUTE_FAMILY(master_data, registerMasterDataRoutes, seedMasterDataDemo)

}  // namespace kelvora::server
