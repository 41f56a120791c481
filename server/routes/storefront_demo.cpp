// The demo pharmacy's shop front for the store a person runs: a catalogue of some of its medicines and a
// few orders customers placed from it, so that the catalogue and order screens open with data of their
// own. A server run by the tests starts without them. Seeded after the medicines (families are seeded in
// the order of their names); the routes are the catalogue family's (routes/catalog.cpp).

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/server_context.h"

#include <QDateTime>

#include <cmath>

namespace kelvora::server {

namespace {

const QString kTenant = QStringLiteral("greenlife");

void registerNothing(ServerContext&) {}

void seedStorefrontDemo(ServerContext& ctx)
{
    if (ctx.controls || ctx.store.list(kTenant, QStringLiteral("catalogs")).total > 0)
        return;
    ListQuery first;
    first.limit = 12;
    const std::vector<json> medicines = ctx.store.list(kTenant, QStringLiteral("medicines"), first).items;
    if (medicines.size() < 3)
        return;
    const QDateTime now = serverNowUtc();
    const auto at = [&](int daysAgo) { return toStd(now.addDays(-daysAgo).toString(Qt::ISODateWithMs)); };
    ctx.store.transaction([&] {
        const json catalog = ctx.store.insert(kTenant, QStringLiteral("catalogs"),
                                              json{{"name", "Everyday Essentials"},
                                                   {"description", "Fever, pain and cough care"},
                                                   {"isActive", true},
                                                   {"createdAt", at(10)}});
        for (const json& medicine : medicines)
            ctx.store.insert(kTenant, QStringLiteral("catalogItems"),
                             json{{"catalogId", catalog.at("id")}, {"medicineId", medicine.at("id")}, {"createdAt", at(10)}});
        struct Order {
            const char* name;
            const char* phone;
            int status; // 0 Pending, 1 Confirmed, 2 Delivered, 3 Cancelled
            int daysAgo;
        };
        const Order orders[] = {{"Neha Sharma", "9820000011", 0, 0}, {"Arjun Mehta", "9820000012", 1, 1},
                                {"Lata Joshi", "9820000013", 2, 3}};
        size_t next = 0;
        for (const Order& order : orders) {
            json items = json::array();
            double total = 0;
            for (int k = 0; k < 2; ++k) {
                const json& medicine = medicines[next++ % medicines.size()];
                const double price = medicine.value("sellingPrice", 0.0);
                const qint64 quantity = k + 1;
                const double line = std::round(price * double(quantity) * 100.0) / 100.0;
                total += line;
                items.push_back(json{{"medicineId", medicine.at("id")}, {"medicineName", medicine.value("name", json(""))},
                                     {"quantity", quantity}, {"unitPrice", price}, {"totalPrice", line}});
            }
            ctx.store.insert(kTenant, QStringLiteral("customerOrders"),
                             json{{"customerName", order.name}, {"customerPhone", order.phone}, {"notes", nullptr},
                                  {"status", order.status}, {"totalAmount", std::round(total * 100.0) / 100.0},
                                  {"createdAt", at(order.daysAgo)}, {"items", std::move(items)}});
        }
    });
}

}  // namespace

KELVORA_ROUTE_FAMILY(storefront_demo, registerNothing, seedStorefrontDemo)

}  // namespace kelvora::server
