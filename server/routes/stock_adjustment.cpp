// Stock adjustments: GET /api/stockadjustment?page=&pageSize= lists the tenant's adjustments newest first
// as {"items", "total"}; POST records one, {"medicineId", "type" (0 Purchase, 1 Return, 2 Damage,
// 3 ManualCorrection, 4 Sale), "quantity" (> 0), "reason", "referenceNumber"}, moving the medicine's
// stock up for Purchase and Return and down otherwise (below 0 when it holds less). The stored row keeps
// the medicine's name, the stock before and after, who adjusted it and when; the reply is that row with 201.

#include "core/server_clock.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/purchase_records.h"
#include "routes/returns_shared.h"

#include <QDateTime>

#include <cmath>
#include <iterator>

namespace kelvora::server {

namespace {

const QString kAdjustments = QStringLiteral("stockadjustments");
const QString kMedicines = QStringLiteral("medicines");
const QString kUsers = QStringLiteral("users");

Response listAdjustments(ServerContext& ctx, Request& request)
{
    const int page = positive(request.queryValue(QStringLiteral("page")), 1);
    const int pageSize = std::min(positive(request.queryValue(QStringLiteral("pageSize")), 50), 500);
    ListQuery query;
    query.sortField = QStringLiteral("createdAt");
    query.descending = true;
    query.offset = qint64(page - 1) * pageSize;
    query.limit = pageSize;
    ListResult result = ctx.store.list(request.tenantId(), kAdjustments, query);
    return Response::ofJson(json{{"items", std::move(result.items)}, {"total", result.total}});
}

Response addAdjustment(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("A JSON object is required"));
    const auto type = body->find("type");
    if (type == body->end() || !type->is_number_integer() || type->get<int>() < 0 || type->get<int>() > 4)
        return Response::error(400, QStringLiteral("type must be 0 to 4"));
    const auto quantity = body->find("quantity");
    if (quantity == body->end() || !quantity->is_number() || !(quantity->get<double>() > 0))
        return Response::error(400, QStringLiteral("quantity must be greater than 0"));
    const QString medicineId = textField(*body, "medicineId");
    const QString tenant = request.tenantId();
    std::optional<json> medicine = ctx.store.get(tenant, kMedicines, medicineId);
    if (medicineId.isEmpty() || !medicine)
        return Response::error(404, QStringLiteral("Medicine not found"));

    const int kind = type->get<int>();
    const double amount = quantity->get<double>();
    const double before = medicine->value("stockQuantity", 0.0);
    const double after = kind <= 1 ? before + amount : before - amount;
    QString adjustedBy;
    if (request.user)
        if (const auto user = ctx.store.get(tenant, kUsers, request.user->userId))
            adjustedBy = textField(*user, "fullName");
    if (adjustedBy.isEmpty() && request.user)
        adjustedBy = request.user->email;

    const QString now = serverNowUtc().toString(Qt::ISODateWithMs);
    json row{{"medicineId", toStd(medicineId)},
             {"medicineName", toStd(textField(*medicine, "name"))},
             {"type", kind},
             {"quantity", amount},
             {"previousStock", before},
             {"newStock", after},
             {"reason", toStd(textField(*body, "reason"))},
             {"referenceNumber", toStd(textField(*body, "referenceNumber"))},
             {"adjustedByName", toStd(adjustedBy)},
             {"createdAt", toStd(now)}};
    json stored;
    ctx.store.transaction([&] {
        (*medicine)["stockQuantity"] = after;
        (*medicine)["updatedAt"] = toStd(now);
        ctx.store.put(tenant, kMedicines, medicineId, *medicine);
        stored = ctx.store.insert(tenant, kAdjustments, row);
    });
    return Response::ofJson(stored, 201);
}

void registerStockAdjustmentRoutes(ServerContext& ctx)
{
    ctx.router.get(QStringLiteral("/api/stockadjustment"), Access::Tenant,
                   [&ctx](Request& request) { return listAdjustments(ctx, request); });
    ctx.router.post(QStringLiteral("/api/stockadjustment"), Access::Tenant, BodyRule::record(kStockAdjustmentMembers),
                    [&ctx](Request& request) { return addAdjustment(ctx, request); });
}

}  // namespace

void recordStockMovement(ServerContext& ctx, const QString& tenant, const json& medicine, StockMovement kind,
                         double before, double after, const QString& reason, const QString& reference)
{
    if (std::abs(after - before) < 1e-9)
        return;
    json row{{"medicineId", medicine.value("id", json(""))},
             {"medicineName", toStd(textField(medicine, "name"))},
             {"type", int(kind)},
             {"quantity", std::abs(after - before)},
             {"previousStock", before},
             {"newStock", after},
             {"reason", toStd(reason)},
             {"referenceNumber", toStd(reference)},
             {"adjustedByName", "System"},
             {"createdAt", toStd(serverNowUtc().toString(Qt::ISODateWithMs))}};
    ctx.store.insert(tenant, kAdjustments, std::move(row));
}

namespace {

double stockOf(const json& medicine)
{
    const auto it = medicine.find("stockQuantity");
    return it != medicine.end() && it->is_number() ? it->get<double>() : 0.0;
}

}  // namespace

std::map<QString, double> stockOfLines(ServerContext& ctx, const QString& tenant, std::initializer_list<const json*> lineLists)
{
    std::map<QString, double> before;
    for (const json* lines : lineLists)
        if (lines->is_array())
            for (const json& line : *lines)
                if (const QString id = textField(line, "medicineId"); !id.isEmpty() && !before.count(id))
                    if (auto medicine = ctx.store.get(tenant, kMedicines, id))
                        before.emplace(id, stockOf(*medicine));
    return before;
}

void recordMovementsSince(ServerContext& ctx, const QString& tenant, const std::map<QString, double>& before,
                          StockMovement in, StockMovement out, const QString& reason, const QString& reference)
{
    for (const auto& [id, was] : before)
        if (auto medicine = ctx.store.get(tenant, kMedicines, id)) {
            const double now = stockOf(*medicine);
            recordStockMovement(ctx, tenant, *medicine, now > was ? in : out, was, now, reason, reference);
        }
}

namespace {

// A week of the demo pharmacy's stock adjustments, one of each kind, for the store a person runs (a server
// run by the tests starts with none). The demo's stock is what it is: these only record it.
void seedStockAdjustmentDemo(ServerContext& ctx)
{
    const QString tenant = QStringLiteral("greenlife");
    if (ctx.controls) {
        // A server run by the tests starts with an empty list: the moves of the demo's bills and debit
        // note are left out of it (their stock stays). Once: a restart on the same data keeps the list.
        const QString done = QStringLiteral("demo-moves-cleared:%1").arg(tenant);
        if (!ctx.store.meta(done).isEmpty())
            return;
        ctx.store.transaction([&] {
            for (const json& row : ctx.store.list(tenant, kAdjustments).items)
                ctx.store.remove(tenant, kAdjustments, textField(row, "id"));
            ctx.store.setMeta(done, QStringLiteral("1"));
        });
        return;
    }
    // The demo's purchases and sales list their own movements (by "System") before these.
    if (ctx.store.findOne(tenant, kAdjustments, QStringLiteral("adjustedByName"), QStringLiteral("Admin")))
        return;
    ListQuery first;
    first.limit = 5;
    const std::vector<json> medicines = ctx.store.list(tenant, kMedicines, first).items;
    struct Demo {
        int type;
        double quantity;
        const char* reason;
        const char* reference;
    };
    // Adjustments typed by hand: none names a document, whose own movements are listed with it.
    const Demo demos[] = {{0, 20, "Opening stock", ""}, {1, 2, "Returned without a bill", ""},
                          {2, 3, "Damaged in transit", ""}, {3, 4, "Stock count", ""}, {4, 1, "Counter sale", ""}};
    const QDateTime now = serverNowUtc();
    for (size_t i = 0; i < medicines.size() && i < std::size(demos); ++i) {
        const json& medicine = medicines[i];
        const Demo& demo = demos[i];
        const double after = medicine.value("stockQuantity", 0.0);
        const double before = demo.type <= 1 ? after - demo.quantity : after + demo.quantity;
        ctx.store.insert(tenant, kAdjustments,
                         json{{"medicineId", medicine.at("id")},
                              {"medicineName", medicine.value("name", json(""))},
                              {"type", demo.type},
                              {"quantity", demo.quantity},
                              {"previousStock", before},
                              {"newStock", after},
                              {"reason", demo.reason},
                              {"referenceNumber", demo.reference},
                              {"adjustedByName", "Admin"},
                              {"createdAt", toStd(now.addDays(-qint64(i) - 1).toString(Qt::ISODateWithMs))}});
    }
}

}  // namespace

KELVORA_ROUTE_FAMILY(stock_adjustment, registerStockAdjustmentRoutes, seedStockAdjustmentDemo)

}  // namespace kelvora::server
