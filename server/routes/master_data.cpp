// The purchase form's pick lists: suppliers (GET/POST /api/supplier, GET/PUT/PATCH/DELETE /api/supplier/{id}),
// manufacturers (/api/manufacturer) and categories (/api/category), with `page`, `pageSize` and `search`;
// the master data screen's manufacturers and categories (/api/Manufacturer, /api/Category: pages of 25).
// Suppliers answer a page object {"items", ...}; manufacturers and categories a bare list, as the
// tenant's service does. The supplier page also carries `total`, and every supplier sent carries the
// figures counted from the tenant's purchases and medicines: `totalPurchased`, `totalPaid`,
// `outstandingAmount` (what remains of each purchase bill; a delivery challan is no bill) and `medicineCount` (medicines naming the supplier
// by id or by name); they are never taken from a request. A supplier needs a name, and no two suppliers of a tenant share one, whatever
// the letter case or surrounding blanks (409). Lists are in order of name. A create or an edit of any of
// them keeps only the record's members (server/records/master_records.h), each within its bound (400 naming it).

#include "core/collection_routes.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "routes/accounting_postings.h"
#include "routes/party_accounts.h"
#include "records/master_records.h"

#include <algorithm>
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

json withSupplierFigures(ServerContext& ctx, const QString& tenant, json supplier)
{
    const QString id = textField(supplier, "id");
    // By the rule of every supplier figure (routes/party_accounts.h): a delivery challan is goods
    // received, not a bill (it is owed once its bill is reconciled, as the purchase that makes); goods
    // sent back by debit notes are neither bought nor owed, and what they sent back of a bill paid in full
    // came back as money, so it is no longer paid either.
    const PartyAccount account = supplierAccount(ctx, tenant, id);
    ListQuery byId;
    byId.equals.emplace_back(QStringLiteral("supplierId"), id);
    byId.limit = 0;
    qint64 medicines = ctx.store.list(tenant, QStringLiteral("medicines"), byId).total;
    const QString name = textField(supplier, "name");
    if (!name.isEmpty()) {
        ListQuery byName;
        byName.equals.emplace_back(QStringLiteral("supplierName"), name);
        for (const json& medicine : ctx.store.list(tenant, QStringLiteral("medicines"), byName).items)
            medicines += textField(medicine, "supplierId") != id ? 1 : 0;
    }
    supplier["totalPurchased"] = bookRupees(account.spent());
    supplier["totalPaid"] = bookRupees(account.paid);
    supplier["outstandingAmount"] = bookRupees(account.due());
    supplier["medicineCount"] = medicines;
    return supplier;
}

void registerMasterDataRoutes(ServerContext& ctx)
{
    CollectionOptions suppliers;
    suppliers.collection = kSuppliers;
    suppliers.searchFields = {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("gstNumber")};
    suppliers.sortField = QStringLiteral("name");
    suppliers.createStatus = 201;
    suppliers.allowPatch = true;
    suppliers.present = [&ctx](const Request& request, const json& doc) {
        return withSupplierFigures(ctx, request.tenantId(), doc);
    };
    suppliers.listReply = [](const ListPage& page) {
        json reply = pagedListReply(page);
        reply["total"] = page.totalCount;
        return reply;
    };
    suppliers.members = kSupplierMembers;
    suppliers.validate = namedRecords(ctx, kSuppliers, QStringLiteral("Supplier"), true);
    // A supplier whose bills or delivery challans are stored stays: deleted, what it is owed would leave
    // the supplier list and its ledger while the payables still hold it, and a challan reconciled later
    // would owe a supplier that is gone.
    suppliers.refuseDelete = [&ctx](const Request& request, const json& doc) -> std::optional<Response> {
        const QString tenant = request.tenantId(), id = textField(doc, "id");
        ListQuery naming;
        naming.equals.emplace_back(QStringLiteral("supplierId"), id);
        naming.limit = 0;
        const qint64 purchases = ctx.store.list(tenant, QStringLiteral("purchases"), naming).total;
        const qint64 challans = ctx.store.list(tenant, QStringLiteral("challans"), naming).total;
        QStringList held;
        if (purchases > 0)
            held << (purchases == 1 ? QStringLiteral("1 purchase") : QStringLiteral("%1 purchases").arg(purchases));
        if (challans > 0)
            held << (challans == 1 ? QStringLiteral("1 delivery challan") : QStringLiteral("%1 delivery challans").arg(challans));
        if (held.isEmpty())
            return std::nullopt;
        return Response::error(409, QStringLiteral("%1 has %2 and cannot be deleted")
                                        .arg(textField(doc, "name").trimmed(), held.join(QStringLiteral(" and "))));
    };
    addCollectionRoutes(ctx, QStringLiteral("/api/supplier"), suppliers);

    // The pickers' bare lists (lower case), and the master data screen's pages (capitalised) over the
    // same collections: a page object with `total`, PATCH, and each entry's medicine count.
    for (const auto& [collection, path, what, field, members] :
         {std::tuple{kManufacturers, QStringLiteral("manufacturer"), QStringLiteral("Manufacturer"),
                     QStringLiteral("manufacturerId"), RecordShape(kManufacturerMembers)},
          std::tuple{kCategories, QStringLiteral("category"), QStringLiteral("Category"), QStringLiteral("categoryId"),
                     RecordShape(kCategoryMembers)}}) {
        CollectionOptions options;
        options.collection = collection;
        options.members = members;
        options.searchFields = {QStringLiteral("name")};
        options.sortField = QStringLiteral("name");
        options.listReply = plainListReply;
        options.createStatus = 201;
        options.validate = namedRecords(ctx, collection, what, true);
        addCollectionRoutes(ctx, QStringLiteral("/api/") + path, options);

        options.listReply = [](const ListPage& page) {
            json reply = pagedListReply(page);
            reply["total"] = page.totalCount;
            return reply;
        };
        options.defaultPageSize = 25;
        options.allowPatch = true;
        options.present = [&ctx, field](const Request& request, const json& doc) {
            ListQuery carrying;
            carrying.equals.emplace_back(field, textField(doc, "id"));
            carrying.limit = 0;
            json shown = doc;
            if (!shown.contains("isActive"))
                shown["isActive"] = true;
            shown["medicineCount"] = ctx.store.list(request.tenantId(), QStringLiteral("medicines"), carrying).total;
            return shown;
        };
        addCollectionRoutes(ctx, QStringLiteral("/api/") + what, options);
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
