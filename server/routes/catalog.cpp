// Catalogues of the tenant's medicines, the public catalogue and the orders placed from it:
//
//   GET    /api/v1/catalogs                         the catalogues (a bare array)
//   POST   /api/v1/catalogs                         {name, description}; 201 with the catalogue
//   DELETE /api/v1/catalogs/{id}                    the catalogue and its lines; 204
//   GET    /api/v1/catalogs/{id}/items              its lines, each read from the medicine as it is now
//   POST   /api/v1/catalogs/{id}/items              {medicineId, customPrice?}; a medicine already listed
//                                                   gets the new price
//   DELETE /api/v1/catalogs/{id}/items/{itemId}     204
//   POST   /api/v1/catalogs/{id}/items/bulk?filter= All | InStock | NotExpired | InStockNotExpired (400
//                                                   otherwise): every active medicine that passes
//   GET    /api/v1/public/catalog/{slug}            no token: the lines of every catalogue of the store
//                                                   whose subdomain is slug, each medicine once
//   POST   /api/v1/public/catalog/{slug}/order      no token: {customerName, customerPhone, notes, items:
//                                                   [{medicineId, quantity}]}; 201, status 0 (Pending).
//                                                   Anybody may call it, so everything is bounded: the
//                                                   body, each text, the lines, each quantity (400), and
//                                                   the orders of one address a minute (429)
//   GET    /api/v1/orders                           the orders, newest first, without their lines
//   GET    /api/v1/orders/{id}                      one order with `items`
//   PUT    /api/v1/orders/{id}/status               the bare number 0-3 as the body (400 otherwise)

#include "core/server_clock.h"
#include "auth/account_store.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/store_records.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <set>

namespace kelvora::server {

namespace {

// The four collections these routes join. A catalogue line holds only the ids of its catalogue and
// medicine and perhaps a price of its own; name, stock and selling price are looked up in the
// medicine on each read, so a changed medicine shows at once. An order is the opposite: it copies
// name and price when it is placed.
const QString kCatalogs = QStringLiteral("catalogs");
const QString kCatalogItems = QStringLiteral("catalogItems");
const QString kMedicines = QStringLiteral("medicines");
const QString kOrders = QStringLiteral("customerOrders");

// What one order placed without a token may hold (its body: kPublicOrderBodyLimit).
constexpr int kMaxNameLength = 100;
// This and the two text limits beside it are compared with QString sizes, so they count UTF-16
// units and not the bytes of the body.
constexpr int kMaxPhoneLength = 20;
constexpr int kMaxNotesLength = 500;
constexpr int kMaxOrderLines = 100;
// Held as qint64 because it is compared with JSON integers of up to 64 bits before they are
// narrowed or multiplied.
constexpr qint64 kMaxLineQuantity = 1000;

// The text stored as createdAt in new catalogues, lines and orders; the catalogue and order lists
// sort on that field, so they must all keep this one format.
QString nowText()
{
    return serverNowUtc().toString(Qt::ISODateWithMs);
}

// A member that is missing, null or a text gives the fallback instead of an exception from
// get<double>. A stored 0 is a number and is returned as 0.
double numberOf(const json& doc, const char* key, double fallback = 0)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_number() ? it->get<double>() : fallback;
}

// An empty text becomes null as well, so a client has one form of "not given" to test for: a
// description of "" and a missing one both read as null.
json textOrNull(const json& doc, const char* key)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() && !it->get<std::string>().empty() ? *it : json(nullptr);
}

// Passes on chosen members only, so a new member of the stored document stays out of the replies
// until it is added here. A catalogue without isActive counts as active.
json presentCatalog(const json& doc)
{
    return json{{"id", textOf(doc, "id")},
                {"name", textOf(doc, "name")},
                {"description", textOrNull(doc, "description")},
                {"isActive", flagOf(doc, "isActive", true)}};
}

// A line as the client reads it: the medicine's figures as they are now, the line's own price.
json presentLine(const json& line, const json& medicine)
{
    // The MRP stands in only when sellingPrice is not a number. A selling price of 0 with an MRP
    // of 50 stays 0.
    const double selling = numberOf(medicine, "sellingPrice", numberOf(medicine, "mrpPrice"));
    // The contains test must come first: on a const json, operator[] with a missing key is
    // undefined behaviour.
    const json custom = line.contains("customPrice") && line["customPrice"].is_number() ? line["customPrice"] : json(nullptr);
    // A custom price of 0 is a price, since only null falls back to the selling price: selling 80
    // with custom 0 displays 0, with custom null it displays 80. isActive can be fixed at true
    // because linesOf drops the lines of inactive medicines before they get here.
    return json{{"id", textOf(line, "id")},
                {"medicineId", textOf(line, "medicineId")},
                {"medicineName", textOf(medicine, "name")},
                {"genericName", textOrNull(medicine, "genericName")},
                {"manufacturerName", textOrNull(medicine, "manufacturer")},
                {"sellingPrice", selling},
                {"customPrice", custom},
                {"displayPrice", custom.is_null() ? json(selling) : custom},
                {"stockQuantity", numberOf(medicine, "stockQuantity")},
                {"isActive", true}};
}

// Joins the lines of one catalogue with their medicines, one lookup for each line. The tenant's
// own page, the public page and the pricing of orders all read through here, so what is left out
// here can be neither seen nor ordered.
std::vector<json> linesOf(ServerContext& ctx, const QString& tenant, const QString& catalogId)
{
    ListQuery query;
    query.equals.emplace_back(QStringLiteral("catalogId"), catalogId);
    std::vector<json> lines;
    for (const json& line : ctx.store.list(tenant, kCatalogItems, query).items) {
        // A line whose medicine is gone or inactive is passed over but not deleted, so it comes
        // back by itself when the medicine is made active again.
        auto medicine = ctx.store.get(tenant, kMedicines, textField(line, "medicineId"));
        if (medicine && flagOf(*medicine, "isActive", true))
            lines.push_back(presentLine(line, *medicine));
    }
    return lines;
}

// Expects a filter the caller has already checked, because a name it does not know falls through
// to the last return and lets every medicine pass, just as "All" does.
bool passes(const json& medicine, const QString& filter)
{
    const bool inStock = numberOf(medicine, "stockQuantity") > 0;
    // Ten characters are the date part, so "2030-05-31" and "2030-05-31T00:00:00" give the same
    // day.
    const QDate expiry = QDate::fromString(textField(medicine, "expiryDate").left(10), Qt::ISODate);
    // A missing or unreadable expiry counts as not expired, and a medicine still passes on its
    // expiry day itself: it fails from the day after.
    const bool notExpired = !expiry.isValid() || expiry >= serverToday();
    if (filter == QLatin1String("InStock"))
        return inStock;
    if (filter == QLatin1String("NotExpired"))
        return notExpired;
    if (filter == QLatin1String("InStockNotExpired"))
        return inStock && notExpired;
    return true;
}

// Adds or updates, so that a medicine has one line in a catalogue however often it is added. A
// line that is already there keeps its id and createdAt.
void addLine(ServerContext& ctx, const QString& tenant, const QString& catalogId, const QString& medicineId,
             const json& customPrice)
{
    ListQuery query;
    query.equals = {{QStringLiteral("catalogId"), catalogId}, {QStringLiteral("medicineId"), medicineId}};
    const auto found = ctx.store.list(tenant, kCatalogItems, query).items;
    json line = found.empty() ? json{{"catalogId", toStd(catalogId)}, {"medicineId", toStd(medicineId)},
                                     {"createdAt", toStd(nowText())}}
                              : found.front();
    // Null means "no price given", not "remove the price": adding a medicine listed at 45 again
    // with null leaves it at 45.
    if (!customPrice.is_null())
        line["customPrice"] = customPrice;
    if (found.empty()) {
        ctx.store.insert(tenant, kCatalogItems, std::move(line));
    } else {
        // The id is copied out first because the line is moved in the same call; reading it among
        // the arguments could find an emptied object.
        const QString id = textField(line, "id");
        ctx.store.put(tenant, kCatalogItems, id, std::move(line));
    }
}

// Looks only among the tenant's own catalogues, so the id of another tenant's catalogue gives the
// same 404 as one that does not exist.
std::optional<json> catalogOf(ServerContext& ctx, Request& request)
{
    return ctx.store.get(request.tenantId(), kCatalogs, request.param(QStringLiteral("id")));
}

// Takes the order by value so that the list route can move each one in and the lines are dropped
// without a copy.
json orderSummary(json order)
{
    order.erase("items");
    return order;
}

// The handlers keep ctx by reference and run long after this function returns, so the context has
// to outlive the router.
void registerCatalogRoutes(ServerContext& ctx)
{
    Router& router = ctx.router;
    router.get(QStringLiteral("/api/v1/catalogs"), Access::Tenant, [&ctx](Request& request) {
        ListQuery query;
        query.sortField = QStringLiteral("createdAt");
        json list = json::array();
        for (const json& doc : ctx.store.list(request.tenantId(), kCatalogs, query).items)
            list.push_back(presentCatalog(doc));
        return Response::ofJson(list);
    });
    router.post(QStringLiteral("/api/v1/catalogs"), Access::Tenant, BodyRule::record(kCatalogMembers), [&ctx](Request& request) {
        const auto body = request.jsonObject();
        const QString name = body ? textField(*body, "name").trimmed() : QString();
        if (name.isEmpty())
            return Response::error(400, QStringLiteral("Catalog name is required"));
        // The body is known to be there: without one the name would have been empty and refused
        // above.
        json doc{{"name", toStd(name)},
                 {"description", body->contains("description") ? (*body)["description"] : json(nullptr)},
                 {"isActive", true},
                 {"createdAt", toStd(nowText())}};
        return Response::ofJson(presentCatalog(ctx.store.insert(request.tenantId(), kCatalogs, std::move(doc))), 201);
    });
    router.del(QStringLiteral("/api/v1/catalogs/{id}"), Access::Tenant, [&ctx](Request& request) {
        const QString id = request.param(QStringLiteral("id"));
        // The lines are removed only after the catalogue was found and removed, so an unknown id
        // answers 404 and touches no lines.
        if (!ctx.store.remove(request.tenantId(), kCatalogs, id))
            return Response::error(404, QStringLiteral("Catalog not found"));
        ctx.store.removeWhere(request.tenantId(), kCatalogItems, QStringLiteral("catalogId"), id);
        return Response::empty(204);
    });
    router.get(QStringLiteral("/api/v1/catalogs/{id}/items"), Access::Tenant, [&ctx](Request& request) {
        if (!catalogOf(ctx, request))
            return Response::error(404, QStringLiteral("Catalog not found"));
        json list = json::array();
        for (json& line : linesOf(ctx, request.tenantId(), request.param(QStringLiteral("id"))))
            list.push_back(std::move(line));
        return Response::ofJson(list);
    });
    router.post(QStringLiteral("/api/v1/catalogs/{id}/items"), Access::Tenant, BodyRule::record(kCatalogItemMembers), [&ctx](Request& request) {
        if (!catalogOf(ctx, request))
            return Response::error(404, QStringLiteral("Catalog not found"));
        const auto body = request.jsonObject();
        const QString medicineId = body ? textField(*body, "medicineId") : QString();
        // The medicine is looked up in the tenant's own records before a line may refer to it. An
        // empty id is refused first, which also covers a missing body and makes the dereference
        // below valid.
        if (medicineId.isEmpty() || !ctx.store.get(request.tenantId(), kMedicines, medicineId))
            return Response::error(400, QStringLiteral("Medicine not found"));
        json price = body->contains("customPrice") ? (*body)["customPrice"] : json(nullptr);
        // The type is tested before the value because get<double> throws on a text. Null passes
        // and leaves the price to addLine; 0 is accepted, -1 is not.
        if (!price.is_null() && (!price.is_number() || price.get<double>() < 0))
            return Response::error(400, QStringLiteral("customPrice must be a number of 0 or more"));
        addLine(ctx, request.tenantId(), request.param(QStringLiteral("id")), medicineId, price);
        return Response::message(QStringLiteral("Item added"), 201);
    });
    router.del(QStringLiteral("/api/v1/catalogs/{id}/items/{itemId}"), Access::Tenant, [&ctx](Request& request) {
        auto line = ctx.store.get(request.tenantId(), kCatalogItems, request.param(QStringLiteral("itemId")));
        // The line must belong to the catalogue in the path. The id of a line in another catalogue
        // is answered as not found, not deleted.
        if (!line || textField(*line, "catalogId") != request.param(QStringLiteral("id")))
            return Response::error(404, QStringLiteral("Item not found"));
        ctx.store.remove(request.tenantId(), kCatalogItems, request.param(QStringLiteral("itemId")));
        return Response::empty(204);
    });
    router.post(QStringLiteral("/api/v1/catalogs/{id}/items/bulk"), Access::Tenant, BodyRule::none(), [&ctx](Request& request) {
        if (!catalogOf(ctx, request))
            return Response::error(404, QStringLiteral("Catalog not found"));
        const QString filter = request.queryValue(QStringLiteral("filter"));
        // Checked here because passes() would treat an unknown name as "All". A request without
        // the filter reads as an empty text, which is not in the set either.
        static const std::set<QString> known{QStringLiteral("All"), QStringLiteral("InStock"),
                                             QStringLiteral("NotExpired"), QStringLiteral("InStockNotExpired")};
        if (!known.count(filter))
            return Response::error(400, QStringLiteral("Unknown filter"));
        int added = 0;
        for (const json& medicine : ctx.store.list(request.tenantId(), kMedicines).items) {
            if (!flagOf(medicine, "isActive", true) || !passes(medicine, filter))
                continue;
            // The nullptr becomes a JSON null, so a bulk run never overwrites a custom price: a
            // medicine listed at 45 is still at 45 afterwards.
            addLine(ctx, request.tenantId(), request.param(QStringLiteral("id")), textField(medicine, "id"), nullptr);
            // Counts the medicines that passed, including those that were already listed. With 10
            // passing and 4 of them listed before, the answer is 10.
            ++added;
        }
        return Response::ofJson(json{{"added", added}});
    });

    router.get(QStringLiteral("/api/v1/public/catalog/{slug}"), Access::Public, [&ctx](Request& request) {
        // There is no token here, so the tenant comes from the path. Lower-casing lets "GreenLife"
        // and "greenlife" reach the same store.
        const QString tenant = request.param(QStringLiteral("slug")).toLower();
        if (!ctx.accounts.tenant(tenant))
            return Response::error(404, QStringLiteral("Store not found"));
        json list = json::array();
        // A medicine in several catalogues is shown once, with the line met first in the createdAt
        // order of the catalogues; the others are dropped together with their custom prices.
        std::set<std::string> seen;
        ListQuery query;
        query.sortField = QStringLiteral("createdAt");
        for (const json& catalog : ctx.store.list(tenant, kCatalogs, query).items)
            for (json& line : linesOf(ctx, tenant, textField(catalog, "id")))
                if (seen.insert(textOf(line, "medicineId")).second)
                    list.push_back(std::move(line));
        return Response::ofJson(list);
    });
    router.post(QStringLiteral("/api/v1/public/catalog/{slug}/order"), Access::Public, BodyRule::record(kCustomerOrderMembers), [&ctx](Request& request) {
        const QString tenant = request.param(QStringLiteral("slug")).toLower();
        if (!ctx.accounts.tenant(tenant))
            return Response::error(404, QStringLiteral("Store not found"));
        const auto body = request.jsonObject();
        if (!body)
            return Response::error(400, QStringLiteral("Invalid request body"));
        // Trimmed before the checks, so a name of spaces counts as missing and outer spaces do not
        // use up the length. The trimmed text is what gets stored.
        const QString name = textField(*body, "customerName").trimmed();
        const QString phone = textField(*body, "customerPhone").trimmed();
        if (name.isEmpty() || phone.isEmpty())
            return Response::error(400, QStringLiteral("Name and phone are required"));
        if (name.size() > kMaxNameLength)
            return Response::error(400, QStringLiteral("The name may have at most %1 characters").arg(kMaxNameLength));
        if (phone.size() > kMaxPhoneLength)
            return Response::error(400, QStringLiteral("The phone number may have at most %1 characters").arg(kMaxPhoneLength));
        const auto notes = body->find("notes");
        if (notes != body->end() && !notes->is_null() && !notes->is_string())
            return Response::error(400, QStringLiteral("The notes must be a text"));
        // Decoded before it is measured, so "é" counts as one although it takes two bytes in
        // UTF-8.
        if (notes != body->end() && notes->is_string()
            && QString::fromStdString(notes->get<std::string>()).size() > kMaxNotesLength)
            return Response::error(400, QStringLiteral("The notes may have at most %1 characters").arg(kMaxNotesLength));
        const auto items = body->find("items");
        if (items == body->end() || !items->is_array() || items->empty())
            return Response::error(400, QStringLiteral("The order has no items"));
        if (items->size() > size_t(kMaxOrderLines))
            return Response::error(400, QStringLiteral("An order may have at most %1 items").arg(kMaxOrderLines));
        // Only quantities that are too large are refused in this pass, before the address is
        // charged for an order. Items that are malformed, lack a quantity or ask for less than 1
        // pass through and are refused in the pricing loop.
        for (const json& item : *items) {
            const auto quantity = item.is_object() ? item.find("quantity") : item.end();
            // An unsigned value is compared as unsigned: one above the qint64 range would turn
            // negative if read as qint64 and slip under the limit. After this pass the later
            // get<qint64>() cannot overflow.
            if (quantity != item.end() && quantity->is_number_integer()
                && (quantity->is_number_unsigned() ? quantity->get<quint64>() > quint64(kMaxLineQuantity)
                                                   : quantity->get<qint64>() > kMaxLineQuantity))
                return Response::error(400, QStringLiteral("At most %1 of a medicine can be ordered").arg(kMaxLineQuantity));
        }
        // Counted once the order reads as one: a peer cannot fill the tenant's inbox.
        if (!ctx.throttles.publicOrders.take(request.peer)) {
            const qint64 wait = ctx.throttles.publicOrders.waitMs(request.peer);
            Response refused = Response::error(429, QStringLiteral("Too many orders from this address. Please try again in a minute."));
            // Rounded up to whole seconds so that the client does not return too early: 1500 ms
            // gives 2499 / 1000 = 2, and an exact 1000 ms stays 1.
            refused.headers = {{"Retry-After", QByteArray::number((wait + 999) / 1000)}};
            return refused;
        }
        // Priced from the catalogue as it is now.
        std::map<std::string, json> offered;
        // Gathers what the store offers at this moment, by medicine id. emplace keeps the first
        // line met for a medicine and ignores later ones.
        for (const json& catalog : ctx.store.list(tenant, kCatalogs).items)
            for (json& line : linesOf(ctx, tenant, textField(catalog, "id")))
                offered.emplace(textOf(line, "medicineId"), std::move(line));
        json lines = json::array();
        double total = 0;
        for (const json& item : *items) {
            const std::string id = item.is_object() ? textOf(item, "medicineId") : std::string();
            const auto quantity = item.is_object() ? item.find("quantity") : item.end();
            // One bad item refuses the whole order, and nothing has been stored by then. A
            // quantity of 2.5 fails as not whole, 0 as below 1, and a medicine that has since
            // become inactive as not offered.
            if (!offered.count(id) || quantity == item.end() || !quantity->is_number_integer() || quantity->get<qint64>() < 1)
                return Response::error(400, QStringLiteral("An item is not in the catalogue or has no quantity"));
            const json& line = offered[id];
            // The price comes from the catalogue line alone; a price sent with the order is not
            // read.
            const double unit = numberOf(line, "displayPrice", numberOf(line, "sellingPrice"));
            const qint64 count = quantity->get<qint64>();
            // Each line is rounded to two decimals before it is added, so the total agrees with
            // the lines as shown: 3.333 x 2 = 6.666 becomes 6.67.
            const double lineTotal = std::round(unit * double(count) * 100.0) / 100.0;
            total += lineTotal;
            lines.push_back({{"medicineId", id}, {"medicineName", line["medicineName"]}, {"quantity", count},
                             {"unitPrice", unit}, {"totalPrice", lineTotal}});
        }
        // Name, price and totals are stored as copies, so later changes to the medicine leave the
        // order as it was. The total is rounded again because adding doubles drifts: 0.1 + 0.2
        // gives 0.30000000000000004, stored as 0.3.
        json order{{"customerName", toStd(name)},
                   {"customerPhone", toStd(phone)},
                   {"notes", notes != body->end() && notes->is_string() ? *notes : json(nullptr)},
                   {"status", 0},
                   {"totalAmount", std::round(total * 100.0) / 100.0},
                   {"createdAt", toStd(nowText())},
                   {"items", std::move(lines)}};
        json stored = ctx.store.insert(tenant, kOrders, std::move(order));
        // The caller has no token, so the answer holds just the new id and the status, not the
        // stored order.
        return Response::ofJson(json{{"id", stored["id"]}, {"status", 0}}, 201);
    }, kPublicOrderBodyLimit);

    router.get(QStringLiteral("/api/v1/orders"), Access::Tenant, [&ctx](Request& request) {
        ListQuery query;
        query.sortField = QStringLiteral("createdAt");
        query.descending = true;
        json list = json::array();
        for (json& order : ctx.store.list(request.tenantId(), kOrders, query).items)
            list.push_back(orderSummary(std::move(order)));
        return Response::ofJson(list);
    });
    router.get(QStringLiteral("/api/v1/orders/{id}"), Access::Tenant, [&ctx](Request& request) {
        auto order = ctx.store.get(request.tenantId(), kOrders, request.param(QStringLiteral("id")));
        if (!order)
            return Response::error(404, QStringLiteral("Order not found"));
        return Response::ofJson(*order);
    });
    // The bounds given to the body rule are far wider than 0-3 on purpose, so that a 7 gets as far
    // as the handler and its own message.
    router.put(QStringLiteral("/api/v1/orders/{id}/status"), Access::Tenant, BodyRule::value(whole("status", -kNumberBound, kNumberBound)), [&ctx](Request& request) {
        // The door hands on a whole number; the route words the refusal of one out of its range itself.
        const json& body = request.jsonBody();
        // Anything that is not a whole number becomes -1 and is refused by the same range check.
        const qint64 status = body.is_number_integer() ? body.get<qint64>() : -1;
        if (status < 0 || status > 3)
            return Response::error(400, QStringLiteral("The status must be a number from 0 to 3"));
        auto order = ctx.store.get(request.tenantId(), kOrders, request.param(QStringLiteral("id")));
        if (!order)
            return Response::error(404, QStringLiteral("Order not found"));
        (*order)["status"] = status;
        // The order is read, changed in one member and written back whole, so its lines and total
        // stay as they were. Any of the four statuses may follow any other.
        ctx.store.put(request.tenantId(), kOrders, request.param(QStringLiteral("id")), *order);
        return Response::message(QStringLiteral("Order status updated"));
    });
}

} // namespace

// The nullptr stands where a family may name a function that seeds demo data; this one has none.
KELVORA_ROUTE_FAMILY(catalog, registerCatalogRoutes, nullptr)

} // namespace kelvora::server
