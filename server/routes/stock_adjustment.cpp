// Stock adjustments: GET /api/stockadjustment?page=&pageSize= lists the tenant's adjustments newest first
// as {"items", "total"}; POST records one, {"medicineId", "type" (0 Purchase, 1 Return, 2 Damage,
// 3 ManualCorrection, 4 Sale), "quantity" (> 0), "reason", "referenceNumber"}, moving the medicine's
// stock up for Purchase and Return and down otherwise. The stored row keeps the medicine's name, the
// stock before and after, who adjusted it and when; the reply is that row with 201.

#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>

namespace kelvora::server {

namespace {

const QString kAdjustments = QStringLiteral("stockadjustments");
const QString kMedicines = QStringLiteral("medicines");
const QString kUsers = QStringLiteral("users");

int positive(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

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

    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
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
    ctx.router.post(QStringLiteral("/api/stockadjustment"), Access::Tenant,
                    [&ctx](Request& request) { return addAdjustment(ctx, request); });
}

}  // namespace

KELVORA_ROUTE_FAMILY(stock_adjustment, registerStockAdjustmentRoutes, nullptr)

}  // namespace kelvora::server
